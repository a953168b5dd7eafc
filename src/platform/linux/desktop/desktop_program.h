// The whole of lumafort-dns behind its entry, for the update server given.
#pragma once

#include "protocol/http_transport.h"

namespace lumafort {

int RunDesktopProgram(int argc, char** argv, const UpdateServerAddress& server);

}  // namespace lumafort
