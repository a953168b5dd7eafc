// One GET with libcurl: WinInet's request line and headers, WinInet's result numbers.
#include "platform/linux/curl_transport.h"

#include <curl/curl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/linux/curl_error_map.h"
#include "platform/linux/linux_interface_table.h"
#include "protocol/http_reply_text.h"
#include "protocol/http_request_format.h"
#include "protocol/ip_address_text.h"

namespace lumafort {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kHttpDefaultPort = 80;
constexpr long kMaxRedirects = 10;
// A server that sends less than one byte a second for the idle time is treated as gone.
constexpr long kIdleBytesPerSecond = 1;
// WinInet's ERROR_INTERNET_OPERATION_CANCELLED: the request was given up before it ended.
constexpr HttpResult kErrorOperationCancelled = 12017;
// The header lines of one reply are a few hundred bytes; past this bound the reply is refused
// as unreadable. libcurl's own bounds are larger and end the transfer as out of memory (one line
// over 100 KiB) or as a receive error (all lines over 300 KiB).
constexpr size_t kMaxReplyHeaderBytes = 64 * 1024;
constexpr HttpResult kErrorNotEnoughMemory = 8;
constexpr HttpResult kErrorTimeout = 12002;
constexpr HttpResult kErrorRedirectFailed = 12156;
// How often a request with an abandon hook asks it while nothing moves.
constexpr int kAbandonCheckMs = 50;
// linux/in6.h's IPV6_PREFER_SRC_PUBLIC (glibc names only the option, IPV6_ADDR_PREFERENCES):
// a public (stable) source address rather than a temporary one, whatever use_tempaddr prefers.
constexpr int kIpv6PreferSrcPublic = 0x0002;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// What the callbacks learn while one request runs (one hop: redirects are followed here, not
// by libcurl, so that every hop gets its own Host line).
struct Transfer {
    CURL* easy = nullptr;
    std::string body;
    // The reply's headers ended with a final status (not an interim 1xx reply).
    bool finalHeadersComplete = false;
    long status = 0;
    size_t headerBytes = 0;
    bool stoppedForStatus = false;
    bool tooLarge = false;
    const std::function<bool()>* abandon = nullptr;
    bool abandoned = false;
    CURLcode code = CURLE_OK;
};

// Called for each socket before it connects.
int PreferPublicSource(void*, curl_socket_t socket, curlsocktype purpose) {
    if (purpose == CURLSOCKTYPE_IPCXN) {
        const int preference = kIpv6PreferSrcPublic;
        // An IPv4 socket refuses the option: it has no temporary addresses to avoid.
        static_cast<void>(::setsockopt(socket, IPPROTO_IPV6, IPV6_ADDR_PREFERENCES, &preference,
                                       sizeof preference));
    }
    return CURL_SOCKOPT_OK;
}

long IpResolveOf(AddressFamily family) {
    switch (family) {
        case AddressFamily::Ipv4:
            return CURL_IPRESOLVE_V4;
        case AddressFamily::Ipv6:
            return CURL_IPRESOLVE_V6;
        case AddressFamily::Automatic:
            break;
    }
    return CURL_IPRESOLVE_WHATEVER;
}

// The family, source, interface and pinned server address of an update's request.
void ConfigureRoute(CURL* e, const RoutePreference& preference, const std::string& interface,
                    curl_slist* pinned) {
    curl_easy_setopt(e, CURLOPT_IPRESOLVE, IpResolveOf(preference.family));
    if (!preference.useTemporaryIpv6) {
        curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, PreferPublicSource);
    }
    if (!preference.interfaceName.empty()) {
        curl_easy_setopt(e, CURLOPT_INTERFACE, interface.c_str());
    }
    if (pinned != nullptr) {
        curl_easy_setopt(e, CURLOPT_RESOLVE, pinned);
    }
}

