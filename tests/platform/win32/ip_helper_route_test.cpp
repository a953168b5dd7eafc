// The route readers against wine's real IP helper tables: the loopback route everywhere, and in
// the private network namespace that the route-family scenario makes, the addresses it set up
// (named in the environment), a kernel-made temporary IPv6 address among them.
#include "platform/win32/ip_helper_route.h"

#include <gtest/gtest.h>
#include <windows.h>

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

const char* LookupName(RouteLookup lookup) {
    switch (lookup) {
        case RouteLookup::Found:
            return "found";
        case RouteLookup::NoRoute:
            return "no route";
        case RouteLookup::Unknown:
            break;
    }
    return "unknown";
}

bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct BeyondLinkCase {
    std::vector<MachineAddress> addresses;
    const char* server;
    bool expected;
};

void PrintTo(const BeyondLinkCase& c, std::ostream* out) {
    *out << "server " << c.server << ", " << c.addresses.size() << " addresses";
}

class BeyondLinkTable : public testing::TestWithParam<BeyondLinkCase> {};

TEST_P(BeyondLinkTable, OnlyAnAddressOfTheServersFamilyBeyondTheLinkGivesARoute) {
    EXPECT_EQ(HasAddressBeyondLink(GetParam().addresses, GetParam().server), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, BeyondLinkTable,
    testing::Values(BeyondLinkCase{{{"127.0.0.1"}, {"::1"}, {"fe80::1"}, {"198.51.100.5"}},
                                   "2001:db8:1::1",
                                   false},
                    BeyondLinkCase{{{"127.0.0.1"}, {"2001:db8:1::5"}}, "2001:db8:1::1", true},
                    BeyondLinkCase{{{"2001:db8:1::7", true}}, "2001:db8:1::1", true},
                    BeyondLinkCase{{{"169.254.3.4"}, {"2001:db8:1::5"}}, "198.51.100.1", false},
                    BeyondLinkCase{{{"10.0.0.2"}}, "198.51.100.1", true},
                    BeyondLinkCase{{}, "198.51.100.1", false}));

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Windows has a route to the loopback address. wine 8 answers GetBestInterfaceEx from the main
// IPv4 routing table only, which holds no loopback route: where there is a default route it names
// that route's interface, elsewhere (the scenario's namespace) it says the network is unreachable.
// GetBestRoute2 is a stub there, so the source address stays empty.
TEST(IpHelperRoute, ReadsTheLoopbackRouteAndAddress) {
    RouteReport report;
    const RouteLookup lookup = ReadRouteTo("127.0.0.1", report);
    std::printf("route to 127.0.0.1 | %s | interface \"%s\" | source \"%s\"\n", LookupName(lookup),
                report.interfaceName.c_str(), report.localAddress.c_str());
    if (!UnderWine()) {
        EXPECT_EQ(lookup, RouteLookup::Found);
    }
    if (lookup == RouteLookup::Found) {
        EXPECT_FALSE(report.interfaceName.empty());
        EXPECT_EQ(report.interfaceKind, InterfaceKind::Ordinary);
    }
    const std::vector<MachineAddress> addresses = ReadMachineAddresses();
    const MachineAddress* loopback = Find(addresses, "127.0.0.1");
    ASSERT_NE(loopback, nullptr);
    EXPECT_FALSE(loopback->temporary);
}

TEST(IpHelperRoute, RefusesTextThatIsNoAddress) {
    RouteReport report;
    EXPECT_EQ(ReadRouteTo("update.example", report), RouteLookup::Unknown);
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
    // Windows gives a temporary address the suffix origin IpSuffixOriginRandom; wine 8 does not
    // mark the kernel's temporary addresses at all.
    EXPECT_EQ(temporaryRow->temporary, !UnderWine());
    EXPECT_TRUE(HasAddressBeyondLink(addresses, server));

    // wine 8's GetBestInterfaceEx knows no IPv6 routes: it cannot tell.
    RouteReport report;
    const RouteLookup lookup = ReadRouteTo(server, report);
    std::printf("route to %s | %s | interface \"%s\" | source \"%s\"\n", server.c_str(),
                LookupName(lookup), report.interfaceName.c_str(), report.localAddress.c_str());
    EXPECT_NE(lookup, RouteLookup::NoRoute);
    if (lookup == RouteLookup::Found) {
        EXPECT_EQ(report.interfaceKind, InterfaceKind::Ordinary);
    }
}

}  // namespace
}  // namespace lumafort::test
