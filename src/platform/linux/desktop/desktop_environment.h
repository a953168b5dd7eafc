// The platform services the desktop program's window works with. Everything referred to must
// outlive the window.
#pragma once

#include "adapter/interface_table.h"
#include "protocol/http_transport.h"
#include "protocol/local_clock.h"
#include "settings/registry.h"

namespace lumafort {

struct DesktopEnvironment {
    HttpTransport& transport;
    LocalClock& clock;
    Registry& registry;
    InterfaceTable& interfaceTable;
};

}  // namespace lumafort
