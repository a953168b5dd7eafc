// The behaviour every HTTP body must show, as one typed test suite over loopback servers. A
// platform's test instantiates it with a factory:
//   static std::unique_ptr<HttpTransport> Make(const std::string& host, unsigned port,
//                                               unsigned alternativePort);  // short bounds
//   static bool IsTimeoutResult(HttpResult result);
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/http_reply_text.h"
#include "protocol/http_request_format.h"
#include "protocol/http_transport.h"
#include "support/loopback_http_server.h"

namespace lumafort::test {

// Results the contract expects for a failed lookup and a refused connection. kCannotConnect has
// the same value as the hostile table's kConnectionRefused.
inline constexpr HttpResult kNameNotResolved = 12007;
inline constexpr HttpResult kCannotConnect = 12029;

// Each test body calls the factory through `Factory`/`TypeParam`, so one contract runs unchanged
// against every platform's transport.
template <typename Factory>
class HttpTransportContract : public ::testing::Test {
  protected:
    // One GET of `object` from a server that answers with `replies`.
    HttpResult Get(const std::vector<CannedReply>& replies, std::string& reply,
                   const std::string& object = "/challenge.php?u=h") {
        // Replaces the previous server on every call. Requests and HostHeader therefore describe
        // the latest Get only, and calling them before any Get dereferences a null pointer.
        server_ = std::make_unique<LoopbackHttpServer>(replies);
        // Set after the caller's own value, so every test that checks the text proves the
        // transport overwrote it, including with "" on failures.
        reply = "stale";
        // The alternative port refuses connections and `false` asks for the normal port. A
        // transport that picked the wrong port would fail with a connect error.
        return Factory::Make("127.0.0.1", server_->port(), unusedAlternativePort_.port())
            ->HttpGetPage(object, reply, false);
    }

    // Raw request texts the server received. Empty means no request reached it.
    std::vector<std::string> Requests() const { return server_->requests(); }

    std::string HostHeader() const {
        return "Host: 127.0.0.1:" + std::to_string(server_->port()) + "\r\n";
    }

