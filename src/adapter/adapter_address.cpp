// Picks the adapter address out of the interface table.
#include "adapter/adapter_address.h"

#include <algorithm>
#include <iterator>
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

bool HasUsableAddress(const InterfaceRow& row) {
    return row.physicalAddress.size() >= kAdapterAddressBytes && !IsAllZero(row);
}

void CopyAddress(const InterfaceRow& row, std::uint8_t address[kAdapterAddressBytes]) {
    std::copy_n(row.physicalAddress.begin(), kAdapterAddressBytes, address);
}

AdapterAddress AddressOf(const InterfaceRow& row) {
    AdapterAddress address{};
    CopyAddress(row, address.data());
    return address;
}

// The order of the candidates after the first: hardware before the rest, then the rule's
// preference of types.
int CandidateRank(const InterfaceRow& row) {
    constexpr int kTypeRanks = 3;
    const int typeRank = IsPreferredType(row.ifType) ? 0 : row.ifType == kIfTypeIeee80211 ? 1 : 2;
    return (row.hardware ? 0 : kTypeRanks) + typeRank;
}

void AddCandidate(std::vector<AdapterAddress>& candidates, const AdapterAddress& address) {
    if (std::find(candidates.begin(), candidates.end(), address) == candidates.end()) {
        candidates.push_back(address);
    }
}

}  // namespace

bool SelectAdapterAddress(const std::vector<InterfaceRow>& rows,
                          std::uint8_t address[kAdapterAddressBytes]) {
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

bool QueryAdapterAddress(InterfaceTable& table, std::uint8_t address[kAdapterAddressBytes]) {
    std::vector<InterfaceRow> rows;
    if (!table.ReadInterfaceTable(rows)) {
        return false;
    }
    return SelectAdapterAddress(rows, address);
}

bool SelectAdapterBinding(const std::vector<InterfaceRow>& rows, AdapterBinding& binding) {
    AdapterAddress tableOrder{};
    if (!SelectAdapterAddress(rows, tableOrder.data())) {
        return false;
    }
    std::vector<InterfaceRow> hardware;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(hardware),
                 [](const InterfaceRow& row) { return row.hardware; });
    AdapterBinding found;
    if (!SelectAdapterAddress(hardware, found.saveAddress.data())) {
        found.saveAddress = tableOrder;
    }
    std::vector<InterfaceRow> others;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(others), HasUsableAddress);
    std::stable_sort(others.begin(), others.end(),
                     [](const InterfaceRow& a, const InterfaceRow& b) {
                         return CandidateRank(a) < CandidateRank(b);
                     });
    found.candidates.push_back(tableOrder);
    for (const InterfaceRow& row : others) {
        AddCandidate(found.candidates, AddressOf(row));
    }
    binding = std::move(found);
    return true;
}

bool QueryAdapterBinding(InterfaceTable& table, AdapterBinding& binding) {
    std::vector<InterfaceRow> rows;
    if (!table.ReadInterfaceTable(rows)) {
        return false;
    }
    return SelectAdapterBinding(rows, binding);
}

}  // namespace lumafort
