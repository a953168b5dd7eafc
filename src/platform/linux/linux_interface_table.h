// The interface table on Linux: the kernel's network links in index order, each given the MIB-II
// interface type that matches what it is, so the adapter rule finds the same adapter as on
// Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adapter/interface_table.h"
#include "protocol/update_route.h"

namespace lumafort {

// One network link as the kernel lists it.
struct NetworkLink {
    std::string name;
    int index = 0;
    std::uint16_t hardwareType = 0;  // ARPHRD_*
    std::vector<std::uint8_t> address;
    unsigned flags = 0;  // IFF_*
};

// One IPv4 or IPv6 address of a link, as rtnetlink lists it.
struct LinkAddress {
    int index = 0;
    // The address's text form (inet_ntop).
    std::string address;
    // IFA_F_TEMPORARY: a privacy address the kernel made and will replace.
    bool temporary = false;
    // IFA_F_TENTATIVE: still being checked for duplicates, not yet usable as a source.
    bool tentative = false;
};

// Lists every link, up or down, through getifaddrs. False when the list cannot be had.
bool ListNetworkLinks(std::vector<NetworkLink>& links);

// Lists every IPv4 and IPv6 address of every link through an rtnetlink dump, with its flags.
// False when the list cannot be had (the socket fails, or the kernel sends nothing for a second).
bool ListLinkAddresses(std::vector<LinkAddress>& addresses);

// Reads the address messages of one datagram of an address dump into `addresses`. True when the
// datagram ends the dump (NLMSG_DONE or an error).
bool TakeAddressDump(const std::uint8_t* data, std::size_t size,
                     std::vector<LinkAddress>& addresses);

// Tunnel for the links a VPN makes: no link layer (tun, WireGuard), PPP, the IP-in-IP, GRE and
// SIT tunnels, and any point-to-point link; Ordinary for the rest.
InterfaceKind InterfaceKindOf(const NetworkLink& link);

// The link called `name`, or the one with `index`, as the kernel describes it now (its name,
// index, hardware type and flags; no address); none when there is no such link. Unlike
// getifaddrs these see links without a link-layer address too: tun, WireGuard, PPP.
std::optional<NetworkLink> LinkNamed(const std::string& name);
std::optional<NetworkLink> LinkOfIndex(int index);

// Fills the interface that holds `localAddress` (its name and kind) and the machine's addresses
// into `route`, from the given address list. The interface stays empty when no link holds the
// address.
void DescribeLocalEnd(const std::string& localAddress, const std::vector<LinkAddress>& addresses,
                      RouteReport& route);

// The interface type of a link, from its hardware type and what sysfs (`sysClassNet`, normally
// /sys/class/net) says of it: loopback 24; PPP 23; wireless (a "wireless" or "phy80211" entry) 71;
// Ethernet with a backing device ("device" entry) 6; Ethernet without one (bridges, veth, tap,
// ifb, container links) 53, so that such links coming and going never change the adapter that is
// chosen; anything else 1.
std::uint32_t InterfaceTypeOf(const NetworkLink& link, const std::string& sysClassNet);

// A link backed by a device (a "device" entry in sysfs: PCI, USB, SDIO, a virtio NIC): the kind
// that stays when bridges, veths, tunnels and VPN links come and go.
bool IsHardwareLink(const NetworkLink& link, const std::string& sysClassNet);

// Where the kernel describes the network links.
inline constexpr char kSysClassNet[] = "/sys/class/net";

class LinuxInterfaceTable : public InterfaceTable {
  public:
    explicit LinuxInterfaceTable(std::string sysClassNet = kSysClassNet);

    bool ReadInterfaceTable(std::vector<InterfaceRow>& rows) override;

    // The rows for the given links: sorted by link index, each with its interface type and
    // whether it is a hardware link.
    std::vector<InterfaceRow> RowsOf(std::vector<NetworkLink> links) const;

  private:
    std::string sysClassNet_;
};

}  // namespace lumafort
