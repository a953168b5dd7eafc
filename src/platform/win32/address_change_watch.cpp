// The IP helper's change notifications, filtered and handed on.
#include "platform/win32/mib_change_api.h"
// after the IP helper's headers, which must come before <windows.h>
#include "platform/win32/address_change_watch.h"

#include <utility>

namespace lumafort {

namespace {

// Changes that touch only these addresses do not count: 127.x.x.x, 169.254.x.x, ::1 and fe80::/10.
constexpr unsigned char kIpv4LoopbackNet = 127;
constexpr unsigned char kIpv4LinkLocal[] = {169, 254};
constexpr unsigned char kIpv6LinkLocalFirst = 0xfe;
constexpr unsigned char kIpv6LinkLocalSecondMask = 0xc0;
constexpr unsigned char kIpv6LinkLocalSecond = 0x80;
constexpr unsigned char kIpv6Loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

bool OnLoopbackInterface(const NET_LUID& luid) {
    return luid.Info.IfType == IF_TYPE_SOFTWARE_LOOPBACK;
}

bool Ipv4Counts(const IN_ADDR& address) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    return bytes[0] != kIpv4LoopbackNet &&
           !(bytes[0] == kIpv4LinkLocal[0] && bytes[1] == kIpv4LinkLocal[1]);
}

bool Ipv6Counts(const IN6_ADDR& address) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    bool loopback = true;
    for (int i = 0; i < 16; ++i) {
        loopback = loopback && bytes[i] == kIpv6Loopback[i];
    }
    // The first byte must be 0xfe and the top two bits of the second must be 10, so second bytes
    // 0x80 through 0xbf are link-local.
    const bool linkLocal = bytes[0] == kIpv6LinkLocalFirst &&
                           (bytes[1] & kIpv6LinkLocalSecondMask) == kIpv6LinkLocalSecond;
    return !loopback && !linkLocal;
}

// context is the watch given at registration, and a report reaches it only when the filter counts
// the change.
void WINAPI OnInterfaceChange(void* context, MIB_IPINTERFACE_ROW* row, MIB_NOTIFICATION_TYPE type) {
    if (InterfaceChangeCounts(row, type)) {
        static_cast<const AddressChangeWatch*>(context)->ChangeReported();
    }
}

void WINAPI OnAddressChange(void* context, MIB_UNICASTIPADDRESS_ROW* row,
                            MIB_NOTIFICATION_TYPE type) {
    if (AddressChangeCounts(row, type)) {
        static_cast<const AddressChangeWatch*>(context)->ChangeReported();
    }
}

const MibChangeApi& SystemMibChangeApi() {
    static const MibChangeApi api{::NotifyIpInterfaceChange, ::NotifyUnicastIpAddressChange,
                                  ::CancelMibChangeNotify2};
    return api;
}

}  // namespace

AddressChangeWatch::AddressChangeWatch() : api_(SystemMibChangeApi()) {}

// The initial report never counts. A missing row counts, and a row on a loopback interface does
// not.
bool InterfaceChangeCounts(const MIB_IPINTERFACE_ROW* row, MIB_NOTIFICATION_TYPE type) {
    if (type == MibInitialNotification) {
        return false;
    }
    return row == nullptr || !OnLoopbackInterface(row->InterfaceLuid);
}

bool AddressChangeCounts(const MIB_UNICASTIPADDRESS_ROW* row, MIB_NOTIFICATION_TYPE type) {
    if (type == MibInitialNotification) {
        return false;
    }
    // Without the row the change may be any: it counts.
    if (row == nullptr) {
        return true;
    }
    if (OnLoopbackInterface(row->InterfaceLuid)) {
        return false;
    }
    // Families other than IPv4 and IPv6 count, as their change may be any.
    switch (row->Address.si_family) {
        case AF_INET:
            return Ipv4Counts(row->Address.Ipv4.sin_addr);
        case AF_INET6:
            return Ipv6Counts(row->Address.Ipv6.sin6_addr);
        default:
            return true;
    }
}

// Stop first, so a repeated Start leaves no earlier registration behind. If the address
// registration fails, the interface one is cancelled again and the error is returned.
DWORD AddressChangeWatch::Start(Handler handler) {
    Stop();
    handler_ = std::move(handler);
    // The state at registration is not a change: no initial report is asked for.
    DWORD error = api_.notifyInterfaceChange(AF_UNSPEC, OnInterfaceChange, this, FALSE,
                                             &interfaceWatch_.handle);
    // Cancel only undoes registrations marked here as made.
    interfaceWatch_.registered = error == NO_ERROR;
    if (error == NO_ERROR) {
        error = api_.notifyAddressChange(AF_UNSPEC, OnAddressChange, this, FALSE,
                                         &addressWatch_.handle);
        addressWatch_.registered = error == NO_ERROR;
    }
    if (error != NO_ERROR) {
        Stop();
    }
    return error;
}

void AddressChangeWatch::Stop() {
    Cancel(addressWatch_);
    Cancel(interfaceWatch_);
}

void AddressChangeWatch::Cancel(Registration& registration) {
    if (registration.registered) {
        // Waits for a report that is being delivered: after it the handler is no longer used.
        api_.cancel(registration.handle);
    }
    // Reset, so a second Stop, or a Stop after a failed Start, cancels nothing twice.
    registration = {};
}

// The handler only posts, which returns at once. The window handles the message on its own thread
// rather than the IP helper's.
AddressChangeWatch::Handler PostMessageHandler(HWND window, UINT message) {
    return [window, message] { ::PostMessageA(window, message, 0, 0); };
}

}  // namespace lumafort
