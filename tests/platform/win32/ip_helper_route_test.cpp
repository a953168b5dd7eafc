// The route readers against wine's real IP helper tables: the loopback route everywhere, and in
// the private network namespace that the route-family scenario makes, the addresses it set up
// (named in the environment), a kernel-made temporary IPv6 address among them.
#include "platform/win32/ip_helper_route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace lumafort::test {
namespace {

struct KindCase {
    unsigned long ifType;
    InterfaceKind kind;
};

void PrintTo(const KindCase& c, std::ostream* out) {
    *out << "ifType " << c.ifType;
}

class InterfaceKindTable : public testing::TestWithParam<KindCase> {};

TEST_P(InterfaceKindTable, TunnelsAndPointToPointLinksAreTunnels) {
    EXPECT_EQ(KindOfInterfaceType(GetParam().ifType), GetParam().kind);
}

// IANA ifType numbers: ethernetCsmacd 6, ppp 23, softwareLoopback 24, propVirtual 53,
// ieee80211 71, tunnel 131, wwanpp 243.
INSTANTIATE_TEST_SUITE_P(
    IanaTypes, InterfaceKindTable,
    testing::Values(KindCase{6, InterfaceKind::Ordinary}, KindCase{23, InterfaceKind::Tunnel},
                    KindCase{24, InterfaceKind::Ordinary}, KindCase{53, InterfaceKind::Tunnel},
                    KindCase{71, InterfaceKind::Ordinary}, KindCase{131, InterfaceKind::Tunnel},
                    KindCase{243, InterfaceKind::Ordinary}));

const MachineAddress* Find(const std::vector<MachineAddress>& addresses, const std::string& text) {
    const auto found = std::find_if(addresses.begin(), addresses.end(),
                                    [&](const MachineAddress& a) { return a.address == text; });
    return found == addresses.end() ? nullptr : &*found;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

TEST(IpHelperRoute, ReadsTheLoopbackRouteAndAddress) {
    RouteReport report;
    ASSERT_TRUE(ReadRouteTo("127.0.0.1", report));
    EXPECT_FALSE(report.interfaceName.empty());
    EXPECT_EQ(report.interfaceKind, InterfaceKind::Ordinary);
    std::printf("route to 127.0.0.1 | interface \"%s\" | source \"%s\"\n",
                report.interfaceName.c_str(), report.localAddress.c_str());
    const std::vector<MachineAddress> addresses = ReadMachineAddresses();
    const MachineAddress* loopback = Find(addresses, "127.0.0.1");
    ASSERT_NE(loopback, nullptr);
    EXPECT_FALSE(loopback->temporary);
}

TEST(IpHelperRoute, RefusesTextThatIsNoAddress) {
    RouteReport report;
    EXPECT_FALSE(ReadRouteTo("update.example", report));
    EXPECT_TRUE(report.interfaceName.empty());
}

// Set by the route-family scenario inside its namespace: the stable and the temporary IPv6
// address of the client's end, the server's address and the client's interface name.
TEST(IpHelperRoute, ReadsTheNamespacesAddressesWithTheirTemporaryFlag) {
    const std::string stable = Environment("LUMAFORT_TEST_STABLE_IPV6");
    const std::string temporary = Environment("LUMAFORT_TEST_TEMPORARY_IPV6");
    const std::string server = Environment("LUMAFORT_TEST_SERVER_IPV6");
    if (stable.empty() || temporary.empty() || server.empty()) {
        GTEST_SKIP() << "outside the route-family scenario's network namespace";
    }
    const std::vector<MachineAddress> addresses = ReadMachineAddresses();
    for (const MachineAddress& a : addresses) {
        std::printf("machine address %s%s\n", a.address.c_str(), a.temporary ? " (temporary)" : "");
    }
    const MachineAddress* stableRow = Find(addresses, stable);
    const MachineAddress* temporaryRow = Find(addresses, temporary);
    ASSERT_NE(stableRow, nullptr);
    ASSERT_NE(temporaryRow, nullptr);
    EXPECT_FALSE(stableRow->temporary);
    EXPECT_TRUE(temporaryRow->temporary);

    RouteReport report;
    ASSERT_TRUE(ReadRouteTo(server, report));
    std::printf("route to %s | interface \"%s\" | source \"%s\"\n", server.c_str(),
                report.interfaceName.c_str(), report.localAddress.c_str());
    EXPECT_EQ(report.interfaceKind, InterfaceKind::Ordinary);
    const std::string interfaceName = Environment("LUMAFORT_TEST_CLIENT_INTERFACE");
    if (!interfaceName.empty()) {
        EXPECT_EQ(report.interfaceName, interfaceName);
    }
}

}  // namespace
}  // namespace lumafort::test
