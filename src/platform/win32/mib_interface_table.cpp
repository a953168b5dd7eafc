// Reads the interface table through the MIB-II agent library, with the IP helper API as fallback.
#include "platform/win32/mib_interface_table.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <snmp.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace lumafort {
namespace {

constexpr WORD kWinsockVersion = MAKEWORD(2, 0);
// LoadLibraryA results below this value are error codes, never modules.
constexpr std::uintptr_t kLowestModuleHandle = 32;
// Both column identifiers have ten components. InColumn compares just these, so a returned
// instance (column plus row index) still matches its column.
constexpr UINT kColumnOidComponents = 10;
// Not const: the SNMP utility functions take identifiers by non-const pointer.
UINT kIfTypeColumn[kColumnOidComponents] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 3};
UINT kIfPhysAddressColumn[kColumnOidComponents] = {1, 3, 6, 1, 2, 1, 2, 2, 1, 6};
// No machine has this many interfaces; an agent that never leaves the table stops here.
constexpr std::size_t kMaxWalkRows = 65536;
constexpr int kIfTableReadAttempts = 4;

// Windows Sockets is started for the object's lifetime and cleaned up only if the start succeeded.
class WinsockSession {
  public:
    WinsockSession() {
        WSADATA data;
        started_ = ::WSAStartup(kWinsockVersion, &data) == 0;
    }
    ~WinsockSession() {
        if (started_) {
            ::WSACleanup();
        }
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;

    bool started() const { return started_; }

  private:
    bool started_ = false;
};

// Loads only from the system directory. module_ is null on failure, and Find then gives null for
// every name.
class LoadedLibrary {
  public:
    explicit LoadedLibrary(const std::string& name)
        : module_(::LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        if (reinterpret_cast<std::uintptr_t>(module_) < kLowestModuleHandle) {
            module_ = nullptr;
        }
    }
    ~LoadedLibrary() {
        if (module_ != nullptr) {
            ::FreeLibrary(module_);
        }
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    template <typename Function>
    Function Find(const char* name) const {
        return module_ == nullptr ? nullptr
                                  : reinterpret_cast<Function>(
                                        reinterpret_cast<void*>(::GetProcAddress(module_, name)));
    }

  private:
    HMODULE module_;
};

// The request list of two bindings, released with SnmpUtilVarBindFree when done.
class ColumnBindings {
  public:
    ColumnBindings() {
        AsnObjectIdentifier ifType = {kColumnOidComponents, kIfTypeColumn};
        AsnObjectIdentifier ifPhysAddress = {kColumnOidComponents, kIfPhysAddressColumn};
        ::SnmpUtilOidCpy(&bindings_[0].name, &ifType);
        ::SnmpUtilOidCpy(&bindings_[1].name, &ifPhysAddress);
    }
    ~ColumnBindings() {
        ::SnmpUtilVarBindFree(&bindings_[0]);
        ::SnmpUtilVarBindFree(&bindings_[1]);
    }
    // Copying is deleted because list_ points into this object's own bindings_; a copy's list
    // would still point at the original's.
    ColumnBindings(const ColumnBindings&) = delete;
    ColumnBindings& operator=(const ColumnBindings&) = delete;

    SnmpVarBindList* list() { return &list_; }
    SnmpVarBind& type() { return bindings_[0]; }
    SnmpVarBind& address() { return bindings_[1]; }

  private:
    SnmpVarBind bindings_[2] = {};
    // bindings_ is declared before list_, so the array exists when list_ takes its address.
    SnmpVarBindList list_ = {bindings_, 2};
};

// Compares only the first kColumnOidComponents components of the returned name, so any row of the
// column matches and the first name past the column's end does not.
bool InColumn(SnmpVarBind& binding, UINT* column) {
    AsnObjectIdentifier columnOid = {kColumnOidComponents, column};
    return ::SnmpUtilOidNCmp(&binding.name, &columnOid, kColumnOidComponents) == 0;
}

InterfaceRow RowOf(const SnmpVarBind& type, const SnmpVarBind& address) {
    InterfaceRow row;
    // An ifType of another ASN type leaves the row's default; an address of another type, or with
    // no bytes, leaves it empty.
    if (type.value.asnType == ASN_INTEGER32) {
        row.ifType = static_cast<std::uint32_t>(type.value.asnValue.number);
    }
    const AsnOctetString& bytes = address.value.asnValue.string;
    if (address.value.asnType == ASN_OCTETSTRING && bytes.stream != nullptr) {
        row.physicalAddress.assign(bytes.stream, bytes.stream + bytes.length);
    }
    return row;
}

// A walk that returns rows but no address counts as failed for ReadInterfaceTable, which then
// reads the IP helper table.
bool AnyRowHasAddress(const std::vector<InterfaceRow>& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](const InterfaceRow& row) { return !row.physicalAddress.empty(); });
}

}  // namespace

