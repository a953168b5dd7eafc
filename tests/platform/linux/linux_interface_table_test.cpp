// The Linux interface table: type mapping over a fake sysfs tree, and the real links here.
#include "platform/linux/linux_interface_table.h"

#include <gtest/gtest.h>
#include <net/if_arp.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "adapter/adapter_address.h"

namespace lumafort {
namespace {

namespace fs = std::filesystem;

// Stands in for /sys/class/net. Each link is a folder, and its child folders are the marker
// entries the tests give the table: device, wireless, phy80211 and bridge.
class FakeSysfs {
  public:
    FakeSysfs() {
        // testing::TempDir() ends with a path separator, so the pattern is appended directly.
        std::string pattern = testing::TempDir() + "sysfs_XXXXXX";
        root_ = ::mkdtemp(pattern.data());
    }
    ~FakeSysfs() { fs::remove_all(root_); }

    // Adds /sys/class/net/<name> with the given entries (directories, as in sysfs).
    void AddLink(const std::string& name, std::initializer_list<const char*> entries) {
        // A link with no entries still gets its own folder.
        fs::create_directories(root_ / name);
        for (const char* entry : entries) {
            fs::create_directories(root_ / name / entry);
        }
    }
    const fs::path& root() const { return root_; }

  private:
    fs::path root_;
};

// Rows already read, handed to the adapter rule.
class FixedRows : public InterfaceTable {
  public:
    // Hands fixed rows to QueryAdapterAddress, so the adapter rule is tested without reading the
    // system.
    explicit FixedRows(std::vector<InterfaceRow> rows) : rows_(std::move(rows)) {}
    bool ReadInterfaceTable(std::vector<InterfaceRow>& rows) override {
        rows = rows_;
        return true;
    }

