// The state record of lumafort-dnsd on Linux: the service's and --once's record and heartbeat, and
// --status.
#pragma once

#include <memory>
#include <string>

#include "app/dnsd_environment.h"
#include "app/dnsd_options.h"
#include "platform/linux/state_keeping.h"

namespace lumafort {

// A status line of lumafort-dnsd on standard error, written whole.
void TellStateLine(const std::string& line);

// --once, recording its result beside the failures in a row of the record it finds, and sending
// its heartbeat before it ends.
int RunOnceRecorded(DnsdEnvironment& environment);

// --status (--user, --json).
int RunStatus(std::FILE* out, const DnsdOptions& options);

}  // namespace lumafort
