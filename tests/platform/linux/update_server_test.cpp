// Both exchanges and whole update cycles over libcurl against the reference update server, run
// as a child process.
#include <gtest/gtest.h>

#include <memory>

#include "platform/linux/curl_transport.h"
#include "platform/linux/update_server_process.h"
#include "support/update_cycle_contract.h"

namespace lumafort::test {
namespace {

struct ServerSetup {
    static ServerPorts Ports() {
        static const UpdateServerProcess server;
        return server.ports();
    }

    static std::unique_ptr<HttpTransport> Make(unsigned port, unsigned alternativePort) {
        return std::make_unique<CurlTransport>("127.0.0.1", port, alternativePort);
    }

    static std::string AccountsFile() { return kUpdateServerAccounts; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Curl, UpdateServerContract, ServerSetup);
INSTANTIATE_TYPED_TEST_SUITE_P(Curl, UpdateCycleContract, ServerSetup);

}  // namespace
}  // namespace lumafort::test
