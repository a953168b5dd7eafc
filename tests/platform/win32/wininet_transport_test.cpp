// The WinInet transport under wine against loopback servers: the shared transport behaviour and
// the table of hostile servers.
#include "platform/win32/wininet_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "support/hostile_server_table.h"
#include "support/http_transport_contract.h"

namespace lumafort::test {
namespace {

constexpr HttpResult kTimeout = 12002;
// wine reports a receive time-out as an aborted connection.
constexpr HttpResult kTimeoutUnderWine = 12030;
// Well under the one-second pause of a dripping server, so that the drip ends here.
constexpr unsigned long kTestReceiveTimeoutMs = 500;

struct WinInetFactory {
    static constexpr HttpBody kBody = HttpBody::WinInet;

    static std::unique_ptr<HttpTransport> Make(const std::string& host, unsigned port,
                                               unsigned alternativePort) {
        WinInetTransportOptions options;
        options.receiveTimeoutMs = kTestReceiveTimeoutMs;
        return std::make_unique<WinInetTransport>(host, port, alternativePort, options);
    }

    static bool IsTimeoutResult(HttpResult result) {
        return result == kTimeout || result == kTimeoutUnderWine;
    }
};

// The program's own bounds, not the tests' short ones: a server that never answers ends at the
// receive time-out; one that drips a byte a second never waits the receive time-out out, so only
// the bound of the whole request could end it, and its reply (some fifty bytes) ends first.
TEST(WinInetProductionBounds, EndServersThatNeverAnswerOrDripWithinTheRequestBounds) {
    constexpr double kSlackS = 10.0;
    const double idleS = kRequestIdleTimeoutMs / 1000.0;
    const double totalS = kRequestTotalTimeoutMs / 1000.0;
    struct Row {
        const char* name;
        double boundS;
        HttpResult expected;
    };
    const Row rows[] = {{"never answer", idleS + kSlackS, kTimeoutUnderWine},
                        {"drip one byte a second", totalS + idleS + kSlackS, 0}};
    const std::vector<HostileCase> cases = HostileCases();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = std::find_if(cases.begin(), cases.end(),
                                        [&](const HostileCase& c) { return c.name == row.name; });
        ASSERT_NE(found, cases.end());
        LoopbackHttpServer server(found->replies);
        const RefusingLoopbackPort alternative;
        WinInetTransport transport("127.0.0.1", server.port(), alternative.port());
        std::string reply;
        const auto start = std::chrono::steady_clock::now();
        const HttpResult result = transport.HttpGetPage("/challenge.php?u=h", reply, false);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result, row.expected);
        EXPECT_LT(elapsed.count(), row.boundS);
        std::printf("hostile server, production bounds | %-24s | %5u | %5.1f s\n", row.name, result,
                    elapsed.count());
    }
}

INSTANTIATE_TYPED_TEST_SUITE_P(WinInet, HttpTransportContract, WinInetFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(WinInet, HostileServerTable, WinInetFactory);

}  // namespace
}  // namespace lumafort::test
