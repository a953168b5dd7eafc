// Entry of lumafort-dnsd.exe, the Windows service, for the update server fixed by the build.
#include "build_config.h"
#include "platform/win32/service/dnsd_program.h"

int main(int argc, char** argv) {
    return lumafort::RunDnsdProgram(
        std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
        {lumafort::kUpdateServerHost, lumafort::kUpdateServerPort, lumafort::kAlternativePort});
}
