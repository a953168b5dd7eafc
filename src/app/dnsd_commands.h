// The one-shot modes of lumafort-dnsd: one update (the main window's model, its window never
// shown), storing the settings and showing them (the settings store). None takes the service's
// single-instance lock. Each returns the program's exit code.
#pragma once

#include <string>

#include "app/dnsd_environment.h"
#include "app/dnsd_options.h"
#include "ui/state_observer.h"

namespace lumafort {

// Loads the stored settings and runs one update cycle, writing its messages on `out`. Success
// only when the server acknowledged the update; without stored settings, or with a password that
// no adapter of this machine decrypts or that is damaged (kExitPasswordUndecryptable), the server
// is not contacted. `recorder`, when given, is told every change of the state (the state record).
int RunOnce(DnsdEnvironment& environment, StateObserver* recorder = nullptr);

// Stores exactly the record given: the host name, `password`, and `options.intervalMinutes` and
// `options.altPort` when given (else the stored interval and flag, or one step and off). Refuses
// with kExitUsage, storing nothing, settings that no update could use. `options.networkUpdates`,
// when given, is stored beside the record; without a record given only it is stored, beside the
// record already there.
int RunConfigure(DnsdEnvironment& environment, const DnsdOptions& options,
                 const std::string& password);

// Writes the stored host name, interval, alternative-port flag and network-updates switch on
// `out`, never the password; kExitPasswordUndecryptable when no adapter of this machine decrypts
// the stored password, or it is damaged. Optional values stored malformed are named on `err`.
int RunShow(DnsdEnvironment& environment);

}  // namespace lumafort
