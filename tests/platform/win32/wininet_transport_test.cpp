// The WinInet transport under wine against loopback servers: the shared transport behaviour and
// the table of hostile servers.
#include "platform/win32/wininet_transport.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TYPED_TEST_SUITE_P(WinInet, HttpTransportContract, WinInetFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(WinInet, HostileServerTable, WinInetFactory);

}  // namespace
}  // namespace lumafort::test
