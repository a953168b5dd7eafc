// Entry of lumafort-dns.exe, the Windows program, for the update server fixed by the build.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "build_config.h"
#include "platform/win32/settings_key_preparation.h"
#include "platform/win32/win32_startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Libraries loaded from here on come from the system folder only, never from the program's
    // own folder (a Downloads folder may hold a planted library of a system name). This must come
    // before the first call into a delay-loaded library (see CMakeLists.txt).
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The installer's elevated step runs in place of the program, without a window.
    if (__argc >= 2 && std::strcmp(__argv[1], lumafort::kPrepareSettingsKeySwitch) == 0) {
        return lumafort::RunPrepareSettingsKey({__argv + 2, __argv + __argc});
    }
    return lumafort::RunLumafortDns(
        instance,
        {lumafort::kUpdateServerHost, lumafort::kUpdateServerPort, lumafort::kAlternativePort});
}
