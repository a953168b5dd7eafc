// Entry of lumafort-dns.exe, the Windows program, for the update server fixed by the build.
#include <windows.h>

#include "build_config.h"
#include "platform/win32/win32_startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return lumafort::RunLumafortDns(
        instance,
        {lumafort::kUpdateServerHost, lumafort::kUpdateServerPort, lumafort::kAlternativePort});
}
