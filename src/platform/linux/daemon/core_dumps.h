// The service holds the password in memory: it must never end up in a core file, nor be read from
// the process by another one.
#pragma once

#include <string>

namespace lumafort {

// Makes this process write no core file (RLIMIT_CORE 0, soft and hard, so it cannot be raised
// again) and not dumpable (no core even through a core pipe, no ptrace or /proc/<pid>/mem access
// by processes of the same user). False with `problem` set when either could not be done.
bool RefuseCoreDumps(std::string& problem);

}  // namespace lumafort
