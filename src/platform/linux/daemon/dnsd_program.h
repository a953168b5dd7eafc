// The whole of lumafort-dnsd behind its entry: reads the command line, builds the platform
// services for the given update server and runs the mode asked for.
#pragma once

#include "protocol/http_transport.h"

namespace lumafort {

// The program's own entry passes the update server fixed by the build. Returns the exit code.
int RunDnsdProgram(int argc, char** argv, const UpdateServerAddress& server);

}  // namespace lumafort
