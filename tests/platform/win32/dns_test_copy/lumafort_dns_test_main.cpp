// Entry of lumafort-dns-test.exe, the copy of lumafort-dns.exe that the windowed scenarios run:
// the same program for an update server on 127.0.0.1 whose two ports the scenarios pass in
// LUMAFORT_TEST_UPDATE_PORT and LUMAFORT_TEST_ALT_PORT. The real program's server is fixed by
// its build; only this test copy reads the ports from the environment.
#include <windows.h>

#include <cstdlib>

#include "platform/win32/win32_startup.h"

namespace {

constexpr unsigned long kMaxPort = 65535;

// The port in the variable; 0 (the HTTP default, which no test serves) when it is missing or not
// a port.
unsigned PortFrom(const char* variable) {
    const char* text = std::getenv(variable);
    if (text == nullptr) {
        return 0;
    }
    char* end = nullptr;
    const unsigned long port = std::strtoul(text, &end, 10);
    return *text != '\0' && *end == '\0' && port <= kMaxPort ? static_cast<unsigned>(port) : 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return lumafort::RunLumafortDns(instance, {"127.0.0.1", PortFrom("LUMAFORT_TEST_UPDATE_PORT"),
                                               PortFrom("LUMAFORT_TEST_ALT_PORT")});
}
