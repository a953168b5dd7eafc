// Servers that misbehave, as one table run on every HTTP body: each case must end with exactly
// one result number within its bound. A platform's test instantiates the suite with the factory
// of the transport contract, which also names its body:
//   static constexpr HttpBody kBody;
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/http_request_format.h"
#include "protocol/http_transport.h"
#include "support/loopback_http_server.h"

namespace lumafort::test {

// Chooses which expectation a case applies: ResultOn and BoundOn read it, and the test takes it
// from the factory's kBody.
enum class HttpBody { Curl, WinInet };

// Result numbers the table expects. Cases built with Same expect the same number from the libcurl
// body too, so both bodies must report these failures in one numbering.
inline constexpr HttpResult kTimedOut = 12002;
inline constexpr HttpResult kConnectionRefused = 12029;
inline constexpr HttpResult kRedirectFailed = 12156;
inline constexpr HttpResult kSocketTimedOut = 10060;

// Texts for `why`, printed beside a failed WinInet expectation so the differing result carries its
// reason.
inline constexpr char kWineTimeout[] =
    "wine reports WinInet's receive time-out as an aborted connection";
inline constexpr char kWinInetHttp09[] =
    "WinInet reads a reply without an HTTP/1.x status line as an HTTP/0.9 reply: status 200, "
    "every byte the body";

// One row of the table: which server to run, what it sends, and the result, reply text and time
// bound expected on each body.
struct HostileCase {
    // Canned serves `replies` from one loopback server. Refusing and RedirectLoop ignore `replies`
    // and get their own set-up in Run.
    enum class Server { Canned, Refusing, RedirectLoop };

    std::string name;
    Server server = Server::Canned;
    std::vector<CannedReply> replies;
    // The result on each body; where they differ, `why` says why.
    HttpResult curlResult = 0;
    HttpResult winInetResult = 0;
    const char* why = "";
    // The reply text, where the case checks it.
    std::optional<std::string> reply;
    // Generous next to the transports' short test bounds (libcurl: idle 1 s, 4 s in all;
    // WinInet: 0.5 s per read).
    double boundS = 10.0;
    // Kept apart from boundS because a WinInet run may read far more of a body than libcurl before
    // it ends (see the 100 MB case).
    double winInetBoundS = 10.0;

    HttpResult ResultOn(HttpBody body) const {
        return body == HttpBody::Curl ? curlResult : winInetResult;
    }
    double BoundOn(HttpBody body) const { return body == HttpBody::Curl ? boundS : winInetBoundS; }
};

// Builds a Canned case expecting `result` on both bodies. A `reply` of nullopt leaves the reply
// text unchecked; any string, even "", makes the test compare it.
inline HostileCase Same(std::string name, std::vector<CannedReply> replies, HttpResult result,
                        std::optional<std::string> reply = std::nullopt) {
    HostileCase c;
    c.name = std::move(name);
    c.replies = std::move(replies);
    c.curlResult = result;
    c.winInetResult = result;
    c.reply = std::move(reply);
    return c;
}

// `c` with another result on WinInet, for the reason given.
inline HostileCase OnWinInet(HostileCase c, HttpResult result, const char* why) {
    c.winInetResult = result;
    c.why = why;
    return c;
}

// `first` goes into `bytes` and `slow` into `slowBytes`, with the piece size and pause that the
// loopback server is given for sending `slow`.
inline CannedReply Slowly(std::string first, std::string slow, std::size_t pieceBytes,
                          int pauseMs) {
    CannedReply reply;
    reply.bytes = std::move(first);
    reply.slowBytes = std::move(slow);
    reply.pieceBytes = pieceBytes;
    reply.pauseMs = pauseMs;
    return reply;
}

// The Content-Length is the true total: 1600 repeats of a 64 KiB chunk are exactly 100 MiB. Only
// the body bound can end this reply early, so the case expects kErrorReplyTooLarge rather than a
// truncation.
inline CannedReply HugeBody() {
    constexpr std::size_t kChunkBytes = 64 * 1024;
    constexpr std::size_t kHundredMegabytes = 100 * 1024 * 1024;
    CannedReply reply;
    reply.bytes =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kHundredMegabytes) + "\r\n\r\n";
    reply.repeatedBytes = std::string(kChunkBytes, 'x');
    reply.repeatCount = kHundredMegabytes / kChunkBytes;
    return reply;
}

