// The Windows interface table: the MIB-II agent walk, the IP helper table, and the fallback.
#include "platform/win32/mib_interface_table.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include <cstdio>
#include <string>

#include "adapter/adapter_address.h"

namespace lumafort {
namespace {

std::string Describe(const std::vector<InterfaceRow>& rows) {
    std::string text;
    char byte[4];
    for (const InterfaceRow& row : rows) {
        text += std::to_string(row.ifType) + ":";
        for (std::uint8_t b : row.physicalAddress) {
            std::snprintf(byte, sizeof byte, "%02x", b);
            text += byte;
        }
        text += " ";
    }
    return text;
}

// Whether Windows Sockets are started in this process, asked without changing that: a socket can
// be made only while they are.
bool WinsockStarted() {
    const SOCKET probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (probe != INVALID_SOCKET) {
        ::closesocket(probe);
        return true;
    }
    return ::WSAGetLastError() != WSANOTINITIALISED;
}

TEST(MibInterfaceTable, WalksTheAgentAndTheIpHelperTable) {
    WSADATA data;
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 0), &data), 0);
    std::vector<InterfaceRow> walked;
    const bool agent = WalkMibAgentInterfaceTable("inetmib1.dll", walked);
    std::vector<InterfaceRow> helper;
    ASSERT_TRUE(ReadIpHelperInterfaceTable(helper));
    ::WSACleanup();
    RecordProperty("agent_loaded", agent ? "yes" : "no");
    RecordProperty("agent_rows", Describe(walked));
    RecordProperty("ip_helper_rows", Describe(helper));
    std::printf("agent loaded: %d\nagent rows: %s\nIP helper rows: %s\n", agent,
                Describe(walked).c_str(), Describe(helper).c_str());
    EXPECT_FALSE(helper.empty());
    // Both read the same table; wine's agent answers no ifPhysAddress, so its walk gives no row.
    if (!walked.empty()) {
        EXPECT_EQ(Describe(walked), Describe(helper));
    }

    std::vector<InterfaceRow> missing;
    EXPECT_FALSE(WalkMibAgentInterfaceTable("no-such-agent.dll", missing));
    EXPECT_FALSE(WalkMibAgentInterfaceTable("kernel32.dll", missing));
}

TEST(MibInterfaceTable, FallsBackToTheIpHelperTableAndReleasesSockets) {
    std::vector<InterfaceRow> expected;
    ASSERT_TRUE(ReadIpHelperInterfaceTable(expected));
    // Other tests of this program may hold Windows Sockets open; the read must leave them as
    // it found them.
    const bool winsockStarted = WinsockStarted();

    MibInterfaceTable absent("no-such-agent.dll");
    std::vector<InterfaceRow> rows;
    ASSERT_TRUE(absent.ReadInterfaceTable(rows));
    EXPECT_EQ(absent.LastSource(), InterfaceTableSource::IpHelper);
    EXPECT_EQ(Describe(rows), Describe(expected));
    EXPECT_EQ(WinsockStarted(), winsockStarted);

    MibInterfaceTable table;
    ASSERT_TRUE(table.ReadInterfaceTable(rows));
    EXPECT_NE(table.LastSource(), InterfaceTableSource::None);
    EXPECT_EQ(WinsockStarted(), winsockStarted);
}

TEST(MibInterfaceTable, GivesTheAdapterAddressOfThisMachine) {
    MibInterfaceTable table;
    std::uint8_t address[kAdapterAddressBytes] = {};
    const bool found = QueryAdapterAddress(table, address);
    char text[32];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", address[0], address[1],
                  address[2], address[3], address[4], address[5]);
    std::printf("adapter address found: %d %s (source %d)\n", found, text,
                static_cast<int>(table.LastSource()));
    RecordProperty("adapter_address", text);
}

}  // namespace
}  // namespace lumafort
