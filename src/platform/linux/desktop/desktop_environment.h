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
    // Updates soon after the machine's addresses or routes change. Tests that play exact sessions
    // turn it off, so that a change on the machine they run on cannot add an update.
    bool watchNetwork = true;
};

}  // namespace lumafort