// Why the chosen interface cannot carry a request, or None.
RouteProblem InterfaceProblem(const std::string& name) {
    const std::optional<NetworkLink> link = LinkNamed(name);
    if (!link) {
        return RouteProblem::InterfaceMissing;
    }
    return (link->flags & IFF_UP) != 0 ? RouteProblem::None : RouteProblem::InterfaceDown;
}

// What a failed request of a chosen family says about that family.
RouteProblem FamilyProblem(AddressFamily family, CURLcode code, long osErrno) {
    if (family == AddressFamily::Automatic) {
        return RouteProblem::None;
    }
    // An address literal of the other family fails to connect without trying any address.
    if (code == CURLE_COULDNT_RESOLVE_HOST || (code == CURLE_COULDNT_CONNECT && osErrno == 0)) {
        return RouteProblem::NoAddressForFamily;
    }
    if (code == CURLE_COULDNT_CONNECT &&
        (osErrno == ENETUNREACH || osErrno == EHOSTUNREACH || osErrno == EADDRNOTAVAIL)) {
        return RouteProblem::NoRouteForFamily;
    }
    return RouteProblem::None;
}

std::string InfoText(CURL* easy, CURLINFO info) {
    char* text = nullptr;
    if (curl_easy_getinfo(easy, info, &text) != CURLE_OK || text == nullptr) {
        return {};
    }
    return text;
}

// The CURLOPT_RESOLVE entry that sends `host`:`port` to `address`; none when there is nothing
// to pin (no address yet, or a host that is an address itself).
HeaderList PinnedEntry(const std::string& host, unsigned port, const std::string& address) {
    if (address.empty() || IsIpAddressText(host)) {
        return nullptr;
    }
    const bool ipv6 = address.find(':') != std::string::npos;
    const std::string entry = host + ":" + std::to_string(port == 0 ? kHttpDefaultPort : port) +
                              ":" + (ipv6 ? "[" + address + "]" : address);
    return HeaderList(curl_slist_append(nullptr, entry.c_str()));
}

void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() &&
           strncasecmp(line.data(), prefix.data(), prefix.size()) == 0;
}

bool IsRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (StartsWithNoCase(line, "HTTP/")) {
        transfer.finalHeadersComplete = false;
        transfer.headerBytes = 0;
    } else if (line == "\r\n" || line == "\n") {
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.status);
        transfer.finalHeadersComplete = transfer.status >= kHttpStatusOk;
    }
    transfer.headerBytes += line.size();
    if (transfer.headerBytes > kMaxReplyHeaderBytes) {
        transfer.tooLarge = true;
        return 0;
    }
    return size * count;
}

// Keeps the body of a 200 reply up to the bound; a reply with another status is not read.
size_t OnBodyBytes(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer.status != kHttpStatusOk) {
        transfer.stoppedForStatus = true;
        return 0;
    }
    const size_t room = kMaxReplyBodyBytes - transfer.body.size();
    if (bytes > room) {
        transfer.body.append(data, room);
        transfer.tooLarge = true;
        return 0;
    }
    transfer.body.append(data, bytes);
    return bytes;
}

std::string HostHeaderValue(const std::string& host, unsigned port) {
    // An IPv6 literal goes in brackets, in the URL and the Host line alike.
    const std::string name = IsIpv6AddressText(host) ? "[" + host + "]" : host;
    if (port == 0 || port == kHttpDefaultPort) {
        return name;
    }
    return name + ":" + std::to_string(port);
}

// The Host line's value for an absolute URL (a redirect target), or none when it cannot be
// read.
std::optional<std::string> HostHeaderOfUrl(const std::string& url) {
    const UrlHandle parsed(curl_url());
    char* host = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const CurlText hostText(host);
    char* port = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_PORT, &port, 0) != CURLUE_OK) {
        return std::string(hostText.get());
    }
    const CurlText portText(port);
    return HostHeaderValue(hostText.get(), static_cast<unsigned>(std::stoul(portText.get())));
}

bool AppendHeader(HeaderList& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) {
        return false;
    }
    static_cast<void>(list.release());
    list.reset(grown);
    return true;
}