inline std::vector<HostileCase> HostileCases() {
    using namespace std::string_literals;
    // The pauses are far beyond the transports' test bounds. A reply paced by them can only end by
    // time-out within a 10 s bound.
    constexpr int kOneSecondMs = 1'000;
    constexpr int kTwentySecondsMs = 20'000;
    // The line is 11 bytes and is sent as one 11-byte piece every 20 s. Sending all 10 lines would
    // take about 200 s.
    const std::string headerLine = "X-Wait: 1\r\n";
    std::string headerLines;
    for (int i = 0; i < 10; ++i) {
        headerLines += headerLine;
    }
    // 1024 lines of about 1 KB each, close to 1 MB of header lines in all.
    std::string manyHeaderLines;
    for (int i = 0; i < 1024; ++i) {
        manyHeaderLines += "X-Line-" + std::to_string(i) + ": " + std::string(1000, 'l') + "\r\n";
    }
    // Points back at the very object requested on the same server, so a transport that keeps
    // following it never reaches a body and must give up with kRedirectFailed.
    const std::string selfRedirect = HttpReply("302 Found", "", "Location: /challenge.php?u=h\r\n");
    CannedReply silent;
    silent.neverAnswer = true;
    // No replies: Run sends this case to a port that refuses connections.
    HostileCase refused;
    refused.name = "connection refused";
    refused.server = HostileCase::Server::Refusing;
    refused.curlResult = refused.winInetResult = kConnectionRefused;
    HostileCase loop;
    loop.name = "a redirect loop between two servers";
    loop.server = HostileCase::Server::RedirectLoop;
    loop.curlResult = loop.winInetResult = kRedirectFailed;
    // Uses kErrorReplyTooLarge on both bodies, but only after the body bound is reached; the
    // WinInet time bound is raised below.
    HostileCase huge = Same("a 100 MB body", {HugeBody()}, kErrorReplyTooLarge);
    // When it closes the request, wine's WinInet reads on whatever has arrived of a body of
    // known length, to keep the connection: at worst the whole 100 MB.
    huge.winInetBoundS = 120.0;

    // Cases run in this order, each against fresh servers. The NUL-byte case expects "" because a
    // read's text ends at its first zero byte, while CR bytes pass through. Where the bodies
    // differ, OnWinInet replaces only the WinInet result, as with the truncated chunked body:
    // aborted on libcurl, 0 on WinInet.
    return {
        refused,
        Same("accept then close", {{""}}, kErrorInvalidServerResponse),
        OnWinInet(Same("never answer", {silent}, kTimedOut), kErrorConnectionAborted, kWineTimeout),
        OnWinInet(
            Same("drip one byte a second",
                 {Slowly("", HttpReply("200 OK", "salt1\nsalt2\n"), 1, kOneSecondMs)}, kTimedOut),
            kErrorConnectionAborted, kWineTimeout),
        OnWinInet(
            Same("a header line every 20 s",
                 {Slowly("HTTP/1.1 200 OK\r\n", headerLines, headerLine.size(), kTwentySecondsMs)},
                 kTimedOut),
            kSocketTimedOut,
            "wine passes on the socket's own time-out (WSAETIMEDOUT) while it reads "
            "header lines"),
        huge,
        Same("Content-Length larger than the body",
             {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsalt1\n"}}, kErrorConnectionAborted),
        OnWinInet(Same("a truncated chunked body",
                       {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                         "6\r\nsalt1\n\r\n40\r\nsalt2"}},
                       kErrorConnectionAborted),
                  0,
                  "wine's WinInet takes the closed connection as the end of a chunked body, "
                  "and its functions show no chunk sizes that would tell"),
        Same("a redirect to itself", {{selfRedirect}}, kRedirectFailed),
        loop,
        Same("1xx then close", {{"HTTP/1.1 100 Continue\r\n\r\n"}}, kErrorInvalidServerResponse),
        Same("204", {{HttpReply("204 No Content", "")}}, 204, ""),
        Same("5xx", {{HttpReply("503 Service Unavailable", "busy")}}, 503, ""),
        OnWinInet(Same("a garbage status line", {{"GARBAGE\r\n\r\nsalt1\nsalt2\n"}},
                       kErrorInvalidServerResponse),
                  0, kWinInetHttp09),
        OnWinInet(Same("an HTTP/0.9 reply", {{"salt1\nsalt2\n"}}, kErrorInvalidServerResponse), 0,
                  kWinInetHttp09),
        Same("a body of NUL bytes", {{HttpReply("200 OK", "\0\0\0\0"s)}}, 0, ""),
        Same("a body of CR bytes", {{HttpReply("200 OK", "\r\r\r\r")}}, 0, "\r\r\r\r"),
        OnWinInet(Same("a 1 MB header",
                       {{"HTTP/1.1 200 OK\r\nX-Big: " + std::string(1024 * 1024, 'b') +
                         "\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok"}},
                       kErrorInvalidServerResponse),
                  0, "wine's WinInet keeps only the start of an over-long header line"),
        OnWinInet(Same("1 MB of header lines",
                       {{"HTTP/1.1 200 OK\r\n" + manyHeaderLines +
                         "Content-Length: 2\r\nConnection: close\r\n\r\nok"}},
                       kErrorInvalidServerResponse),
                  0, "WinInet keeps any number of header lines"),
    };
}

template <typename Factory>
class HostileServerTable : public ::testing::Test {
  protected:
    // Dispatches on the server kind. Only Canned falls out of the switch to start a loopback
    // server from the case's replies.
    static HttpResult Run(const HostileCase& c, std::string& reply) {
        switch (c.server) {
            case HostileCase::Server::Refusing:
                return GetRefused(reply);
            case HostileCase::Server::RedirectLoop:
                return GetLooping(reply);
            case HostileCase::Server::Canned:
                break;
        }
        // The server stays alive until Get returns and is torn down before the next case.
        LoopbackHttpServer server(c.replies);
        return Get(server.port(), reply);
    }

  private:
    // The alternative port refuses connections, and the request asks for the normal port. A
    // transport that takes the wrong port fails to connect instead of reaching a server.
    static HttpResult Get(unsigned port, std::string& reply) {
        const RefusingLoopbackPort alternative;
        return Factory::Make("127.0.0.1", port, alternative.port())
            ->HttpGetPage("/challenge.php?u=h", reply, false);
    }

    // Points the transport's normal port at a port that refuses, which the case expects as
    // kConnectionRefused.
    static HttpResult GetRefused(std::string& reply) {
        const RefusingLoopbackPort refusing;
        return Get(refusing.port(), reply);
    }

    // Each server's redirect must name the other's port, which is known only once both exist. So
    // both start with an empty placeholder reply, and SetReplies swaps in the real redirects
    // before the first request.
    static HttpResult GetLooping(std::string& reply) {
        LoopbackHttpServer first({{""}});
        LoopbackHttpServer second({{""}});
        const auto redirectTo = [](const LoopbackHttpServer& server) {
            return CannedReply{
                HttpReply("302 Found", "",
                          "Location: http://127.0.0.1:" + std::to_string(server.port()) +
                              "/challenge.php?u=h\r\n")};
        };
        first.SetReplies({redirectTo(second)});
        second.SetReplies({redirectTo(first)});
        return Get(first.port(), reply);
    }
};

TYPED_TEST_SUITE_P(HostileServerTable);

// Each case gets a fresh "stale" reply, so a case that checks the text also catches a transport
// that leaves old contents behind. The time is measured around Run alone, including server set-up.
TYPED_TEST_P(HostileServerTable, EndsEveryCaseWithOneResultWithinItsBound) {
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        std::string reply = "stale";
        const auto start = std::chrono::steady_clock::now();
        const HttpResult result = this->Run(c, reply);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // Streaming `why` prints the reason for a body-specific expectation whenever the
        // comparison fails.
        EXPECT_EQ(result, c.ResultOn(TypeParam::kBody)) << c.why;
        if (c.reply) {
            EXPECT_EQ(reply, *c.reply);
        }
        // Checked even when the result is wrong, so a hang and a wrong number show up as separate
        // failures.
        EXPECT_LT(elapsed.count(), c.BoundOn(TypeParam::kBody));
        // One row per case on standard output, giving result and elapsed time per body whether the
        // checks passed or not.
        std::printf("hostile server | %-36s | %5u | %5.1f s\n", c.name.c_str(), result,
                    elapsed.count());
    }
}

// Google Test requires every TYPED_TEST_P of the suite to be listed here; a platform then
// instantiates it with its factory.
REGISTER_TYPED_TEST_SUITE_P(HostileServerTable, EndsEveryCaseWithOneResultWithinItsBound);

}  // namespace lumafort::test
