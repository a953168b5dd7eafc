// Reads the network links with getifaddrs and maps them to MIB-II interface types.
#include "platform/linux/linux_interface_table.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/linux/path_text.h"
#include "protocol/ip_address.h"

namespace lumafort {
namespace {

// linux/if_arp.h's ARPHRD_IP6GRE, which glibc's header lacks.
constexpr std::uint16_t kArphrdIp6Gre = 823;

// Deleter for the list getifaddrs returns, so the list is freed on every path out of
// ListNetworkLinks.
struct FreeIfAddrs {
    void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

// Link names come from the kernel, but never let one lead outside the sysfs folder.
bool IsPlainName(const std::string& name) {
    // For example, "eth0" passes, while "", "..", or "a/b" fail, so HasEntry answers false for
    // them without touching the file system.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// True only when stat succeeds on <sysClassNet>/<name>/<entry>. stat follows symbolic links, so a
// dangling link counts as absent, as does any other stat failure.
bool HasEntry(const std::string& sysClassNet, const std::string& name, const char* entry) {
    struct stat status {};
    return IsPlainName(name) &&
           ::stat(JoinPath(JoinPath(sysClassNet, name), entry).c_str(), &status) == 0;
}

// The caller has checked that ifa_addr is AF_PACKET, so the cast to sockaddr_ll holds. The length
// is clamped to the size of sll_addr, so a larger sll_halen never reads past the array; an
// Ethernet link with halen 6 gives its six MAC bytes.
NetworkLink LinkOf(const ifaddrs& entry) {
    const auto& link = *reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr);
    const std::size_t length = std::min<std::size_t>(link.sll_halen, sizeof link.sll_addr);
    return NetworkLink{entry.ifa_name, link.sll_ifindex, link.sll_hatype,
                       std::vector<std::uint8_t>(link.sll_addr, link.sll_addr + length),
                       entry.ifa_flags};
}

}  // namespace

bool ListNetworkLinks(std::vector<NetworkLink>& links) {
    // Cleared first, so a false return always leaves the list empty.
    links.clear();
    ifaddrs* raw = nullptr;
    if (::getifaddrs(&raw) != 0) {
        return false;
    }
    // Freed when the function returns, after LinkOf has copied each name and address into the
    // vector.
    const std::unique_ptr<ifaddrs, FreeIfAddrs> list(raw);
    for (const ifaddrs* entry = raw; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs also lists one entry per IPv4 and IPv6 address; only the AF_PACKET entries
        // describe links, and entries without an address are skipped.
        if (entry->ifa_addr != nullptr && entry->ifa_addr->sa_family == AF_PACKET) {
            links.push_back(LinkOf(*entry));
        }
    }
    return true;
}

std::uint32_t InterfaceTypeOf(const NetworkLink& link, const std::string& sysClassNet) {
    switch (link.hardwareType) {
        case ARPHRD_LOOPBACK:
            return kIfTypeSoftwareLoopback;
        case ARPHRD_PPP:
            return kIfTypePpp;
        case ARPHRD_ETHER:
            // Wireless is checked before "device", so a link with both entries is 71, not 6.
            if (HasEntry(sysClassNet, link.name, "wireless") ||
                HasEntry(sysClassNet, link.name, "phy80211")) {
                return kIfTypeIeee80211;
            }
            return HasEntry(sysClassNet, link.name, "device") ? kIfTypeEthernetCsmacd
                                                              : kIfTypePropVirtual;
        default:
            return kIfTypeOther;
    }
}

InterfaceKind InterfaceKindOf(const NetworkLink& link) {
    // The flag is checked before the hardware type, so even an Ethernet-typed link flagged
    // point-to-point counts as a tunnel.
    if ((link.flags & IFF_POINTOPOINT) != 0) {
        return InterfaceKind::Tunnel;
    }
    switch (link.hardwareType) {
        case ARPHRD_NONE:
        case ARPHRD_PPP:
        case ARPHRD_TUNNEL:
        case ARPHRD_TUNNEL6:
        case ARPHRD_SIT:
        case ARPHRD_IPGRE:
        case kArphrdIp6Gre:
            return InterfaceKind::Tunnel;
        default:
            return InterfaceKind::Ordinary;
    }
}

std::optional<NetworkLink> LinkNamed(const std::string& name) {
    ifreq request{};
    const unsigned index = ::if_nametoindex(name.c_str());
    // A zero index means there is no such link. The name must leave room for the terminating zero,
    // which the zeroed request supplies after the copy.
    if (index == 0 || name.size() >= sizeof request.ifr_name) {
        return std::nullopt;
    }
    name.copy(request.ifr_name, sizeof request.ifr_name - 1);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    NetworkLink link{name, static_cast<int>(index), 0, {}, 0};
    bool described = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    // ifr_flags and ifr_hwaddr share a union in ifreq, so the flags must be copied before
    // SIOCGIFHWADDR overwrites them. The second ioctl is skipped when the first fails.
    link.flags = static_cast<unsigned short>(request.ifr_flags);
    described = described && ::ioctl(fd, SIOCGIFHWADDR, &request) == 0;
    link.hardwareType = request.ifr_hwaddr.sa_family;
    ::close(fd);
    // The socket is already closed here. The link is returned only when both ioctls succeeded.
    return described ? std::optional<NetworkLink>(link) : std::nullopt;
}

std::optional<NetworkLink> LinkOfIndex(int index) {
    char name[IF_NAMESIZE] = {};
    // An index of zero or below is refused before the cast to unsigned.
    if (index <= 0 || ::if_indextoname(static_cast<unsigned>(index), name) == nullptr) {
        return std::nullopt;
    }
    // The name is looked up again, so a link renamed or removed in between gives none.
    return LinkNamed(name);
}

void DescribeLocalEnd(const std::string& localAddress, const std::vector<LinkAddress>& addresses,
                      RouteReport& route) {
    const std::optional<IpAddress> local = ParseIpAddress(localAddress);
    route.machineAddresses.clear();
    for (const LinkAddress& address : addresses) {
        route.machineAddresses.push_back({address.address, address.temporary});
        // Addresses are compared as parsed values, so different text forms of one address still
        // match. When several entries match, the last one sets the interface; with no match, the
        // interface fields are left as they were.
        if (!local || ParseIpAddress(address.address) != local) {
            continue;
        }
        if (const std::optional<NetworkLink> link = LinkOfIndex(address.index)) {
            route.interfaceName = link->name;
            route.interfaceKind = InterfaceKindOf(*link);
        }
    }
}

bool IsHardwareLink(const NetworkLink& link, const std::string& sysClassNet) {
    // Loopback is refused by its hardware type before sysfs is consulted.
    return link.hardwareType != ARPHRD_LOOPBACK && HasEntry(sysClassNet, link.name, "device");
}

LinuxInterfaceTable::LinuxInterfaceTable(std::string sysClassNet)
    : sysClassNet_(std::move(sysClassNet)) {}

bool LinuxInterfaceTable::ReadInterfaceTable(std::vector<InterfaceRow>& rows) {
    rows.clear();
    std::vector<NetworkLink> links;
    if (!ListNetworkLinks(links)) {
        return false;
    }
    rows = RowsOf(std::move(links));
    return true;
}

std::vector<InterfaceRow> LinuxInterfaceTable::RowsOf(std::vector<NetworkLink> links) const {
    // The stable sort keeps the getifaddrs order for links that share an index. A row's position
    // gives its order, since InterfaceRow holds no index.
    std::stable_sort(links.begin(), links.end(),
                     [](const NetworkLink& a, const NetworkLink& b) { return a.index < b.index; });
    std::vector<InterfaceRow> rows;
    for (const NetworkLink& link : links) {
        rows.push_back(InterfaceRow{InterfaceTypeOf(link, sysClassNet_), link.address,
                                    IsHardwareLink(link, sysClassNet_)});
    }
    return rows;
}

}  // namespace lumafort