bool WalkMibAgentInterfaceTable(const std::string& agentLibrary, std::vector<InterfaceRow>& rows) {
    rows.clear();
    const LoadedLibrary agent(agentLibrary);
    // Both entry points must be found before the agent is started.
    const auto init = agent.Find<PFNSNMPEXTENSIONINIT>("SnmpExtensionInit");
    const auto query = agent.Find<PFNSNMPEXTENSIONQUERY>("SnmpExtensionQuery");
    if (init == nullptr || query == nullptr) {
        return false;
    }
    HANDLE trapEvent = nullptr;
    AsnObjectIdentifier supportedView = {};
    // The trap event and supported view are filled by the agent but not used here.
    init(::GetTickCount(), &trapEvent, &supportedView);

    // Each GETNEXT replaces the binding names with the next instance, so the next query carries on
    // from the row just read.
    ColumnBindings bindings;
    // kMaxWalkRows caps the walk; reaching it ends the loop with the rows read so far, and the
    // result is still true.
    while (rows.size() < kMaxWalkRows) {
        AsnInteger32 errorStatus = SNMP_ERRORSTATUS_NOERROR;
        AsnInteger32 errorIndex = 0;
        // An agent that reports an error may leave the bindings where they were; going on would
        // ask for the same row forever.
        if (!query(SNMP_PDU_GETNEXT, bindings.list(), &errorStatus, &errorIndex) ||
            errorStatus != SNMP_ERRORSTATUS_NOERROR || !InColumn(bindings.type(), kIfTypeColumn) ||
            !InColumn(bindings.address(), kIfPhysAddressColumn)) {
            break;
        }
        rows.push_back(RowOf(bindings.type(), bindings.address()));
    }
    // True even when no row was read: false stands only for a missing library or entry point.
    return true;
}

bool ReadIpHelperInterfaceTable(std::vector<InterfaceRow>& rows) {
    rows.clear();
    ULONG size = 0;
    std::vector<std::uint8_t> buffer;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    // The first pass asks with a buffer of one MIB_IFTABLE. On ERROR_INSUFFICIENT_BUFFER,
    // GetIfTable has put the needed size in size, and the next pass grows the buffer to it. The
    // table may grow between calls, hence up to kIfTableReadAttempts tries; any other result ends
    // the loop.
    for (int attempt = 0; attempt < kIfTableReadAttempts && result == ERROR_INSUFFICIENT_BUFFER;
         ++attempt) {
        buffer.resize(std::max<std::size_t>(size, sizeof(MIB_IFTABLE)));
        size = static_cast<ULONG>(buffer.size());
        // TRUE asks for the table sorted by interface index.
        result = ::GetIfTable(reinterpret_cast<MIB_IFTABLE*>(buffer.data()), &size, TRUE);
    }
    if (result != NO_ERROR) {
        return false;
    }
    const auto* table = reinterpret_cast<const MIB_IFTABLE*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_IFROW& entry = table->table[i];
        // The length is clamped so the copy never reads past bPhysAddr.
        const DWORD length = std::min<DWORD>(entry.dwPhysAddrLen, MAXLEN_PHYSADDR);
        rows.push_back(InterfaceRow{
            entry.dwType, std::vector<std::uint8_t>(entry.bPhysAddr, entry.bPhysAddr + length)});
    }
    return true;
}

bool ReadHardwareAddresses(std::vector<std::vector<std::uint8_t>>& addresses) {
    addresses.clear();
    MIB_IF_TABLE2* table = nullptr;
    // GetIfTable2 allocates the table; it is freed with FreeMibTable once the addresses are
    // copied.
    if (GetIfTable2(&table) != NO_ERROR || table == nullptr) {
        return false;
    }
    for (ULONG i = 0; i < table->NumEntries; ++i) {
        const MIB_IF_ROW2& row = table->Table[i];
        if (row.InterfaceAndOperStatusFlags.HardwareInterface &&
            !row.InterfaceAndOperStatusFlags.FilterInterface) {
            // Clamped to the size of the PhysicalAddress array.
            const ULONG length =
                std::min<ULONG>(row.PhysicalAddressLength, IF_MAX_PHYS_ADDRESS_LENGTH);
            addresses.emplace_back(row.PhysicalAddress, row.PhysicalAddress + length);
        }
    }
    FreeMibTable(table);
    return true;
}

void MarkHardwareRows(std::vector<InterfaceRow>& rows) {
    std::vector<std::vector<std::uint8_t>> hardware;
    // On failure the rows are left as they are.
    if (!ReadHardwareAddresses(hardware)) {
        return;
    }
    for (InterfaceRow& row : rows) {
        // A row with no address is never marked, even if an adapter also reports an empty address.
        row.hardware =
            !row.physicalAddress.empty() &&
            std::find(hardware.begin(), hardware.end(), row.physicalAddress) != hardware.end();
    }
}

MibInterfaceTable::MibInterfaceTable(std::string agentLibrary)
    : agentLibrary_(std::move(agentLibrary)) {}

// lastSource_ stays None on every failed return, so it never names a source for rows that were not
// read.
bool MibInterfaceTable::ReadInterfaceTable(std::vector<InterfaceRow>& rows) {
    rows.clear();
    lastSource_ = InterfaceTableSource::None;
    // The session lasts the whole read, agent walk included, and ends at return.
    const WinsockSession winsock;
    if (!winsock.started()) {
        return false;
    }
    if (WalkMibAgentInterfaceTable(agentLibrary_, rows) && AnyRowHasAddress(rows)) {
        lastSource_ = InterfaceTableSource::MibAgent;
    } else if (ReadIpHelperInterfaceTable(rows)) {
        lastSource_ = InterfaceTableSource::IpHelper;
    } else {
        return false;
    }
    MarkHardwareRows(rows);
    return true;
}

}  // namespace lumafort
