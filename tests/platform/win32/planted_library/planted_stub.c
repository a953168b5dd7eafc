/* A stand-in for a system library, planted beside a program: when anything loads it, it writes
   its own file name to the file named by LUMAFORT_PLANTED_MARKER. Its exports are the functions
   the program takes from the library it stands in for (see planted_library_scenarios.py), all of
   them this one function. */
#include <windows.h>

#include <stdio.h>

__declspec(dllexport) int PlantedStub(void) {
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH) {
        return TRUE;
    }
    char marker[MAX_PATH];
    char name[MAX_PATH];
    if (GetEnvironmentVariableA("LUMAFORT_PLANTED_MARKER", marker, sizeof marker) == 0 ||
        GetModuleFileNameA(instance, name, sizeof name) == 0) {
        return TRUE;
    }
    FILE* out = fopen(marker, "a");
    if (out != NULL) {
        fprintf(out, "%s\n", name);
        fclose(out);
    }
    return TRUE;
}
