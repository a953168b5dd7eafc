// The WinInet error number that stands for a libcurl failure, so that both bodies report a
// failing request by the same numbers.
#pragma once

#include <curl/curl.h>

#include "protocol/http_transport.h"

namespace lumafort {

// CURLE_COULDNT_RESOLVE_HOST, _PROXY       12007 ERROR_INTERNET_NAME_NOT_RESOLVED
// CURLE_COULDNT_CONNECT                    12029 ERROR_INTERNET_CANNOT_CONNECT
// CURLE_OPERATION_TIMEDOUT                 12002 ERROR_INTERNET_TIMEOUT
// CURLE_PARTIAL_FILE, _RECV_ERROR,
//   _SEND_ERROR                            12030 ERROR_INTERNET_CONNECTION_ABORTED
// CURLE_GOT_NOTHING, _WEIRD_SERVER_REPLY,
//   _UNSUPPORTED_PROTOCOL (an HTTP/0.9 or
//   otherwise unreadable reply)            12152 ERROR_HTTP_INVALID_SERVER_RESPONSE
// CURLE_TOO_MANY_REDIRECTS                 12156 ERROR_HTTP_REDIRECT_FAILED
// CURLE_URL_MALFORMAT                      12005 ERROR_INTERNET_INVALID_URL
// CURLE_OUT_OF_MEMORY                          8 ERROR_NOT_ENOUGH_MEMORY
// anything else                            12004 ERROR_INTERNET_INTERNAL_ERROR
HttpResult WinInetNumberForCurlCode(CURLcode code);

}  // namespace lumafort
