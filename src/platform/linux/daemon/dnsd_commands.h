// The one-shot modes of lumafort-dnsd: one update, storing the settings, showing them. Each works
// the main window's model exactly as a user of the window would, with its window never shown.
// None takes the service's single-instance lock. Each returns the program's exit code.
#pragma once

#include <string>

#include "platform/linux/daemon/dnsd_environment.h"
#include "platform/linux/daemon/dnsd_options.h"

namespace lumafort {

// Loads the stored settings and runs one update cycle, writing its messages on `out`. Success
// only when the server acknowledged the update; without stored settings the server is not
// contacted.
int RunOnce(DnsdEnvironment& environment);

// Loads the settings, types the host name and `password` into their fields, moves the interval
// with the arrows to `options.intervalMinutes` and toggles the alternative port to
// `options.altPort` (each when given), and accepts. The stored settings are read back to make
// sure that they were saved.
int RunConfigure(DnsdEnvironment& environment, const DnsdOptions& options,
                 const std::string& password);

// Writes the stored host name, interval and alternative-port flag on `out`, never the password.
int RunShow(DnsdEnvironment& environment);

}  // namespace lumafort
