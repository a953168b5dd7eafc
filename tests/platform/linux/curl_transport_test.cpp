// The libcurl transport against loopback servers: the shared transport behaviour and the table
// of hostile servers.
#include "platform/linux/curl_transport.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/hostile_server_table.h"
#include "support/http_transport_contract.h"

namespace lumafort::test {
namespace {

// The result that the contract tests accept as a timeout from this transport.
constexpr HttpResult kTimeout = 12002;

struct CurlFactory {
    static constexpr HttpBody kBody = HttpBody::Curl;

    static std::unique_ptr<HttpTransport> Make(const std::string& host, unsigned port,
                                               unsigned alternativePort) {
        // The total time is shorter than the connect timeout, and the idle limit is one second, so
        // a stalled server ends a request within the tests' time.
        CurlTransportOptions options;
        options.connectTimeoutMs = 5'000;
        options.idleTimeoutS = 1;
        options.totalTimeoutMs = 4'000;
        return std::make_unique<CurlTransport>(host, port, alternativePort, options);
    }

    static bool IsTimeoutResult(HttpResult result) { return result == kTimeout; }
};

// Both typed suites run against this transport through this factory.
INSTANTIATE_TYPED_TEST_SUITE_P(Curl, HttpTransportContract, CurlFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(Curl, HostileServerTable, CurlFactory);

}  // namespace
}  // namespace lumafort::test