  private:
    std::vector<InterfaceRow> rows_;
};

// The links are given out of index order, and the rows come back sorted by index: lo 1, eth0 2,
// wlan0 3, tun0 4, br0 5, veth1 6, ppp0 7, wlp2s0 8, ../eth0 9, sit0 10, gone0 11.
TEST(LinuxInterfaceTable, MapsLinksToInterfaceTypesInIndexOrder) {
    FakeSysfs sysfs;
    sysfs.AddLink("eth0", {"device"});
    sysfs.AddLink("wlan0", {"device", "wireless"});
    sysfs.AddLink("wlp2s0", {"device", "phy80211"});
    sysfs.AddLink("br0", {"bridge"});
    sysfs.AddLink("veth1", {});
    sysfs.AddLink("lo", {});
    sysfs.AddLink("ppp0", {});
    const std::vector<std::uint8_t> mac = {2, 0, 0, 0, 0, 1};
    // wireless or phy80211 gives 802.11, a device alone gives Ethernet, and bridge, no entries or
    // no folder (gone0) give virtual. ARPHRD_NONE and ARPHRD_SIT give other. ../eth0 is expected
    // to be virtual without hardware, so it does not reach eth0's device entry.
    const std::vector<NetworkLink> links = {
        {"wlp2s0", 8, ARPHRD_ETHER, mac},  {"br0", 5, ARPHRD_ETHER, mac},
        {"veth1", 6, ARPHRD_ETHER, mac},   {"lo", 1, ARPHRD_LOOPBACK, {0, 0, 0, 0, 0, 0}},
        {"ppp0", 7, ARPHRD_PPP, {}},       {"eth0", 2, ARPHRD_ETHER, {1, 2, 3, 4, 5, 6}},
        {"wlan0", 3, ARPHRD_ETHER, mac},   {"tun0", 4, ARPHRD_NONE, {}},
        {"../eth0", 9, ARPHRD_ETHER, mac}, {"sit0", 10, ARPHRD_SIT, {0, 0, 0, 0}},
        {"gone0", 11, ARPHRD_ETHER, mac},
    };
    const std::vector<std::uint32_t> expectedTypes = {
        kIfTypeSoftwareLoopback, kIfTypeEthernetCsmacd, kIfTypeIeee80211,   kIfTypeOther,
        kIfTypePropVirtual,      kIfTypePropVirtual,    kIfTypePpp,         kIfTypeIeee80211,
        kIfTypePropVirtual,      kIfTypeOther,          kIfTypePropVirtual,
    };

    // Hardware: the links with a device behind them (the loopback never).
    const std::vector<bool> expectedHardware = {false, true, true,  false, false, false,
                                                false, true, false, false, false};

    // RowsOf takes the link list as given, so the result does not depend on this machine's links.
    const std::vector<InterfaceRow> rows = LinuxInterfaceTable(sysfs.root()).RowsOf(links);
    std::vector<std::uint32_t> types;
    std::vector<bool> hardware;
    for (const InterfaceRow& row : rows) {
        types.push_back(row.ifType);
        hardware.push_back(row.hardware);
    }
    EXPECT_EQ(types, expectedTypes);
    EXPECT_EQ(hardware, expectedHardware);
    // rows[1] is eth0 (index 2), whose own address is copied through as physicalAddress.
    EXPECT_EQ(rows[1].physicalAddress, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

// None of these folders has a device entry, so every link here counts as virtual.
// QueryAdapterAddress is still expected to take eth0's address, since lo is the loopback and
// tunl0's address is all zeros and only 4 bytes.
TEST(LinuxInterfaceTable, AContainersVirtualLinksStillGiveAnAdapterAddress) {
    FakeSysfs sysfs;
    sysfs.AddLink("lo", {});
    sysfs.AddLink("eth0", {});
    sysfs.AddLink("tunl0", {});
    const std::vector<std::uint8_t> veth = {0x02, 0x42, 0xac, 0x11, 0x00, 0x02};
    LinuxInterfaceTable table(sysfs.root());
    const std::vector<InterfaceRow> rows =
        table.RowsOf({{"lo", 1, ARPHRD_LOOPBACK, {0, 0, 0, 0, 0, 0}},
                      {"tunl0", 2, ARPHRD_TUNNEL, {0, 0, 0, 0}},
                      {"eth0", 3, ARPHRD_ETHER, veth}});
    FixedRows container(rows);
    std::uint8_t address[kAdapterAddressBytes] = {};
    ASSERT_TRUE(QueryAdapterAddress(container, address));
    EXPECT_TRUE(std::equal(veth.begin(), veth.end(), address));

    // This machine's own links, every one of them taken for virtual: one still qualifies,
    // unless the machine has no network link besides the loopback.
    LinuxInterfaceTable allVirtual(sysfs.root() / "nothing");
    std::vector<NetworkLink> links;
    ASSERT_TRUE(ListNetworkLinks(links));
    // This is the qualifying rule the test expects: not the loopback, at least
    // kAdapterAddressBytes long, and not all zeros.
    const bool hasLink = std::any_of(links.begin(), links.end(), [](const NetworkLink& link) {
        return link.hardwareType != ARPHRD_LOOPBACK &&
               link.address.size() >= kAdapterAddressBytes &&
               std::any_of(link.address.begin(), link.address.end(), [](auto b) { return b != 0; });
    });
    EXPECT_EQ(QueryAdapterAddress(allVirtual, address), hasLink);
}

// The table read from the real system must have one row per link that ListNetworkLinks reports.
TEST(LinuxInterfaceTable, ReadsThisMachinesLinks) {
    std::vector<NetworkLink> links;
    ASSERT_TRUE(ListNetworkLinks(links));
    std::vector<InterfaceRow> rows;
    LinuxInterfaceTable table;
    ASSERT_TRUE(table.ReadInterfaceTable(rows));
    ASSERT_EQ(rows.size(), links.size());

    std::string seen;
    for (const NetworkLink& link : links) {
        // Each link's name and type are recorded as a test property, to see what an unfamiliar
        // machine reported.
        seen += link.name + "=" + std::to_string(InterfaceTypeOf(link, "/sys/class/net")) + " ";
    }
    RecordProperty("links", seen);
    const auto loopback = std::find_if(links.begin(), links.end(), [](const NetworkLink& link) {
        return link.hardwareType == ARPHRD_LOOPBACK;
    });
    ASSERT_NE(loopback, links.end());
    // The loopback is recognised by its hardware type, whatever sysfs holds for it.
    EXPECT_EQ(InterfaceTypeOf(*loopback, "/sys/class/net"), kIfTypeSoftwareLoopback);
}

}  // namespace
}  // namespace lumafort
