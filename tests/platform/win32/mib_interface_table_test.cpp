// The Windows interface table: the MIB-II agent walk, the IP helper table, and the fallback.
#include "platform/win32/mib_interface_table.h"

#include <gtest/gtest.h>
// In this order: ws2tcpip.h needs winsock2.h and makes iphlpapi.h declare the GetIfTable2 family.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "adapter/adapter_address.h"

namespace lumafort {
namespace {

using Address = std::array<std::uint8_t, kAdapterAddressBytes>;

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

// The physical addresses (first 6 bytes, not all zero) of this machine's adapters other than
// the loopback, as GetAdaptersAddresses lists them: an oracle apart from the interface table.
std::vector<Address> AdapterAddressesOfThisMachine() {
    ULONG size = 0;
    std::vector<std::uint8_t> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    while (result == ERROR_BUFFER_OVERFLOW) {
        buffer.resize(size > 0 ? size : sizeof(IP_ADAPTER_ADDRESSES));
        size = static_cast<ULONG>(buffer.size());
        result =
            ::GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_INCLUDE_ALL_INTERFACES, nullptr,
                                   reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    std::vector<Address> addresses;
    if (result != NO_ERROR) {
        return addresses;
    }
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        Address address{};
        std::copy_n(adapter->PhysicalAddress, kAdapterAddressBytes, address.begin());
        if (adapter->IfType != IF_TYPE_SOFTWARE_LOOPBACK &&
            adapter->PhysicalAddressLength >= kAdapterAddressBytes && address != Address{}) {
            addresses.push_back(address);
        }
    }
    return addresses;
}

TEST(MibInterfaceTable, GivesTheAddressOfOneOfThisMachinesAdapters) {
    const std::vector<Address> adapters = AdapterAddressesOfThisMachine();
    RecordProperty("adapters", static_cast<int>(adapters.size()));
    MibInterfaceTable table;
    Address address{};
    const bool found = QueryAdapterAddress(table, address.data());
    char text[32];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", address[0], address[1],
                  address[2], address[3], address[4], address[5]);
    RecordProperty("adapter_address", text);
    // Any adapter with an address but the loopback qualifies, so one is found exactly when the
    // machine has such an adapter, and it is one of them.
    EXPECT_EQ(found, !adapters.empty()) << text;
    if (found) {
        EXPECT_NE(std::find(adapters.begin(), adapters.end(), address), adapters.end()) << text;
    }
}

// What GetIfTable2 lists and flags, printed for the record (wine fills the flags from what its
// host tells it), and the rows of the interface table marked hardware exactly where GetIfTable2
// says that their address is one of a hardware adapter that is no filter.
TEST(MibInterfaceTable, MarksTheRowsOfHardwareAdaptersAsGetIfTable2FlagsThem) {
    HMODULE ipHelper = ::GetModuleHandleA("iphlpapi.dll");
    ASSERT_NE(ipHelper, nullptr);
    const bool available = ::GetProcAddress(ipHelper, "GetIfTable2") != nullptr;
    RecordProperty("get_if_table2", available ? "yes" : "no");
    ASSERT_TRUE(available);
    MIB_IF_TABLE2* table = nullptr;
    ASSERT_EQ(::GetIfTable2(&table), static_cast<DWORD>(NO_ERROR));
    std::string listed;
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        char line[160];
        std::snprintf(line, sizeof line, "index %lu type %lu hardware %d filter %d address ",
                      static_cast<unsigned long>(row.InterfaceIndex),
                      static_cast<unsigned long>(row.Type),
                      row.InterfaceAndOperStatusFlags.HardwareInterface ? 1 : 0,
                      row.InterfaceAndOperStatusFlags.FilterInterface ? 1 : 0);
        listed += line +
                  Describe({InterfaceRow{
                      0, std::vector<std::uint8_t>(
                             row.PhysicalAddress,
                             row.PhysicalAddress + std::min<ULONG>(row.PhysicalAddressLength,
                                                                   IF_MAX_PHYS_ADDRESS_LENGTH))}}) +
                  "\n";
    }
    ::FreeMibTable(table);
    RecordProperty("get_if_table2_rows", listed);
    std::printf("GetIfTable2 rows:\n%s", listed.c_str());

    std::vector<std::vector<std::uint8_t>> hardware;
    ASSERT_TRUE(ReadHardwareAddresses(hardware));
    MibInterfaceTable interfaces;
    std::vector<InterfaceRow> rows;
    ASSERT_TRUE(interfaces.ReadInterfaceTable(rows));
    for (const InterfaceRow& row : rows) {
        const bool listedAsHardware =
            std::find(hardware.begin(), hardware.end(), row.physicalAddress) != hardware.end();
        EXPECT_EQ(row.hardware, listedAsHardware && !row.physicalAddress.empty())
            << Describe({row});
    }
}

}  // namespace
}  // namespace lumafort
