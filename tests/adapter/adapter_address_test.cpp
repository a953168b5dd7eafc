// The adapter rule over fixed interface tables.
#include "adapter/adapter_address.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace lumafort {
namespace {

using Address = std::array<std::uint8_t, kAdapterAddressBytes>;

// A fake interface table. It hands out a copy of its fixed rows or, when built unreadable, empties
// the caller's rows and reports failure, so tests can drive both outcomes of the read.
class FixedTable : public InterfaceTable {
  public:
    FixedTable(std::vector<InterfaceRow> rows, bool readable = true)
        : rows_(std::move(rows)), readable_(readable) {}

    bool ReadInterfaceTable(std::vector<InterfaceRow>& rows) override {
        rows = readable_ ? rows_ : std::vector<InterfaceRow>{};
        return readable_;
    }

  private:
    std::vector<InterfaceRow> rows_;
    bool readable_;
};

// A sentinel fill: a buffer still equal to kUntouched after a call shows the function wrote
// nothing to it.
const Address kUntouched = {0xee, 0xee, 0xee, 0xee, 0xee, 0xee};
const Address kZeros = {0, 0, 0, 0, 0, 0};
// kLoopbackAddress is empty. The other non-zero vectors are six-byte samples that differ from one
// another, so each case shows which row was picked.
const std::vector<std::uint8_t> kLoopbackAddress = {};
const std::vector<std::uint8_t> kEther = {0x00, 0x1b, 0x21, 0x3a, 0x4c, 0x5d};
const std::vector<std::uint8_t> kEther2 = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
const std::vector<std::uint8_t> kPpp = {0x02, 0x00, 0x4c, 0x4f, 0x4f, 0x50};
const std::vector<std::uint8_t> kWifi = {0xa4, 0x34, 0xd9, 0x01, 0x02, 0x03};
const std::vector<std::uint8_t> kAllZero = {0, 0, 0, 0, 0, 0};

// Copies the first kAdapterAddressBytes bytes; the vector must hold at least that many, and every
// call here passes six.
Address First6(const std::vector<std::uint8_t>& bytes) {
    Address address{};
    std::copy_n(bytes.begin(), kAdapterAddressBytes, address.begin());
    return address;
}

// As the cases fix the rule: loopback rows never count, nor do addresses that are all zero or
// shorter than six bytes. Ethernet and PPP give the first usable one in table order, ahead of
// Wi-Fi. Any other type counts only when none of those has one, and then the first usable one
// counts.
TEST(QueryAdapterAddress, FollowsTheRuleOverInterfaceTables) {
    struct Case {
        std::string name;
        std::vector<InterfaceRow> rows;
        bool found;
        Address address;
    };
    // The all-zero Ethernet case expects the zeros written even though the call returns false. The
    // all-zero Wi-Fi case expects the buffer left at the sentinel.
    const Case cases[] = {
        {"loopback then Ethernet",
         {{kIfTypeSoftwareLoopback, kLoopbackAddress}, {kIfTypeEthernetCsmacd, kEther}},
         true,
         First6(kEther)},
        {"all-zero Ethernet then a real one",
         {{kIfTypeEthernetCsmacd, kAllZero}, {kIfTypeEthernetCsmacd, kEther2}},
         true,
         First6(kEther2)},
        {"PPP before Ethernet",
         {{kIfTypePpp, kPpp}, {kIfTypeEthernetCsmacd, kEther}},
         true,
         First6(kPpp)},
        {"only the loopback, even with an address",
         {{kIfTypeSoftwareLoopback, kEther}, {kIfTypeSoftwareLoopback, kLoopbackAddress}},
         false,
         kUntouched},
        {"only virtual links: the first with an address",
         {{kIfTypeSoftwareLoopback, kEther},
          {kIfTypePropVirtual, kAllZero},
          {kIfTypeOther, {1, 2, 3, 4}},
          {kIfTypePropVirtual, kEther2},
          {kIfTypeOther, kPpp}},
         true,
         First6(kEther2)},
        {"a virtual link before Ethernet",
         {{kIfTypePropVirtual, kEther2}, {kIfTypeEthernetCsmacd, kEther}},
         true,
         First6(kEther)},
        {"a virtual link before Wi-Fi",
         {{kIfTypeOther, kPpp}, {kIfTypeIeee80211, kWifi}},
         true,
         First6(kWifi)},
        {"all-zero Ethernet, then a virtual link",
         {{kIfTypeEthernetCsmacd, kAllZero}, {kIfTypePropVirtual, kEther2}},
         true,
         First6(kEther2)},
        {"all-zero Ethernet only",
         {{kIfTypeSoftwareLoopback, kLoopbackAddress}, {kIfTypeEthernetCsmacd, kAllZero}},
         false,
         kZeros},
        {"address shorter than 6 bytes skipped",
         {{kIfTypeEthernetCsmacd, {1, 2, 3, 4, 5}},
          {kIfTypePpp, {}},
          {kIfTypeEthernetCsmacd, kEther}},
         true,
         First6(kEther)},
        {"longer address gives its first 6 bytes",
         {{kIfTypeEthernetCsmacd, {9, 8, 7, 6, 5, 4, 3, 2}}},
         true,
         {9, 8, 7, 6, 5, 4}},
        {"Wi-Fi only",
         {{kIfTypeSoftwareLoopback, {}}, {kIfTypeIeee80211, kWifi}},
         true,
         First6(kWifi)},
        {"Wi-Fi before Ethernet",
         {{kIfTypeIeee80211, kWifi}, {kIfTypeEthernetCsmacd, kEther}},
         true,
         First6(kEther)},
        {"Wi-Fi after an all-zero Ethernet",
         {{kIfTypeEthernetCsmacd, kAllZero},
          {kIfTypeIeee80211, kAllZero},
          {kIfTypeIeee80211, kWifi}},
         true,
         First6(kWifi)},
        {"all-zero Wi-Fi only", {{kIfTypeIeee80211, kAllZero}}, false, kUntouched},
        {"empty table", {}, false, kUntouched},
    };
    // Each case gets a fresh table and a buffer reset to the sentinel. Every expectation carries
    // the case name, so a failure says which row broke.
    for (const Case& c : cases) {
        FixedTable table(c.rows);
        Address address = kUntouched;
        EXPECT_EQ(QueryAdapterAddress(table, address.data()), c.found) << c.name;
        EXPECT_EQ(address, c.address) << c.name;
    }
}

// The table holds a usable Ethernet row, so only the failed read explains false here, and the
// sentinel shows nothing was copied.
TEST(QueryAdapterAddress, UnreadableTableLeavesTheBufferAlone) {
    FixedTable table({{kIfTypeEthernetCsmacd, kEther}}, false);
    Address address = kUntouched;
    EXPECT_FALSE(QueryAdapterAddress(table, address.data()));
    EXPECT_EQ(address, kUntouched);
}

// Builds a row with its third member set to true, the hardware mark these cases rely on. Rows
// written with two values are the unmarked ones here.
InterfaceRow Hw(std::uint32_t ifType, const std::vector<std::uint8_t>& address) {
    return {ifType, address, true};
}

// A save binds to the rule's adapter among the hardware ones when there are any; a load tries the
// table-order rule's adapter first, then hardware before the rest, each by type preference.
TEST(QueryAdapterBinding, BindsSavesToHardwareAndOrdersTheCandidates) {
    struct Case {
        std::string name;
        std::vector<InterfaceRow> rows;
        Address saveAddress;
        std::vector<Address> candidates;
    };
    // Tracing the third case: the table-order rule puts the Ethernet kEther2 first. The hardware
    // Wi-Fi comes next and is also the save address, being the only hardware row. PPP comes last.
    // Loopback and all-zero rows never appear among the candidates.
    const Case cases[] = {
        {"nothing marked: the table-order rule, then the rest by type",
         {{kIfTypeSoftwareLoopback, {}},
          {kIfTypePropVirtual, kEther2},
          {kIfTypeIeee80211, kWifi},
          {kIfTypeEthernetCsmacd, kEther},
          {kIfTypePpp, kAllZero}},
         First6(kEther),
         {First6(kEther), First6(kWifi), First6(kEther2)}},
        {"a virtual Ethernet first: the save takes the hardware one",
         {{kIfTypeEthernetCsmacd, kEther2}, Hw(kIfTypeEthernetCsmacd, kEther)},
         First6(kEther),
         {First6(kEther2), First6(kEther)}},
        {"hardware Wi-Fi before virtual Ethernet and PPP",
         {{kIfTypeEthernetCsmacd, kEther2}, {kIfTypePpp, kPpp}, Hw(kIfTypeIeee80211, kWifi)},
         First6(kWifi),
         {First6(kEther2), First6(kWifi), First6(kPpp)}},
        {"hardware Ethernet before hardware Wi-Fi, an address seen twice once",
         {Hw(kIfTypeIeee80211, kWifi),
          {kIfTypeEthernetCsmacd, kEther},
          Hw(kIfTypeEthernetCsmacd, kEther)},
         First6(kEther),
         {First6(kEther), First6(kWifi)}},
        {"only all-zero hardware: the table-order rule",
         {Hw(kIfTypeEthernetCsmacd, kAllZero), {kIfTypePropVirtual, kEther2}},
         First6(kEther2),
         {First6(kEther2)}},
    };
    // SCOPED_TRACE tags every failure in the iteration with the case name. A failing ASSERT_TRUE
    // ends the whole test, so later cases then go unchecked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedTable table(c.rows);
        AdapterBinding binding;
        ASSERT_TRUE(QueryAdapterBinding(table, binding));
        EXPECT_EQ(binding.saveAddress, c.saveAddress);
        EXPECT_EQ(binding.candidates, c.candidates);
        // Ties the two queries together: the first candidate must equal the address
        // QueryAdapterAddress picks from the same table.
        Address tableOrder{};
        ASSERT_TRUE(QueryAdapterAddress(table, tableOrder.data()));
        EXPECT_EQ(binding.candidates.front(), tableOrder);
    }
    // A table with no usable row gives false, and so does an unreadable one, even though its only
    // row is hardware Ethernet. The binding's contents after a false return are not checked.
    FixedTable none(std::vector<InterfaceRow>{{kIfTypeSoftwareLoopback, {}}});
    AdapterBinding binding;
    EXPECT_FALSE(QueryAdapterBinding(none, binding));
    FixedTable unreadable({Hw(kIfTypeEthernetCsmacd, kEther)}, false);
    EXPECT_FALSE(QueryAdapterBinding(unreadable, binding));
}

}  // namespace
}  // namespace lumafort
