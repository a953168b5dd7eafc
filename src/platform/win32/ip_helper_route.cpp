// The route facts from the IP helper: GetBestInterfaceEx and GetIfEntry2 for the interface,
// GetBestRoute2 for the source address the system picks, GetUnicastIpAddressTable for the
// machine's addresses.
#include "platform/win32/ip_helper_route.h"

// The IP helper's headers need the sockets' types first.
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format off
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

#include <optional>
#include <string>

#include "protocol/ip_address.h"

namespace lumafort {
namespace {

// Tunnel-like interface types from ipifcons.h.
constexpr unsigned long kTunnelTypes[] = {IF_TYPE_PPP, IF_TYPE_TUNNEL, IF_TYPE_PROP_VIRTUAL};

bool ParseAddress(const std::string& text, SOCKADDR_INET& address) {
    address = {};
    if (inet_pton(AF_INET, text.c_str(), &address.Ipv4.sin_addr) == 1) {
        address.si_family = AF_INET;
        return true;
    }
    if (inet_pton(AF_INET6, text.c_str(), &address.Ipv6.sin6_addr) == 1) {
        address.si_family = AF_INET6;
        return true;
    }
    return false;
}

// Any family other than AF_INET6 reads the IPv4 field; inet_ntop then rejects a family it does not
// know, and the empty text tells callers the address could not be written.
std::string AddressText(const SOCKADDR_INET& address) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* bytes = address.si_family == AF_INET6
                            ? static_cast<const void*>(&address.Ipv6.sin6_addr)
                            : static_cast<const void*>(&address.Ipv4.sin_addr);
    if (inet_ntop(address.si_family, bytes, text, sizeof text) == nullptr) {
        return {};
    }
    return text;
}

// The interface's name as Network Connections shows it, in the ANSI code page of the core's texts.
std::string AliasText(const WCHAR* alias) {
    // The alias holds at most IF_MAX_STRING_SIZE wide characters, so twice that in bytes plus a
    // terminator leaves room for double-byte code pages; the length -1 converts the terminator
    // too.
    char text[IF_MAX_STRING_SIZE * 2 + 1] = {};
    if (WideCharToMultiByte(CP_ACP, 0, alias, -1, text, sizeof text, nullptr, nullptr) == 0) {
        return {};
    }
    return text;
}

// The source address that the system's address selection picks for `destination`.
std::string SourceAddressFor(const SOCKADDR_INET& destination, NET_IFINDEX interfaceIndex) {
    MIB_IPFORWARD_ROW2 route{};
    SOCKADDR_INET source{};
    // The index restricts the route to the interface GetBestInterfaceEx picked, and with no source
    // address given the system chooses one and returns it in `source`.
    if (GetBestRoute2(nullptr, interfaceIndex, nullptr, &destination, 0, &route, &source) !=
        NO_ERROR) {
        return {};
    }
    return AddressText(source);
}

}  // namespace

// A plain scan of the tunnel types; any type not listed is ordinary.
InterfaceKind KindOfInterfaceType(unsigned long ifType) {
    for (const unsigned long tunnelType : kTunnelTypes) {
        if (ifType == tunnelType) {
            return InterfaceKind::Tunnel;
        }
    }
    return InterfaceKind::Ordinary;
}

RouteLookup ReadRouteTo(const std::string& serverAddress, RouteReport& report) {
    SOCKADDR_INET destination;
    if (!ParseAddress(serverAddress, destination)) {
        return RouteLookup::Unknown;
    }
    DWORD interfaceIndex = 0;
    const DWORD found =
        GetBestInterfaceEx(reinterpret_cast<sockaddr*>(&destination), &interfaceIndex);
    // Only these two errors mean the system has no route; any other failure is reported as
    // Unknown.
    if (found == ERROR_NETWORK_UNREACHABLE || found == ERROR_HOST_UNREACHABLE) {
        return RouteLookup::NoRoute;
    }
    if (found != NO_ERROR) {
        return RouteLookup::Unknown;
    }
    MIB_IF_ROW2 row{};
    row.InterfaceIndex = interfaceIndex;
    // A failed GetIfEntry2 leaves the name and kind as they were but still answers Found.
    if (GetIfEntry2(&row) == NO_ERROR) {
        report.interfaceName = AliasText(row.Alias);
        report.interfaceKind = KindOfInterfaceType(row.Type);
    }
    // Empty when GetBestRoute2 fails or its source cannot be written as text.
    report.localAddress = SourceAddressFor(destination, interfaceIndex);
    return RouteLookup::Found;
}

bool HasAddressBeyondLink(const std::vector<MachineAddress>& addresses,
                          const std::string& serverAddress) {
    const std::optional<IpAddress> server = ParseIpAddress(serverAddress);
    // When the server's address cannot be parsed, no address is held against the route: the answer
    // is true.
    if (!server) {
        return true;
    }
    const IpAddress loopback4 = *ParseIpAddress("127.0.0.0");
    const IpAddress linkLocal4 = *ParseIpAddress("169.254.0.0");
    const IpAddress loopback6 = *ParseIpAddress("::1");
    const IpAddress linkLocal6 = *ParseIpAddress("fe80::");
    for (const MachineAddress& machine : addresses) {
        const std::optional<IpAddress> own = ParseIpAddress(machine.address);
        // Addresses that do not parse, or are of the other family, are skipped.
        if (!own || own->ipv6 != server->ipv6) {
            continue;
        }
        const bool local = own->ipv6
                               ? InPrefix(*own, loopback6, 128) || InPrefix(*own, linkLocal6, 10)
                               : InPrefix(*own, loopback4, 8) || InPrefix(*own, linkLocal4, 16);
        if (!local) {
            return true;
        }
    }
    // Reached with an empty list too, or when every address of the server's family was loopback or
    // link-local.
    return false;
}

std::vector<MachineAddress> ReadMachineAddresses() {
    std::vector<MachineAddress> addresses;
    MIB_UNICASTIPADDRESS_TABLE* table = nullptr;
    // On failure the function returns before FreeMibTable, with an empty list.
    if (GetUnicastIpAddressTable(AF_UNSPEC, &table) != NO_ERROR) {
        return addresses;
    }
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_UNICASTIPADDRESS_ROW& row = table->Table[i];
        std::string text = AddressText(row.Address);
        if (!text.empty()) {
            // Rows whose address cannot be written as text are dropped; a random suffix origin
            // marks the address temporary.
            addresses.push_back({std::move(text), row.SuffixOrigin == IpSuffixOriginRandom});
        }
    }
    // Every text has been copied out, so the table is freed before returning.
    FreeMibTable(table);
    return addresses;
}

}  // namespace lumafort
