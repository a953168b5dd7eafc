// The adapter address: the physical address that binds the stored password to this machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adapter/interface_table.h"

namespace lumafort {

inline constexpr std::size_t kAdapterAddressBytes = 6;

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

}  // namespace lumafort
