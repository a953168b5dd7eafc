// NotifyIpInterfaceChange and NotifyUnicastIpAddressChange, for both address families.
#include "platform/win32/service/address_change_watch.h"

// The IP helper's headers need the socket ones first.
#include <winsock2.h>
#include <ws2ipdef.h>

#include <iphlpapi.h>
#include <netioapi.h>

namespace lumafort {

namespace {

void WINAPI InterfaceChanged(void* context, MIB_IPINTERFACE_ROW*, MIB_NOTIFICATION_TYPE type) {
    if (type != MibInitialNotification) {
        (*static_cast<std::function<void()>*>(context))();
    }
}

void WINAPI AddressChanged(void* context, MIB_UNICASTIPADDRESS_ROW*, MIB_NOTIFICATION_TYPE type) {
    if (type != MibInitialNotification) {
        (*static_cast<std::function<void()>*>(context))();
    }
}

}  // namespace

AddressChangeWatch::AddressChangeWatch(std::function<void()> changed)
    : changed_(std::move(changed)) {
    if (::NotifyIpInterfaceChange(AF_UNSPEC, InterfaceChanged, &changed_, FALSE,
                                  &interfaceWatch_) != NO_ERROR) {
        interfaceWatch_ = nullptr;
    }
    if (::NotifyUnicastIpAddressChange(AF_UNSPEC, AddressChanged, &changed_, FALSE,
                                       &addressWatch_) != NO_ERROR) {
        addressWatch_ = nullptr;
    }
}

AddressChangeWatch::~AddressChangeWatch() {
    // Cancelling waits for a callback that runs, so none runs after this.
    if (addressWatch_ != nullptr) {
        ::CancelMibChangeNotify2(addressWatch_);
    }
    if (interfaceWatch_ != nullptr) {
        ::CancelMibChangeNotify2(interfaceWatch_);
    }
}

}  // namespace lumafort
