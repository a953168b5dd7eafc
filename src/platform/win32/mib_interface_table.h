// The interface table on Windows: walked through the MIB-II extension agent (inetmib1.dll) in
// process, or read through the IP helper API where the agent is missing or gives no addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adapter/interface_table.h"

namespace lumafort {

// Walks the ifType and ifPhysAddress columns of the agent library `agentLibrary` with GETNEXT,
// one row per query, until either column is passed or the agent stops. False when the library
// or one of its entry points is missing. Windows Sockets must be started by the caller.
bool WalkMibAgentInterfaceTable(const std::string& agentLibrary, std::vector<InterfaceRow>& rows);

// Reads the interface table through GetIfTable, in interface-index order (the order of the MIB
// walk). False when the table cannot be read.
bool ReadIpHelperInterfaceTable(std::vector<InterfaceRow>& rows);

// The physical addresses of the hardware adapters that GetIfTable2 lists (HardwareInterface set,
// FilterInterface clear: no virtual switch, tunnel, miniport or filter driver). False when the
// table cannot be read.
bool ReadHardwareAddresses(std::vector<std::vector<std::uint8_t>>& addresses);

// Marks each row whose address is one of a hardware adapter. The walk of the MIB agent gives no
// interface index to match rows by, and the address is what binds the password anyway. Rows stay
// unmarked when GetIfTable2 cannot be read.
void MarkHardwareRows(std::vector<InterfaceRow>& rows);

enum class InterfaceTableSource { None, MibAgent, IpHelper };

class MibInterfaceTable : public InterfaceTable {
  public:
    explicit MibInterfaceTable(std::string agentLibrary = "inetmib1.dll");

    // Starts Windows Sockets 2.0 (false at once when that fails), walks the agent, and reads the
    // IP helper table instead when the agent is missing or none of its rows has an address; then
    // marks the hardware rows.
    bool ReadInterfaceTable(std::vector<InterfaceRow>& rows) override;

    // Where the rows of the last read came from.
    InterfaceTableSource LastSource() const { return lastSource_; }

  private:
    std::string agentLibrary_;
    InterfaceTableSource lastSource_ = InterfaceTableSource::None;
};

}  // namespace lumafort
