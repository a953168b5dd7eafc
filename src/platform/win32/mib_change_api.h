// The IP helper's change notifications as the address-change watch uses them: the registration
// calls (which tests replace) and which reported changes count. Include it before <windows.h>.
#pragma once

#include <winsock2.h>
// The IP helper's headers need the sockets' types first.
#include <ws2tcpip.h>
// The change notifications' types come with the IP helper's.
#include <iphlpapi.h>
#include <netioapi.h>

namespace lumafort {

struct MibChangeApi {
    decltype(&::NotifyIpInterfaceChange) notifyInterfaceChange;
    decltype(&::NotifyUnicastIpAddressChange) notifyAddressChange;
    decltype(&::CancelMibChangeNotify2) cancel;
};

// Whether a reported change may move the machine's public address: not the report of the state
// at registration, nor a change of the loopback interface, a loopback address or a link-local
// address, which never reach the update server.
bool InterfaceChangeCounts(const MIB_IPINTERFACE_ROW* row, MIB_NOTIFICATION_TYPE type);
bool AddressChangeCounts(const MIB_UNICASTIPADDRESS_ROW* row, MIB_NOTIFICATION_TYPE type);

}  // namespace lumafort
