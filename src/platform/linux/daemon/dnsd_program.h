// The whole of lumafort-dnsd behind its entry: reads the command line, builds the platform
// services for the given update server and runs the mode asked for.
#pragma once

#include <string>

#include "platform/linux/linux_interface_table.h"
#include "protocol/http_transport.h"

namespace lumafort {

// The program's own entry passes the update server fixed by the build; the network links are
// described under `sysClassNet` (a test points it elsewhere). Returns the exit code.
int RunDnsdProgram(int argc, char** argv, const UpdateServerAddress& server,
                   const std::string& sysClassNet = kSysClassNet);

}  // namespace lumafort
