// A library as someone would plant it beside a program, under the name of one that the program
// imports: once loaded into any process, it leaves a marker file that the installer scenario
// looks for. It exports nothing; under wine a process that loaded it still starts.
#include <windows.h>

namespace {

constexpr const char* kMarkerPath = "C:\\planted-library-loaded";

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        const HANDLE marker =
            ::CreateFileA(kMarkerPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (marker != INVALID_HANDLE_VALUE) {
            ::CloseHandle(marker);
        }
    }
    return TRUE;
}
