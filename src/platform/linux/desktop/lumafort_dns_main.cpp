// Entry of lumafort-dns, the Linux desktop client, for the update server fixed by the build.
#include "build_config.h"
#include "platform/linux/desktop/desktop_program.h"

int main(int argc, char** argv) {
    return lumafort::RunDesktopProgram(
        argc, argv,
        {lumafort::kUpdateServerHost, lumafort::kUpdateServerPort, lumafort::kAlternativePort});
}
