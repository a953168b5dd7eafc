// The interface-table seam: the rows of the machine's interface table (MIB-II ifTable), each with
// its interface type and physical address, in table order, and whether it is known to be a
// hardware adapter. Each platform reads its own table.
#pragma once

#include <cstdint>
#include <vector>

namespace lumafort {

// Interface types (ifType, IANA ifType-MIB) that the adapter rule and the platform readers use.
inline constexpr std::uint32_t kIfTypeOther = 1;
inline constexpr std::uint32_t kIfTypeEthernetCsmacd = 6;
inline constexpr std::uint32_t kIfTypePpp = 23;
inline constexpr std::uint32_t kIfTypeSoftwareLoopback = 24;
inline constexpr std::uint32_t kIfTypePropVirtual = 53;
inline constexpr std::uint32_t kIfTypeIeee80211 = 71;

struct InterfaceRow {
    std::uint32_t ifType = kIfTypeOther;
    std::vector<std::uint8_t> physicalAddress;
    // The platform knows this address to belong to a hardware adapter (not a virtual switch,
    // tunnel, bridge or filter). False also where the platform cannot tell.
    bool hardware = false;
};

class InterfaceTable {
  public:
    virtual ~InterfaceTable() = default;

    // Replaces `rows` with the table's rows in table order. Returns false when the table cannot
    // be read at all (rows are then empty).
    virtual bool ReadInterfaceTable(std::vector<InterfaceRow>& rows) = 0;
};

}  // namespace lumafort
