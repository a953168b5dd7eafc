// The state record of lumafort-dnsd.exe: --once's record and heartbeat, and --status.
#pragma once

#include <cstdio>

#include "app/dnsd_environment.h"
#include "app/dnsd_options.h"

namespace lumafort {

// --once, recording its result (in the user's folder) beside the failures in a row of the record
// it finds there, and sending its heartbeat before it ends.
int RunOnceRecorded(DnsdEnvironment& environment);

// --status (--user, --json).
int RunStatus(std::FILE* out, const DnsdOptions& options);

}  // namespace lumafort
