// The libcurl transport against loopback servers: the shared transport behaviour.
#include "platform/linux/curl_transport.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/http_transport_contract.h"

namespace lumafort::test {
namespace {

constexpr HttpResult kTimeout = 12002;

struct CurlFactory {
    static std::unique_ptr<HttpTransport> Make(const std::string& host, unsigned port,
                                               unsigned alternativePort) {
        CurlTransportOptions options;
        options.connectTimeoutMs = 5'000;
        options.idleTimeoutS = 1;
        options.totalTimeoutMs = 20'000;
        return std::make_unique<CurlTransport>(host, port, alternativePort, options);
    }

    static bool IsTimeoutResult(HttpResult result) { return result == kTimeout; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Curl, HttpTransportContract, CurlFactory);

}  // namespace
}  // namespace lumafort::test