// The header block's lines in their order, then Host: the order WinInet puts them on the wire.
// libcurl writes its own Host line first; the leading empty "Host:" removes it, and a Host line
// among the custom ones is sent where it stands. Giving Accept here replaces libcurl's own.
// Null when memory ran out.
HeaderList RequestHeaders(const std::string& hostHeader) {
    HeaderList list;
    bool complete = AppendHeader(list, "Host:");
    std::string_view block = kRequestHeaderBlock;
    while (complete && !block.empty()) {
        const size_t end = block.find("\r\n");
        complete = AppendHeader(list, std::string(block.substr(0, end)));
        block.remove_prefix(end + 2);
    }
    if (!complete || !AppendHeader(list, "Host: " + hostHeader)) {
        return nullptr;
    }
    return list;
}

void Configure(CURL* e, const std::string& url, curl_slist* headers,
               const CurlTransportOptions& options, long timeLeftMs, Transfer& transfer) {
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, kIdleBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options.idleTimeoutS);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeLeftMs);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBodyBytes);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
}

HttpResult ResultOfTransfer(CURLcode code, const Transfer& transfer) {
    if (transfer.tooLarge) {
        return kErrorReplyTooLarge;
    }
    long requestBytes = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    if (code == CURLE_OUT_OF_MEMORY && requestBytes > 0) {
        // libcurl's answer to a reply header line longer than it holds.
        return kErrorInvalidServerResponse;
    }
    if (code == CURLE_OK || transfer.stoppedForStatus || transfer.finalHeadersComplete) {
        const HttpResult statusResult = ResultForStatusCode(transfer.status);
        if (statusResult != 0 || code == CURLE_OK) {
            return statusResult;
        }
    }
    return WinInetNumberForCurlCode(code);
}

// Runs the request on a multi handle that asks the abandon hook after every step and at least
// every kAbandonCheckMs while nothing moves (libcurl's own progress call would come only about
// once a second then).
CURLcode PerformAbandonable(CURL* easy, Transfer& transfer) {
    const MultiHandle multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) {
        return CURLE_OUT_OF_MEMORY;
    }
    CURLcode code = CURLE_OUT_OF_MEMORY;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            break;
        }
        int queued = 0;
        if (const CURLMsg* message = curl_multi_info_read(multi.get(), &queued);
            message != nullptr && message->msg == CURLMSG_DONE) {
            code = message->data.result;
            break;
        }
        if ((*transfer.abandon)()) {
            transfer.abandoned = true;
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(multi.get(), nullptr, 0, kAbandonCheckMs, nullptr) != CURLM_OK) {
            break;
        }
    }
    curl_multi_remove_handle(multi.get(), easy);
    return code;
}

// One request of `url` with the Host line `hostHeader`, within `deadline`.
HttpResult PerformHop(CURL* easy, const std::string& url, const std::string& hostHeader,
                      const CurlTransportOptions& options, Clock::time_point deadline,
                      Transfer& transfer) {
    const auto timeLeft =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (timeLeft <= 0) {
        return kErrorTimeout;
    }
    const HeaderList headers = RequestHeaders(hostHeader);
    if (!headers) {
        return kErrorNotEnoughMemory;
    }
    transfer.easy = easy;
    Configure(easy, url, headers.get(), options, static_cast<long>(timeLeft), transfer);
    transfer.abandon = options.abandon ? &options.abandon : nullptr;
    const CURLcode code =
        transfer.abandon != nullptr ? PerformAbandonable(easy, transfer) : curl_easy_perform(easy);
    transfer.code = code;
    if (transfer.abandoned) {
        return kErrorOperationCancelled;
    }
    if (code == CURLE_OK) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &transfer.status);
    }
    return ResultOfTransfer(code, transfer);
}

