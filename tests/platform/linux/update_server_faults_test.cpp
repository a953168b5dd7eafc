// The reference update server's injected faults, seen through the libcurl transport.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/curl_transport.h"
#include "platform/linux/update_server_process.h"
#include "protocol/http_request_format.h"

namespace lumafort::test {
namespace {

// The result the transport gives when the idle timeout ends a request the server never answers.
constexpr HttpResult kTimeout = 12002;

// One injected fault: the server's arguments, the HttpResult the transport should return and the
// reply text it should leave.
struct FaultCase {
    std::vector<std::string> arguments;
    HttpResult result;
    std::string reply;
};

TEST(UpdateServerFaults, GiveTheResultsTheTransportPromises) {
    const std::string oneLine = "error\n";
    // The NUL case expects the reply to end before the NUL byte; --truncate keeps the line
    // received before the abort; an oversized body returns exactly kMaxReplyBodyBytes bytes along
    // with kErrorReplyTooLarge.
    const FaultCase cases[] = {
        {{"--status", "503"}, 503, ""},
        {{"--body", "ack\\n192.0.2.1\\x00\\n"}, 0, "ack\n192.0.2.1"},
        {{"--delay-ms", "50", "--body", "late\\n"}, 0, "late\n"},
        {{"--drip-ms", "2"}, 0, oneLine},
        {{"--truncate"}, kErrorConnectionAborted, oneLine},
        {{"--body-size", "3000"}, 0, std::string(3000, 'x')},
        {{"--body-size", std::to_string(kMaxReplyBodyBytes + 1)},
         kErrorReplyTooLarge,
         std::string(kMaxReplyBodyBytes, 'x')},
        {{"--never-answer"}, kTimeout, ""},
    };
    CurlTransportOptions options;
    // A one-second idle timeout keeps the --never-answer case short, while the 50 ms delay and the
    // 2 ms drip stay well within it.
    options.idleTimeoutS = 1;
    for (const FaultCase& c : cases) {
        // A fresh server per case keeps one fault from affecting the next; the first argument
        // labels each failure.
        const UpdateServerProcess server(c.arguments);
        ASSERT_NE(server.ports().port, 0u) << c.arguments[0];
        CurlTransport transport("127.0.0.1", server.ports().port, server.ports().alternativePort,
                                options);
        std::string reply;
        EXPECT_EQ(transport.HttpGetPage("/challenge.php?u=unknown", reply, false), c.result)
            << c.arguments[0];
        EXPECT_EQ(reply, c.reply) << c.arguments[0];
    }
}

TEST(UpdateServerFaults, ARequestIsAbandonedWhenTheHookSaysSoAndNotBefore) {
    // The result of a request the hook abandons, distinct from kTimeout.
    constexpr HttpResult kCancelled = 12017;
    struct Case {
        std::vector<std::string> faults;
        int askedBeforeYes;  // -1: never yes
        HttpResult result;
    };
    const Case cases[] = {
        {{"--never-answer"}, 2, kCancelled},
        {{"--drip-ms", "200"}, 3, kCancelled},
        {{"--delay-ms", "1500", "--body", "late\\n"}, -1, 0},
    };
    for (const Case& c : cases) {
        const UpdateServerProcess server(c.faults);
        int asked = 0;
        CurlTransportOptions options;
        // Twenty seconds of idle time lets only the hook end the first two cases, and lets the 1.5
        // s delay finish.
        options.idleTimeoutS = 20;
        // Says no for the first askedBeforeYes calls and yes on the next; with 2, calls see asked
        // 0 and 1 (no), then 2 (yes), leaving asked at 3. With -1 it never says yes and never
        // counts.
        options.abandon = [&] { return c.askedBeforeYes >= 0 && asked++ >= c.askedBeforeYes; };
        CurlTransport transport("127.0.0.1", server.ports().port, server.ports().alternativePort,
                                options);
        std::string reply;
        EXPECT_EQ(transport.HttpGetPage("/challenge.php?u=unknown", reply, false), c.result)
            << c.faults[0];
        if (c.result == kCancelled) {
            EXPECT_EQ(asked, c.askedBeforeYes + 1) << c.faults[0];
            // A cancelled request leaves no partial reply, even after the drip has sent some
            // bytes.
            EXPECT_EQ(reply, "") << c.faults[0];
        } else {
            EXPECT_EQ(reply, "late\n");
        }
    }
}

TEST(UpdateServer, AnswersUnknownPagesWith404) {
    const UpdateServerProcess server;
    CurlTransport transport("127.0.0.1", server.ports().port, server.ports().alternativePort);
    std::string reply;
    // An unknown page's HTTP status comes back as the result itself.
    EXPECT_EQ(transport.HttpGetPage("/index.html", reply, true), 404u);
}

}  // namespace
}  // namespace lumafort::test