  private:
    // Lives as long as the fixture, so its port stays closed for every Get of one test.
    RefusingLoopbackPort unusedAlternativePort_;
    std::unique_ptr<LoopbackHttpServer> server_;
};

TYPED_TEST_SUITE_P(HttpTransportContract);

// Cycles a to z, e.g. Letters(28) is "abcdefghijklmnopqrstuvwxyzab". Letters of a known length
// make truncation points visible in a failing comparison.
inline std::string Letters(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    return text;
}

// Covers an empty body, a short one, one longer than a typical read, and one of exactly
// kMaxReplyBodyBytes. The last shows that the bound itself is still accepted.
TYPED_TEST_P(HttpTransportContract, ReturnsTheBodyOfA200Reply) {
    for (const std::string& body : {std::string(), std::string("salt1\nsalt2\n"), Letters(3000),
                                    Letters(kMaxReplyBodyBytes)}) {
        std::string reply;
        EXPECT_EQ(this->Get({{HttpReply("200 OK", body)}}, reply), 0u) << body.size();
        EXPECT_EQ(reply, body);
    }
}

TYPED_TEST_P(HttpTransportContract, EndsTheTextOfAReadAtAZeroByte) {
    using namespace std::string_literals;
    // A 2101-byte body with a zero byte at offset 100, which lies inside the first read block.
    const std::string body = Letters(100) + "\0"s + Letters(2000);
    std::string reply;
    EXPECT_EQ(this->Get({{HttpReply("200 OK", body)}}, reply), 0u);
    std::string expected;
    AppendBodyAsReads(expected, body);
    EXPECT_EQ(reply, expected);
    // The first read's text stops at the zero byte, the rest of that block up to kReadBlockBytes
    // is lost, and later reads are kept whole.
    EXPECT_EQ(reply, Letters(100) + body.substr(kReadBlockBytes));
}

// "204 No" carries a body too, so even a no-content status must come back with an empty reply.
TYPED_TEST_P(HttpTransportContract, ReturnsAnyOtherStatusWithoutItsBody) {
    for (const char* status :
         {"404 Not Found", "500 Internal Server Error", "503 Busy", "204 No"}) {
        std::string reply;
        // std::stoul parses only the leading digits, so "404 Not Found" yields 404.
        EXPECT_EQ(this->Get({{HttpReply(status, "ack\n")}}, reply),
                  static_cast<HttpResult>(std::stoul(status)));
        EXPECT_EQ(reply, "") << status;
    }
}

TYPED_TEST_P(HttpTransportContract, RejectsRepliesWithoutAStatusCode) {
    // An empty reply (accept then close), a non-numeric code and a four-digit code, each rejected
    // as an invalid response.
    const CannedReply replies[] = {
        {""},
        {"HTTP/1.1 abc OK\r\nContent-Length: 2\r\n\r\nhi"},
        {"HTTP/1.1 1000 Big\r\nContent-Length: 2\r\n\r\nhi"},
    };
    for (const CannedReply& canned : replies) {
        std::string reply;
        EXPECT_EQ(this->Get({canned}, reply), kErrorInvalidServerResponse) << canned.bytes;
    }
}

// One byte past the bound must fail, and the reply must keep exactly the first kMaxReplyBodyBytes
// bytes.
TYPED_TEST_P(HttpTransportContract, StopsAtTheBodyBound) {
    std::string reply;
    const std::string body = Letters(kMaxReplyBodyBytes + 1);
    EXPECT_EQ(this->Get({{HttpReply("200 OK", body)}}, reply), kErrorReplyTooLarge);
    EXPECT_EQ(reply, body.substr(0, kMaxReplyBodyBytes));
}

// The server promises 5000 bytes and closes after 1500. The result reports the abort, yet the 1500
// bytes that did arrive are kept.
TYPED_TEST_P(HttpTransportContract, ReportsATruncatedBody) {
    std::string reply;
    const std::string sent = Letters(1500);
    const std::string bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + sent;
    EXPECT_EQ(this->Get({{bytes}}, reply), kErrorConnectionAborted);
    EXPECT_EQ(reply, sent);
}

// Time-out numbers differ per body, so the factory's IsTimeoutResult judges the result.
TYPED_TEST_P(HttpTransportContract, GivesUpOnAServerThatNeverAnswers) {
    std::string reply;
    CannedReply silent;
    silent.neverAnswer = true;
    const HttpResult result = this->Get({silent}, reply);
    EXPECT_TRUE(TypeParam::IsTimeoutResult(result)) << result;
    EXPECT_EQ(reply, "");
}

// Both the normal and the alternative port refuse, so the error is the same whichever port the
// transport picks.
TYPED_TEST_P(HttpTransportContract, ReportsARefusedConnection) {
    std::string reply = "stale";
    const RefusingLoopbackPort closed;
    EXPECT_EQ(
        TypeParam::Make("127.0.0.1", closed.port(), closed.port())->HttpGetPage("/x", reply, false),
        kCannotConnect);
    EXPECT_EQ(reply, "");
}

// The name fails at lookup, so neither port is ever contacted.
TYPED_TEST_P(HttpTransportContract, ReportsAnUnresolvableName) {
    std::string reply = "stale";
    EXPECT_EQ(
        TypeParam::Make("update.lumafort-test.invalid", 0, 7777)->HttpGetPage("/x", reply, false),
        kNameNotResolved);
    EXPECT_EQ(reply, "");
}

// One transport serves both calls: the flag picks the port per request, and each server must see
// exactly one request.
TYPED_TEST_P(HttpTransportContract, UsesTheAlternativePortWhenAsked) {
    LoopbackHttpServer normal({{HttpReply("200 OK", "normal")}});
    LoopbackHttpServer alternative({{HttpReply("200 OK", "alternative")}});
    const auto transport = TypeParam::Make("127.0.0.1", normal.port(), alternative.port());
    std::string reply;
    EXPECT_EQ(transport->HttpGetPage("/x", reply, true), 0u);
    EXPECT_EQ(reply, "alternative");
    EXPECT_EQ(transport->HttpGetPage("/x", reply, false), 0u);
    EXPECT_EQ(reply, "normal");
    EXPECT_EQ(normal.requests().size(), 1u);
    EXPECT_EQ(alternative.requests().size(), 1u);
}

TYPED_TEST_P(HttpTransportContract, FollowsARedirect) {
    std::string reply;
    const std::vector<CannedReply> replies = {
        {HttpReply("302 Found", "", "Location: /moved?u=h\r\n")},
        {HttpReply("200 OK", "moved\n")},
    };
    EXPECT_EQ(this->Get(replies, reply), 0u);
    EXPECT_EQ(reply, "moved\n");
    const std::vector<std::string> requests = this->Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The 24 characters are the whole request line up to its CR: the second request went to the
    // Location path on the same server.
    EXPECT_EQ(requests[1].substr(0, 24), "GET /moved?u=h HTTP/1.1\r");
}

// A redirect to another port of the same host names that port in its Host line.
TYPED_TEST_P(HttpTransportContract, SendsTheHostOfTheRedirectTarget) {
    // The first server's 302 sends the transport here by absolute URL. The full request must
    // match, Host line included.
    LoopbackHttpServer target({{HttpReply("200 OK", "moved\n")}});
    const std::string targetHost = "127.0.0.1:" + std::to_string(target.port());
    std::string reply;
    const std::vector<CannedReply> replies = {
        {HttpReply("302 Found", "", "Location: http://" + targetHost + "/moved?u=h\r\n")}};
    EXPECT_EQ(this->Get(replies, reply), 0u);
    EXPECT_EQ(reply, "moved\n");
    const std::vector<std::string> requests = target.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], std::string("GET /moved?u=h HTTP/1.1\r\n") + kRequestHeaderBlock +
                               "Host: " + targetHost + "\r\n\r\n");
}