// Where a redirect reply sends the request next, or none when `transfer` is no redirect.
std::optional<std::string> RedirectTarget(CURL* easy, const Transfer& transfer) {
    char* location = nullptr;
    if (!transfer.finalHeadersComplete || !IsRedirectStatus(transfer.status) ||
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK ||
        location == nullptr) {
        return std::nullopt;
    }
    return std::string(location);
}

}  // namespace

CurlTransport::CurlTransport(std::string host, unsigned port, unsigned alternativePort,
                             CurlTransportOptions options)
    : server_{std::move(host), port, alternativePort}, options_(options) {}

void CurlTransport::BeginUpdate(const RoutePreference& preference) {
    preference_ = preference;
    pinnedAddress_.clear();
    route_ = RouteReport{};
    route_.family = preference.family;
}

void CurlTransport::TakeRoute(const std::string& serverAddress, const std::string& localAddress,
                              RouteProblem problem) {
    route_ = RouteReport{};
    route_.family = preference_.family;
    route_.serverAddress = serverAddress;
    route_.localAddress = localAddress;
    route_.problem = problem;
    if (pinnedAddress_.empty()) {
        pinnedAddress_ = serverAddress;
    }
}

RouteReport CurlTransport::LastRoute() const {
    RouteReport route = route_;
    std::vector<LinkAddress> addresses;
    if (route.problem == RouteProblem::None && !route.localAddress.empty() &&
        ListLinkAddresses(addresses)) {
        DescribeLocalEnd(route.localAddress, addresses, route);
    }
    return route;
}

HttpResult CurlTransport::HttpGetPage(const std::string& object, std::string& reply,
                                      bool useAlternativePort) {
    reply.clear();
    const std::optional<std::string> target = RequestTarget(object);
    if (!target) {
        return kErrorInvalidObject;
    }
    if (!preference_.interfaceName.empty()) {
        if (const RouteProblem problem = InterfaceProblem(preference_.interfaceName);
            problem != RouteProblem::None) {
            TakeRoute({}, {}, problem);
            route_.interfaceName = preference_.interfaceName;
            return WinInetNumberForCurlCode(CURLE_COULDNT_CONNECT);
        }
    }
    InitialiseCurlOnce();
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(options_.totalTimeoutMs);
    std::string hostHeader = HostHeaderValue(server_.host, server_.PortFor(useAlternativePort));
    std::string url = "http://" + hostHeader + *target;
    const EasyHandle easy(curl_easy_init());
    const unsigned port = server_.PortFor(useAlternativePort);
    const HeaderList pinned = PinnedEntry(server_.host, port, pinnedAddress_);
    if (!easy || (!pinned && !pinnedAddress_.empty() && !IsIpAddressText(server_.host))) {
        return kErrorNotEnoughMemory;
    }
    const std::string interface = "if!" + preference_.interfaceName;
    ConfigureRoute(easy.get(), preference_, interface, pinned.get());
    for (long redirects = 0;; ++redirects) {
        Transfer transfer;
        const HttpResult result =
            PerformHop(easy.get(), url, hostHeader, options_, deadline, transfer);
        if (redirects == 0) {
            long osErrno = 0;
            curl_easy_getinfo(easy.get(), CURLINFO_OS_ERRNO, &osErrno);
            TakeRoute(InfoText(easy.get(), CURLINFO_PRIMARY_IP),
                      InfoText(easy.get(), CURLINFO_LOCAL_IP),
                      FamilyProblem(preference_.family, transfer.code, osErrno));
        }
        std::optional<std::string> next =
            transfer.abandoned ? std::nullopt : RedirectTarget(easy.get(), transfer);
        if (!next) {
            if (transfer.status == kHttpStatusOk) {
                AppendBodyAsReads(reply, transfer.body);
            }
            return result;
        }
        const std::optional<std::string> nextHost = HostHeaderOfUrl(*next);
        if (redirects == kMaxRedirects || !nextHost) {
            return kErrorRedirectFailed;
        }
        url = std::move(*next);
        hostHeader = *nextHost;
    }
}

}  // namespace lumafort
