// The adapter address: the physical address that binds the stored password to this machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "adapter/interface_table.h"

namespace lumafort {

inline constexpr std::size_t kAdapterAddressBytes = 6;
using AdapterAddress = std::array<std::uint8_t, kAdapterAddressBytes>;

// Writes into `address` the first 6 bytes of the physical address of the first interface, in
// table order, of type Ethernet (6) or PPP (23) whose address has at least 6 bytes, the first 6
// not all zero. When there is none, the first such Wi-Fi interface (71) is taken instead, since
// current Windows and Linux report wireless adapters as 71 and a machine with only Wi-Fi must
// still start. When there is none either, the first such interface of any type but the loopback
// (24) is taken: in a container or a virtual machine the only network link is often virtual (a
// veth, a bridge, a virtual function), and the client must start there too. Returns false when
// no interface qualifies; `address` then holds six zeros if an Ethernet or PPP interface with an
// all-zero address was met, and is untouched otherwise.
bool QueryAdapterAddress(InterfaceTable& table, std::uint8_t address[kAdapterAddressBytes]);

// The same rule over rows already read.
bool SelectAdapterAddress(const std::vector<InterfaceRow>& rows,
                          std::uint8_t address[kAdapterAddressBytes]);

// Which adapter addresses a stored password may be bound to.
struct AdapterBinding {
    // What a save binds to: the rule above over the hardware adapters when the table marks any
    // that qualify, else over the whole table. Virtual adapters come and go (a dock, a VPN, a
    // hypervisor's switch) and their rows move the first qualifying row; hardware ones rarely do.
    AdapterAddress saveAddress{};
    // What a load tries, in order: first the rule's adapter over the whole table (what every
    // earlier save bound to), then every other row with a usable address, hardware adapters
    // first, each group ranked Ethernet/PPP, Wi-Fi, the rest, in table order. No address twice.
    std::vector<AdapterAddress> candidates;
};

// The binding for these rows; false when no interface qualifies (as for QueryAdapterAddress).
bool SelectAdapterBinding(const std::vector<InterfaceRow>& rows, AdapterBinding& binding);

// Reads the table once and selects the binding from it.
bool QueryAdapterBinding(InterfaceTable& table, AdapterBinding& binding);

}  // namespace lumafort
