// One GET through WinInet. Every failing call's GetLastError number is the result, unchanged;
// handles close in the reverse order of opening as they leave scope.
#include "platform/win32/wininet_transport.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/win32/internet_handle.h"
#include "protocol/http_reply_text.h"
#include "protocol/http_request_format.h"

namespace lumafort {
namespace {

constexpr DWORD_PTR kRequestContext = 1;

HttpResult LastError() {
    return static_cast<HttpResult>(GetLastError());
}

// A reply whose Content-Length promised more than arrived was cut off; WinInet itself reports
// the early end of the connection as a complete body.
HttpResult CheckBodyLength(HINTERNET request, std::size_t bytesRead) {
    DWORD promised = 0;
    DWORD size = sizeof promised;
    if (HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &promised,
                       &size, nullptr) == TRUE &&
        bytesRead < promised) {
        return kErrorConnectionAborted;
    }
    return 0;
}

// Reads the body in reads of kReadBlockBytes, each appended up to its first zero byte.
HttpResult ReadBody(HINTERNET request, std::string& reply) {
    char buffer[kReadBlockBytes];
    std::size_t bytesRead = 0;
    for (;;) {
        DWORD count = 0;
        if (InternetReadFile(request, buffer, kReadBlockBytes, &count) != TRUE) {
            return LastError();
        }
        if (count == 0) {
            return CheckBodyLength(request, bytesRead);
        }
        AppendReadText(reply, buffer, std::min<std::size_t>(count, kMaxReplyBodyBytes - bytesRead));
        bytesRead += count;
        if (bytesRead > kMaxReplyBodyBytes) {
            return kErrorReplyTooLarge;
        }
    }
}

HttpResult SetReceiveTimeout(HINTERNET request, unsigned long timeoutMs) {
    DWORD value = timeoutMs;
    if (timeoutMs != 0 && InternetSetOptionA(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &value,
                                             sizeof value) != TRUE) {
        return LastError();
    }
    return 0;
}

// Sends the prepared request, then reads its status and, for 200, its body.
HttpResult Exchange(HINTERNET request, std::string& reply) {
    if (HttpAddRequestHeadersA(request, kRequestHeaderBlock, kRequestHeaderBlockBytes,
                               HTTP_ADDREQ_FLAG_ADD) != TRUE) {
        return LastError();
    }
    if (HttpSendRequestA(request, nullptr, 0, nullptr, 0) != TRUE) {
        return LastError();
    }
    char status[kStatusTextBytes + 1] = {};
    DWORD length = kStatusTextBytes;
    if (HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, status, &length, nullptr) != TRUE) {
        return LastError();
    }
    const HttpResult statusResult = ResultForStatusText(status);
    if (statusResult != 0) {
        return statusResult;
    }
    return ReadBody(request, reply);
}

}  // namespace

WinInetTransport::WinInetTransport(std::string host, unsigned port, unsigned alternativePort,
                                   WinInetTransportOptions options)
    : server_{std::move(host), port, alternativePort}, options_(options) {}

HttpResult WinInetTransport::HttpGetPage(const std::string& object, std::string& reply,
                                         bool useAlternativePort) {
    reply.clear();
    const std::optional<std::string> target = RequestTarget(object);
    if (!target) {
        return kErrorInvalidObject;
    }
    const InternetHandle root(
        InternetOpenA(kAgentName, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root) {
        return LastError();
    }
    const auto port = static_cast<INTERNET_PORT>(server_.PortFor(useAlternativePort));
    const InternetHandle connection(InternetConnectA(root.get(), server_.host.c_str(), port,
                                                     nullptr, nullptr, INTERNET_SERVICE_HTTP, 0,
                                                     kRequestContext));
    if (!connection) {
        return LastError();
    }
    const InternetHandle request(HttpOpenRequestA(connection.get(), nullptr, target->c_str(),
                                                  nullptr, nullptr, nullptr,
                                                  INTERNET_FLAG_NO_CACHE_WRITE, kRequestContext));
    if (!request) {
        return LastError();
    }
    const HttpResult timeoutResult = SetReceiveTimeout(request.get(), options_.receiveTimeoutMs);
    if (timeoutResult != 0) {
        return timeoutResult;
    }
    return Exchange(request.get(), reply);
}

}  // namespace lumafort
