// The interface table on Linux: the kernel's network links in index order, each given the MIB-II
// interface type that matches what it is, so the adapter rule finds the same adapter as on
// Windows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "adapter/interface_table.h"

namespace lumafort {

// One network link as the kernel lists it.
struct NetworkLink {
    std::string name;
    int index = 0;
    std::uint16_t hardwareType = 0;  // ARPHRD_*
    std::vector<std::uint8_t> address;
};

// Lists every link, up or down, through getifaddrs. False when the list cannot be had.
bool ListNetworkLinks(std::vector<NetworkLink>& links);

// The interface type of a link, from its hardware type and what sysfs (`sysClassNet`, normally
// /sys/class/net) says of it: loopback 24; PPP 23; wireless (a "wireless" or "phy80211" entry) 71;
// Ethernet with a backing device ("device" entry) 6; Ethernet without one (bridges, veth, tap,
// ifb, container links) 53, so that such links coming and going never change the adapter that is
// chosen; anything else 1.
std::uint32_t InterfaceTypeOf(const NetworkLink& link, const std::filesystem::path& sysClassNet);

// A link backed by a device (a "device" entry in sysfs: PCI, USB, SDIO, a virtio NIC): the kind
// that stays when bridges, veths, tunnels and VPN links come and go.
bool IsHardwareLink(const NetworkLink& link, const std::filesystem::path& sysClassNet);

// Where the kernel describes the network links.
inline constexpr char kSysClassNet[] = "/sys/class/net";

class LinuxInterfaceTable : public InterfaceTable {
  public:
    explicit LinuxInterfaceTable(std::filesystem::path sysClassNet = kSysClassNet);

    bool ReadInterfaceTable(std::vector<InterfaceRow>& rows) override;

    // The rows for the given links: sorted by link index, each with its interface type and
    // whether it is a hardware link.
    std::vector<InterfaceRow> RowsOf(std::vector<NetworkLink> links) const;

  private:
    std::filesystem::path sysClassNet_;
};

}  // namespace lumafort
