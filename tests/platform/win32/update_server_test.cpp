// Both exchanges and whole update cycles over WinInet under wine against the reference update
// server, which a CTest fixture runs natively beside the test.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "platform/win32/wininet_transport.h"
#include "support/update_cycle_contract.h"

namespace lumafort::test {
namespace {

struct ServerSetup {
    static ServerPorts Ports() {
        std::ifstream output(LUMAFORT_UPDATE_SERVER_PORTS);
        const std::vector<unsigned> ports = ListeningPorts(output);
        return ports.size() == 2 ? ServerPorts{ports[0], ports[1]} : ServerPorts{};
    }

    static std::unique_ptr<HttpTransport> Make(unsigned port, unsigned alternativePort) {
        return std::make_unique<WinInetTransport>("127.0.0.1", port, alternativePort);
    }

    static std::string AccountsFile() { return LUMAFORT_UPDATE_SERVER_ACCOUNTS; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(WinInet, UpdateServerContract, ServerSetup);
INSTANTIATE_TYPED_TEST_SUITE_P(WinInet, UpdateCycleContract, ServerSetup);

}  // namespace
}  // namespace lumafort::test