// The exact bytes on the wire, the same for every body: request line, the header block, Host.
TYPED_TEST_P(HttpTransportContract, SendsTheSameRequestBytes) {
    struct Case {
        std::string object;
        std::string target;
    };
    // Each pair maps an object to its expected request target. Spaces, tabs, '#', '\\', bytes from
    // 0x80 and '%' itself are percent-escaped in upper-case hex, so "%41" becomes "%2541" and is
    // not decoded. Path segments of only dots become %2E so that they are not collapsed, while
    // "ABCD." is left alone. '?', '&', '$' and '/' pass through.
    const Case cases[] = {
        {"/challenge.php?u=home.example", "/challenge.php?u=home.example"},
        {"/auth.php?u=home.example&p=$1$Ab/.9xYz$0123456789abcdefABCD./",
         "/auth.php?u=home.example&p=$1$Ab/.9xYz$0123456789abcdefABCD./"},
        {"/challenge.php?u=my host & more?yes=1", "/challenge.php?u=my%20host%20&%20more?yes=1"},
        {"/challenge.php?u=caf\xe9 \x80\xff", "/challenge.php?u=caf%E9%20%80%FF"},
        {"/challenge.php?u=t\tab#frag\\x%41", "/challenge.php?u=t%09ab%23frag%5Cx%2541"},
        {"/auth.php?u=h&p=$1$a/./b$c/../d/.", "/auth.php?u=h&p=$1$a/%2E/b$c/%2E%2E/d/%2E"},
    };
    for (const Case& c : cases) {
        std::string reply;
        EXPECT_EQ(this->Get({{HttpReply("200 OK", "")}}, reply, c.object), 0u) << c.target;
        const std::vector<std::string> requests = this->Requests();
        ASSERT_EQ(requests.size(), 1u) << c.target;
        EXPECT_EQ(requests[0], "GET " + c.target + " HTTP/1.1\r\n" + kRequestHeaderBlock +
                                   this->HostHeader() + "\r\n");
    }
}

// A CR, LF or zero byte in the object must be refused before any connection is made: no request
// reaches the server and the reply is cleared.
TYPED_TEST_P(HttpTransportContract, NeverSendsLineBreaksOrZeroBytes) {
    using namespace std::string_literals;
    for (const std::string& object :
         {"/challenge.php?u=a\r\nX-Evil: 1"s, "/challenge.php?u=a\nb"s, "/challenge.php?u=a\0b"s}) {
        std::string reply;
        EXPECT_EQ(this->Get({{HttpReply("200 OK", "ok")}}, reply, object), kErrorInvalidObject);
        EXPECT_EQ(reply, "");
        EXPECT_TRUE(this->Requests().empty());
    }
}

// Every contract test must appear here, or Google Test reports the suite as wrongly registered
// when it is instantiated.
REGISTER_TYPED_TEST_SUITE_P(HttpTransportContract, ReturnsTheBodyOfA200Reply,
                            EndsTheTextOfAReadAtAZeroByte, ReturnsAnyOtherStatusWithoutItsBody,
                            RejectsRepliesWithoutAStatusCode, StopsAtTheBodyBound,
                            ReportsATruncatedBody, GivesUpOnAServerThatNeverAnswers,
                            ReportsARefusedConnection, ReportsAnUnresolvableName,
                            UsesTheAlternativePortWhenAsked, FollowsARedirect,
                            SendsTheHostOfTheRedirectTarget, SendsTheSameRequestBytes,
                            NeverSendsLineBreaksOrZeroBytes);

}  // namespace lumafort::test
