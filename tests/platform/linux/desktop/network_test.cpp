// The desktop program following the machine's addresses: its window, started hidden against the
// reference update server, in a private network namespace with a veth pair whose addresses the
// test changes. Runs only inside such a namespace (ctest's desktop_network_events, as root).
#include <stdlib.h>

#include <QTest>
#include <algorithm>

#include "adapter/adapter_address.h"
#include "desktop_fixture.h"
#include "settings/random_source.h"
#include "settings/settings_store.h"

namespace lumafort::test {
namespace {

// The quiet period, a round trip and a loaded machine's slack.
constexpr int kEventUpdateBoundMs = 20'000;
constexpr const char* kHost = "home.lumafort.example";
constexpr const char* kRegistered = "has been registered with IP address";
constexpr const char* kNetworkChange = "Network change detected; updating.";

bool Ip(const std::string& arguments) {
    return std::system(("ip " + arguments).c_str()) == 0;
}

class DesktopNetworkEvents : public DesktopFixture {
  protected:
    void SetUp() override {
        if (std::getenv("LUMAFORT_TEST_PRIVATE_NETNS") == nullptr) {
            GTEST_SKIP() << "changes addresses: runs only in a private network namespace "
                            "(ctest -R desktop_network_events, as root)";
        }
        environment_.watchNetwork = true;
        ASSERT_TRUE(Ip("link add ve0 type veth peer name ve1") && Ip("link set ve0 up") &&
                    Ip("link set ve1 up") && Ip("addr add 10.200.0.1/24 dev ve0"));
    }
    void TearDown() override {
        if (std::getenv("LUMAFORT_TEST_PRIVATE_NETNS") != nullptr) {
            Ip("link del ve0");
        }
    }

    int Count(const char* text) const {
        return static_cast<int>(
            std::count_if(Messages().begin(), Messages().end(), [text](const std::string& message) {
                return message.find(text) != std::string::npos;
            }));
    }

    std::string Log() const {
        std::string log;
        for (const std::string& message : Messages()) {
            log += message + "\n";
        }
        return log;
    }
};

TEST_F(DesktopNetworkEvents, AnAddressChangeUpdatesTheHiddenWindowsClient) {
    std::uint8_t address[kAdapterAddressBytes] = {};
    ASSERT_TRUE(QueryAdapterAddress(interfaceTable_, address));
    ClientSettings record;
    record.Hostname = kHost;
    record.Password = "correct-horse-battery";
    ASSERT_EQ(WriteSettingsStore(registry_, SystemRandomSource(), address, record),
              kRegistrySuccess);
    Start({"x", "/h"});
    ASSERT_TRUE(WaitUntil([this] { return Count(kRegistered) == 1; })) << Log();
    EXPECT_FALSE(Window().isVisible());

    ASSERT_TRUE(Ip("addr add 10.200.1.1/24 dev ve0"));
    ASSERT_TRUE(WaitUntil([this] { return Count(kRegistered) == 2; }, kEventUpdateBoundMs))
        << Log();
    EXPECT_EQ(Count(kNetworkChange), 1) << Log();
}

}  // namespace
}  // namespace lumafort::test
