// The rule that warns about a registered address that may not reach this machine: one table of
// (registered address, server address, interface, temporary addresses) and the warnings it gives.
#include "protocol/address_warnings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "protocol/ip_address.h"

namespace lumafort {
namespace {

struct WarningCase {
    const char* registered;
    const char* server;
    InterfaceKind kind;
    const char* interfaceName;
    // This machine's addresses marked temporary (its stable ones are listed too).
    std::vector<const char*> temporary;
    // What each warning line says after "Warning: " and the address, in order.
    std::vector<const char*> expected;
};

void PrintTo(const WarningCase& c, std::ostream* out) {
    *out << c.registered << " via " << c.server << " through " << c.interfaceName;
}

constexpr auto kOrdinary = InterfaceKind::Ordinary;
constexpr auto kTunnel = InterfaceKind::Tunnel;
constexpr char kPublicServer[] = "203.0.113.10";
constexpr char kPublicServer6[] = "2001:db8:1::1";
constexpr char kTemporaryText[] =
    " is a temporary IPv6 address of this machine and will change within a day.";
constexpr char kSharedText[] = " is shared by your provider, not reachable from the internet.";
constexpr char kPrivateText[] = " is a private address, not reachable from the internet.";
constexpr char kLoopbackText[] = " is a loopback address, not reachable from the internet.";
constexpr char kLinkLocalText[] = " is a link-local address, not reachable from the internet.";

class RegisteredAddressWarningsTable : public testing::TestWithParam<WarningCase> {};

RouteReport RouteOf(const WarningCase& c) {
    RouteReport route;
    route.serverAddress = c.server;
    route.interfaceKind = c.kind;
    route.interfaceName = c.interfaceName;
    route.machineAddresses = {{"2001:db8:1::5", false}, {"198.51.100.2", false}};
    for (const char* temporary : c.temporary) {
        route.machineAddresses.push_back({temporary, true});
    }
    return route;
}

TEST_P(RegisteredAddressWarningsTable, WarnsForEachReason) {
    const WarningCase& c = GetParam();
    std::vector<std::string> expected;
    for (const char* text : c.expected) {
        expected.push_back(std::string("Warning: ") + c.registered + text);
    }
    EXPECT_EQ(RegisteredAddressWarnings(c.registered, RouteOf(c)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisteredAddressWarningsTable,
    testing::Values(
        // A public address through an ordinary interface: nothing to say.
        WarningCase{"198.51.100.2", kPublicServer, kOrdinary, "eth0", {}, {}},
        WarningCase{"2001:db8:1::5", kPublicServer6, kOrdinary, "eth0", {"2001:db8:1::9c4e"}, {}},
        // The temporary address of this machine, in any of its text forms.
        WarningCase{"2001:db8:1::9c4e",
                    kPublicServer6,
                    kOrdinary,
                    "eth0",
                    {"2001:db8:1::9c4e"},
                    {kTemporaryText}},
        WarningCase{"2001:DB8:1:0:0:0:0:9C4E",
                    kPublicServer6,
                    kOrdinary,
                    "eth0",
                    {"2001:db8:1::9c4e"},
                    {kTemporaryText}},
        // A temporary address of another machine is no concern of ours.
        WarningCase{"2001:db8:1::9c4e", kPublicServer6, kOrdinary, "eth0", {}, {}},
        // Carrier-grade NAT, whatever the server's address.
        WarningCase{"100.64.7.7", kPublicServer, kOrdinary, "eth0", {}, {kSharedText}},
        WarningCase{"100.127.255.255", "192.168.1.1", kOrdinary, "eth0", {}, {kSharedText}},
        WarningCase{"100.128.0.1", kPublicServer, kOrdinary, "eth0", {}, {}},
        WarningCase{"::ffff:100.64.0.1", kPublicServer, kOrdinary, "eth0", {}, {kSharedText}},
        // Private, loopback and link-local from a public server.
        WarningCase{"10.1.2.3", kPublicServer, kOrdinary, "eth0", {}, {kPrivateText}},
        WarningCase{"172.31.255.1", kPublicServer, kOrdinary, "eth0", {}, {kPrivateText}},
        WarningCase{"172.32.0.1", kPublicServer, kOrdinary, "eth0", {}, {}},
        WarningCase{"192.168.1.5", kPublicServer6, kOrdinary, "eth0", {}, {kPrivateText}},
        WarningCase{"fd12:3456::1", kPublicServer, kOrdinary, "eth0", {}, {kPrivateText}},
        WarningCase{"127.0.0.1", kPublicServer, kOrdinary, "eth0", {}, {kLoopbackText}},
        WarningCase{"::1", kPublicServer, kOrdinary, "eth0", {}, {kLoopbackText}},
        WarningCase{"169.254.10.1", kPublicServer, kOrdinary, "eth0", {}, {kLinkLocalText}},
        WarningCase{"fe80::1", kPublicServer6, kOrdinary, "eth0", {}, {kLinkLocalText}},
        // ... but not from a server on the local network or loopback, nor an unknown one.
        WarningCase{"192.168.1.5", "192.168.1.1", kOrdinary, "eth0", {}, {}},
        WarningCase{"127.0.0.1", "127.0.0.1", kOrdinary, "lo", {}, {}},
        WarningCase{"::1", "::1", kOrdinary, "lo", {}, {}},
        WarningCase{"fd12:3456::1", "fd12:3456::53", kOrdinary, "eth0", {}, {}},
        WarningCase{"10.1.2.3", "169.254.1.1", kOrdinary, "eth0", {}, {}},
        WarningCase{"10.1.2.3", "", kOrdinary, "", {}, {}},
        // Through a tunnel: the VPN's exit, with any other reason before it.
        WarningCase{"198.51.100.2",
                    kPublicServer,
                    kTunnel,
                    "tun0",
                    {},
                    {" was registered, but the update went through tun0, probably a VPN."}},
        WarningCase{
            "100.64.0.9",
            kPublicServer,
            kTunnel,
            "ppp0",
            {},
            {kSharedText, " was registered, but the update went through ppp0, probably a VPN."}},
        WarningCase{"198.51.100.2",
                    kPublicServer,
                    kTunnel,
                    "",
                    {},
                    {" was registered, but the update went through a tunnel interface, "
                     "probably a VPN."}},
        // No address, no warning.
        WarningCase{"", kPublicServer, kTunnel, "tun0", {}, {}},
        WarningCase{"10.1.2.3 ", kPublicServer, kOrdinary, "eth0", {}, {}}));

TEST(ParseIpAddress, ReadsBothFamiliesIntoBytes) {
    const auto v4 = ParseIpAddress("198.51.100.2");
    ASSERT_TRUE(v4.has_value());
    EXPECT_FALSE(v4->ipv6);
    EXPECT_EQ(v4->bytes[0], 198);
    EXPECT_EQ(v4->bytes[3], 2);
    const auto v6 = ParseIpAddress("2001:db8::192.0.2.1");
    ASSERT_TRUE(v6.has_value());
    EXPECT_TRUE(v6->ipv6);
    EXPECT_EQ(v6->bytes[1], 0x01);
    EXPECT_EQ(v6->bytes[12], 192);
    EXPECT_EQ(v6->bytes[15], 1);
    EXPECT_EQ(ParseIpAddress("::ffff:198.51.100.2"), v4);
    EXPECT_EQ(ParseIpAddress("2001:db8:0::1"), ParseIpAddress("2001:DB8::0:1"));
    EXPECT_FALSE(ParseIpAddress("2001:db8::1%eth0").has_value());
    EXPECT_FALSE(ParseIpAddress("host.example").has_value());
}

}  // namespace
}  // namespace lumafort
