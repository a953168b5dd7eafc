// One GET with libcurl: WinInet's request line and headers, WinInet's result numbers.
#include "platform/linux/curl_transport.h"

#include <curl/curl.h>
#include <strings.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/linux/curl_error_map.h"
#include "protocol/http_reply_text.h"
#include "protocol/http_request_format.h"

namespace lumafort {
namespace {

constexpr unsigned kHttpDefaultPort = 80;
constexpr long kMaxRedirects = 10;
// A server that sends less than one byte a second for the idle time is treated as gone.
constexpr long kIdleBytesPerSecond = 1;
// WinInet's ERROR_INTERNET_OPERATION_CANCELLED: the request was given up before it ended.
constexpr HttpResult kErrorOperationCancelled = 12017;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// What the callbacks learn while one request runs.
struct Transfer {
    CURL* easy = nullptr;
    std::string body;
    // The last reply's headers ended and that reply is final (no redirect that is followed).
    bool finalHeadersComplete = false;
    bool redirectPending = false;
    long status = 0;
    bool stoppedForStatus = false;
    bool tooLarge = false;
    const std::function<bool()>* abandon = nullptr;
    bool abandoned = false;
};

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
        transfer.redirectPending = false;
    } else if (StartsWithNoCase(line, "Location:")) {
        transfer.redirectPending = true;
    } else if (line == "\r\n" || line == "\n") {
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.status);
        const bool followed = transfer.redirectPending && IsRedirectStatus(transfer.status);
        transfer.finalHeadersComplete = !followed && transfer.status >= kHttpStatusOk;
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

// Called by libcurl about once a second while a request waits, and whenever bytes move.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.abandoned = (*transfer.abandon)();
    return transfer.abandoned ? 1 : 0;
}

// The abandon hook, when there is one, on libcurl's progress callback.
void ConfigureAbandon(CURL* e, const CurlTransportOptions& options, Transfer& transfer) {
    if (!options.abandon) {
        return;
    }
    transfer.abandon = &options.abandon;
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
}

std::string HostHeaderValue(const std::string& host, unsigned port) {
    if (port == 0 || port == kHttpDefaultPort) {
        return host;
    }
    return host + ":" + std::to_string(port);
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
               const CurlTransportOptions& options, Transfer& transfer) {
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, kIdleBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options.idleTimeoutS);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBodyBytes);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
}

HttpResult ResultOfTransfer(CURLcode code, const Transfer& transfer) {
    if (transfer.tooLarge) {
        return kErrorReplyTooLarge;
    }
    if (code == CURLE_OK || transfer.stoppedForStatus || transfer.finalHeadersComplete) {
        const HttpResult statusResult = ResultForStatusCode(transfer.status);
        if (statusResult != 0 || code == CURLE_OK) {
            return statusResult;
        }
    }
    return WinInetNumberForCurlCode(code);
}

}  // namespace

CurlTransport::CurlTransport(std::string host, unsigned port, unsigned alternativePort,
                             CurlTransportOptions options)
    : server_{std::move(host), port, alternativePort}, options_(options) {}

HttpResult CurlTransport::HttpGetPage(const std::string& object, std::string& reply,
                                      bool useAlternativePort) {
    reply.clear();
    const std::optional<std::string> target = RequestTarget(object);
    if (!target) {
        return kErrorInvalidObject;
    }
    InitialiseCurlOnce();
    const std::string hostHeader =
        HostHeaderValue(server_.host, server_.PortFor(useAlternativePort));
    const std::string url = "http://" + hostHeader + *target;
    EasyHandle easy(curl_easy_init());
    const HeaderList headers = RequestHeaders(hostHeader);
    if (!easy || !headers) {
        return WinInetNumberForCurlCode(CURLE_OUT_OF_MEMORY);
    }
    Transfer transfer;
    transfer.easy = easy.get();
    Configure(easy.get(), url, headers.get(), options_, transfer);
    ConfigureAbandon(easy.get(), options_, transfer);
    const CURLcode code = curl_easy_perform(easy.get());
    if (transfer.abandoned) {
        return kErrorOperationCancelled;
    }
    if (code == CURLE_OK) {
        curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &transfer.status);
    }
    const HttpResult result = ResultOfTransfer(code, transfer);
    if (transfer.status == kHttpStatusOk) {
        AppendBodyAsReads(reply, transfer.body);
    }
    return result;
}

}  // namespace lumafort
