// Picks the adapter address out of the interface table.
#include "adapter/adapter_address.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace lumafort {
namespace {

bool IsPreferredType(std::uint32_t ifType) {
    return ifType == kIfTypeEthernetCsmacd || ifType == kIfTypePpp;
}

bool IsAllZero(const InterfaceRow& row) {
    return std::all_of(row.physicalAddress.begin(),
                       row.physicalAddress.begin() + kAdapterAddressBytes,
                       [](std::uint8_t byte) { return byte == 0; });
}

void CopyAddress(const InterfaceRow& row, std::uint8_t address[kAdapterAddressBytes]) {
    std::copy_n(row.physicalAddress.begin(), kAdapterAddressBytes, address);
}

}  // namespace

bool QueryAdapterAddress(InterfaceTable& table, std::uint8_t address[kAdapterAddressBytes]) {
    std::vector<InterfaceRow> rows;
    if (!table.ReadInterfaceTable(rows)) {
        return false;
    }
    std::optional<InterfaceRow> wifi;
    std::optional<InterfaceRow> anyOther;
    for (const InterfaceRow& row : rows) {
        if (row.physicalAddress.size() < kAdapterAddressBytes) {
            continue;
        }
        if (IsPreferredType(row.ifType)) {
            if (!IsAllZero(row)) {
                CopyAddress(row, address);
                return true;
            }
            std::fill_n(address, kAdapterAddressBytes, std::uint8_t{0});
        } else if (!IsAllZero(row)) {
            if (row.ifType == kIfTypeIeee80211 && !wifi) {
                wifi = row;
            } else if (row.ifType != kIfTypeSoftwareLoopback && !anyOther) {
                anyOther = row;
            }
        }
    }
    for (const std::optional<InterfaceRow>& fallback : {wifi, anyOther}) {
        if (fallback) {
            CopyAddress(*fallback, address);
            return true;
        }
    }
    return false;
}

}  // namespace lumafort
