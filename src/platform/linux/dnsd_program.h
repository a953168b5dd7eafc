// The whole of lumafort-dnsd behind its entry: reads the command line, builds the platform
// services for the given update server and runs the mode asked for.
#pragma once

#include <string>

namespace lumafort {

// Where the update server is. The program's own entry passes the fixed values of the build.
struct UpdateServerAddress {
    std::string host;
    unsigned port = 0;
    unsigned alternativePort = 0;
};

// Returns the exit code.
int RunDnsdProgram(int argc, char** argv, const UpdateServerAddress& server);

}  // namespace lumafort
