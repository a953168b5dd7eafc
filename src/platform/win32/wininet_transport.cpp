// One GET through WinInet. Every failing call's GetLastError number is the result, unchanged;
// handles close in the reverse order of opening as they leave scope.
#include "platform/win32/wininet_transport.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/internet_handle.h"
#include "platform/win32/ip_helper_route.h"
#include "platform/win32/socket_address_text.h"
#include "protocol/http_reply_text.h"
#include "protocol/http_request_format.h"

namespace lumafort {
namespace {

constexpr DWORD_PTR kRequestContext = 1;
constexpr HttpResult kErrorTimeout = 12002;

using Clock = std::chrono::steady_clock;
// WinInet under wine follows a redirect loop for ever, so redirects are followed here, as many
// as libcurl follows on Linux.
constexpr int kMaxRedirects = 10;
constexpr HttpResult kErrorRedirectFailed = 12156;
constexpr DWORD kRequestFlags = INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT;
constexpr DWORD kMaxUrlChars = 2048;
// WinInet's own number for a name it cannot resolve, given as well when the name has no address
// of the chosen family.
constexpr HttpResult kErrorNameNotResolved = 12007;
// WinInet's error numbers begin here; below are HTTP status codes.
constexpr HttpResult kFirstInternetError = 12000;

// Where one request goes.
struct Hop {
    std::string host;
    INTERNET_PORT port = 0;
    std::string object;
};

// The Host header of a request to `hop` sent to an address instead of its name.
std::string HostHeaderFor(const Hop& hop) {
    std::string header = "Host: " + hop.host;
    if (hop.port != 0 && hop.port != INTERNET_DEFAULT_HTTP_PORT) {
        header += ":" + std::to_string(hop.port);
    }
    return header + "\r\n";
}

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

// Reads the body in reads of kReadBlockBytes, each appended up to its first zero byte. A body that
// trickles in is cut off at the deadline: each read alone is bounded only by the receive time-out.
HttpResult ReadBody(HINTERNET request, Clock::time_point deadline, std::string& reply) {
    char buffer[kReadBlockBytes];
    std::size_t bytesRead = 0;
    for (;;) {
        if (Clock::now() >= deadline) {
            return kErrorTimeout;
        }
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

HttpResult SetTimeout(HINTERNET handle, DWORD option, unsigned long timeoutMs) {
    DWORD value = timeoutMs;
    if (InternetSetOptionA(handle, option, &value, sizeof value) != TRUE) {
        return LastError();
    }
    return 0;
}

// WinInet's own defaults let a server that accepts and never answers hold the request for as
// long as the system allows. Set on the root handle, the bounds hold for every handle opened
// under it on Windows; wine takes the send and receive time-outs only from the request handle
// itself, so they are set there again.
HttpResult SetTimeouts(HINTERNET handle, const WinInetTransportOptions& options) {
    const std::pair<DWORD, unsigned long> timeouts[] = {
        {INTERNET_OPTION_CONNECT_TIMEOUT, options.connectTimeoutMs},
        {INTERNET_OPTION_SEND_TIMEOUT, options.sendTimeoutMs},
        {INTERNET_OPTION_RECEIVE_TIMEOUT, options.receiveTimeoutMs},
    };
    for (const auto& [option, timeoutMs] : timeouts) {
        if (const HttpResult result = SetTimeout(handle, option, timeoutMs); result != 0) {
            return result;
        }
    }
    return 0;
}

constexpr HttpResult kFirstFinalStatus = 200;

// An interim 1xx status is no answer: WinInet under wine hands one back as if it were final when
// the connection closes after it.
bool IsInterimStatus(HttpResult statusResult) {
    return statusResult != 0 && statusResult < kFirstFinalStatus;
}

bool IsRedirectStatus(HttpResult status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The Location of a redirect reply, or empty when the reply names none.
std::string LocationOf(HINTERNET request) {
    std::string location(kMaxUrlChars, '\0');
    DWORD length = kMaxUrlChars;
    if (HttpQueryInfoA(request, HTTP_QUERY_LOCATION, location.data(), &length, nullptr) != TRUE) {
        return {};
    }
    location.resize(length);
    return location;
}

// The hop that `location` names, read against the URL of `from`; none when it is no http URL.
std::optional<Hop> NextHop(const Hop& from, const std::string& location) {
    const unsigned port = from.port == 0 ? INTERNET_DEFAULT_HTTP_PORT : from.port;
    const std::string base = "http://" + from.host + ":" + std::to_string(port) + from.object;
    char url[kMaxUrlChars] = {};
    DWORD urlLength = kMaxUrlChars;
    if (InternetCombineUrlA(base.c_str(), location.c_str(), url, &urlLength, ICU_NO_ENCODE) !=
        TRUE) {
        return std::nullopt;
    }
    char host[kMaxUrlChars] = {};
    char path[kMaxUrlChars] = {};
    char extra[kMaxUrlChars] = {};
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = kMaxUrlChars;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = kMaxUrlChars;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = kMaxUrlChars;
    if (InternetCrackUrlA(url, urlLength, 0, &parts) != TRUE ||
        parts.nScheme != INTERNET_SCHEME_HTTP) {
        return std::nullopt;
    }
    return Hop{host, parts.nPort, std::string(path) + extra};
}

// Sends the prepared request, then reads its status and, for 200, its body. A redirect's
// Location goes to `location`. `hostHeader`, when not empty, replaces the Host header that WinInet
// made from the address connected to.
HttpResult Exchange(HINTERNET request, const std::string& hostHeader, Clock::time_point deadline,
                    std::string& reply, std::string& location) {
    if (HttpAddRequestHeadersA(request, kRequestHeaderBlock, kRequestHeaderBlockBytes,
                               HTTP_ADDREQ_FLAG_ADD) != TRUE) {
        return LastError();
    }
    if (!hostHeader.empty() &&
        HttpAddRequestHeadersA(request, hostHeader.c_str(), static_cast<DWORD>(hostHeader.size()),
                               HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE) != TRUE) {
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
    if (IsInterimStatus(statusResult)) {
        return kErrorInvalidServerResponse;
    }
    if (IsRedirectStatus(statusResult)) {
        location = LocationOf(request);
    }
    if (statusResult != 0) {
        return statusResult;
    }
    return ReadBody(request, deadline, reply);
}

// One request on its own connection to `connectHost` (the hop's host or an address of it);
// `location` as for Exchange.
HttpResult SendHop(HINTERNET root, const Hop& hop, const std::string& connectHost,
                   const WinInetTransportOptions& options, Clock::time_point deadline,
                   std::string& reply, std::string& location) {
    const InternetHandle connection(InternetConnectA(root, connectHost.c_str(), hop.port, nullptr,
                                                     nullptr, INTERNET_SERVICE_HTTP, 0,
                                                     kRequestContext));
    if (!connection) {
        return LastError();
    }
    const InternetHandle request(HttpOpenRequestA(connection.get(), nullptr, hop.object.c_str(),
                                                  nullptr, nullptr, nullptr, kRequestFlags,
                                                  kRequestContext));
    if (!request) {
        return LastError();
    }
    if (const HttpResult result = SetTimeouts(request.get(), options); result != 0) {
        return result;
    }
    const std::string hostHeader = connectHost == hop.host ? std::string() : HostHeaderFor(hop);
    return Exchange(request.get(), hostHeader, deadline, reply, location);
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
    if (!FindServerAddress()) {
        return kErrorNameNotResolved;
    }
    const HINTERNET root = OpenRoot();
    if (root == nullptr) {
        const HttpResult error = LastError();
        return Abandoned() ? ERROR_INTERNET_OPERATION_CANCELLED : error;
    }
    struct RootCloser {
        WinInetTransport& transport;
        HINTERNET root;
        ~RootCloser() { transport.CloseRoot(root); }
    } rootCloser{*this, root};
    if (const HttpResult result = SetTimeouts(root, options_); result != 0) {
        return result;
    }
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(options_.totalTimeoutMs);
    Hop hop{server_.host, static_cast<INTERNET_PORT>(server_.PortFor(useAlternativePort)), *target};
    for (int redirects = 0;; ++redirects) {
        const std::string connectHost = ConnectHostFor(hop.host);
        if (connectHost.empty()) {
            route_.problem = RouteProblem::NoAddressForFamily;
            return kErrorNameNotResolved;
        }
        std::string location;
        const HttpResult result =
            SendHop(root, hop, connectHost, options_, deadline, reply, location);
        if (Abandoned()) {
            return ERROR_INTERNET_OPERATION_CANCELLED;
        }
        if (location.empty()) {
            if (result >= kFirstInternetError && preference_.family != AddressFamily::Automatic &&
                noRoute_) {
                route_.problem = RouteProblem::NoRouteForFamily;
            }
            return result;
        }
        if (Clock::now() >= deadline) {
            return kErrorTimeout;
        }
        std::optional<Hop> next = NextHop(hop, location);
        if (redirects == kMaxRedirects || !next) {
            return kErrorRedirectFailed;
        }
        hop = std::move(*next);
    }
}

void WinInetTransport::BeginUpdate(const RoutePreference& preference) {
    preference_ = preference;
    serverLookedUp_ = false;
}

RouteReport WinInetTransport::LastRoute() const {
    return route_;
}

bool WinInetTransport::FindServerAddress() {
    if (serverLookedUp_) {
        route_.problem = RouteProblem::None;
        if (route_.serverAddress.empty() && preference_.family != AddressFamily::Automatic) {
            route_.problem = RouteProblem::NoAddressForFamily;
            return false;
        }
        return true;
    }
    serverLookedUp_ = true;
    route_ = RouteReport{};
    route_.family = preference_.family;
    // For the automatic choice this is the address the system's order puts first, the one
    // WinInet on Windows tries first; WinInet may still fall back to another.
    route_.serverAddress = ResolveForFamily(server_.host, preference_.family);
    noRoute_ = false;
    if (route_.serverAddress.empty()) {
        if (preference_.family == AddressFamily::Automatic) {
            return true;
        }
        route_.problem = RouteProblem::NoAddressForFamily;
        return false;
    }
    const RouteLookup lookup = ReadRouteTo(route_.serverAddress, route_);
    route_.machineAddresses = ReadMachineAddresses();
    noRoute_ = lookup == RouteLookup::NoRoute ||
               (!route_.machineAddresses.empty() &&
                !HasAddressBeyondLink(route_.machineAddresses, route_.serverAddress));
    return true;
}

std::string WinInetTransport::ConnectHostFor(const std::string& host) {
    if (preference_.family == AddressFamily::Automatic) {
        return host;
    }
    if (host == server_.host) {
        return UrlHostOf(route_.serverAddress);
    }
    const std::string address = ResolveForFamily(host, preference_.family);
    return address.empty() ? std::string() : UrlHostOf(address);
}

void* WinInetTransport::OpenRoot() {
    const std::lock_guard<std::mutex> lock(rootMutex_);
    if (abandoned_) {
        return nullptr;
    }
    currentRoot_ = InternetOpenA(kAgentName, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    return currentRoot_;
}

void WinInetTransport::CloseRoot(void* root) {
    const std::lock_guard<std::mutex> lock(rootMutex_);
    // An abandoned root was closed by Abandon already.
    if (!abandoned_) {
        InternetCloseHandle(root);
    }
    currentRoot_ = nullptr;
}

bool WinInetTransport::Abandoned() {
    const std::lock_guard<std::mutex> lock(rootMutex_);
    return abandoned_;
}

void WinInetTransport::Abandon() {
    const std::lock_guard<std::mutex> lock(rootMutex_);
    if (abandoned_) {
        return;
    }
    abandoned_ = true;
    // Closing the root closes its connection and request with it and ends a wait on either.
    if (currentRoot_ != nullptr) {
        InternetCloseHandle(currentRoot_);
    }
}

}  // namespace lumafort
