// Entry of lumafort-dns-test, the copy of lumafort-dns that the tests start as a process: the
// same program for an update server on 127.0.0.1 at the ports given in LUMAFORT_TEST_UPDATE_PORT
// and LUMAFORT_TEST_ALT_PORT. The real program's server is fixed by its build.
#include <cstdlib>
#include <string>

#include "platform/linux/desktop/desktop_program.h"

namespace {

constexpr unsigned kMaxPort = 65535;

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

int main(int argc, char** argv) {
    return lumafort::RunDesktopProgram(
        argc, argv,
        {"127.0.0.1", PortFrom("LUMAFORT_TEST_UPDATE_PORT"), PortFrom("LUMAFORT_TEST_ALT_PORT")});
}
