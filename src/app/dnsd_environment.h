// What every mode of lumafort-dnsd works with: the platform services of the main window's model
// and the two output streams. Everything referred to must outlive the mode's run.
#pragma once

#include <cstdio>

#include "adapter/interface_table.h"
#include "protocol/http_transport.h"
#include "protocol/local_clock.h"
#include "settings/registry.h"

namespace lumafort {

struct DnsdEnvironment {
    HttpTransport& transport;
    LocalClock& clock;
    Registry& registry;
    InterfaceTable& interfaceTable;
    std::FILE* out;
    std::FILE* err;
};

}  // namespace lumafort
