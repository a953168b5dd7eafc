// Entry of lumafort-dnsd, the headless Linux client, for the update server fixed by the build.
#include "build_config.h"
#include "platform/linux/daemon/dnsd_program.h"

int main(int argc, char** argv) {
    return lumafort::RunDnsdProgram(
        argc, argv,
        {lumafort::kUpdateServerHost, lumafort::kUpdateServerPort, lumafort::kAlternativePort});
}
