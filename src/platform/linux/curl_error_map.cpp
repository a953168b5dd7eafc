// libcurl failures mapped to WinInet error numbers.
#include "platform/linux/curl_error_map.h"

#include "protocol/http_request_format.h"

namespace lumafort {
namespace {

constexpr HttpResult kErrorNotEnoughMemory = 8;
constexpr HttpResult kErrorTimeout = 12002;
constexpr HttpResult kErrorInternal = 12004;
constexpr HttpResult kErrorNameNotResolved = 12007;
constexpr HttpResult kErrorCannotConnect = 12029;
constexpr HttpResult kErrorRedirectFailed = 12156;

}  // namespace

HttpResult WinInetNumberForCurlCode(CURLcode code) {
    // Every code other than CURLE_OK gives a nonzero number. Codes not listed fall to the
    // internal-error number.
    switch (code) {
        case CURLE_OK:
            return 0;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kErrorNameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return kErrorCannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return kErrorTimeout;
        // All three mean the connection broke while data was moving, so they share the
        // connection-aborted number.
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return kErrorConnectionAborted;
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kErrorInvalidServerResponse;
        case CURLE_TOO_MANY_REDIRECTS:
            return kErrorRedirectFailed;
        // An unparsable URL gets kErrorInvalidObject, the same number the transport returns for an
        // object it cannot turn into a request target.
        case CURLE_URL_MALFORMAT:
            return kErrorInvalidObject;
        // Out of memory gives the plain Win32 number 8, not a WinInet one.
        case CURLE_OUT_OF_MEMORY:
            return kErrorNotEnoughMemory;
        default:
            return kErrorInternal;
    }
}

}  // namespace lumafort
