// Entry of lumafort-dnsd-test, the copy of lumafort-dnsd that the end-to-end tests run: the same
// program for an update server on 127.0.0.1 whose two ports each test picks free at run time and
// passes in LUMAFORT_TEST_UPDATE_PORT and LUMAFORT_TEST_ALT_PORT (and a test in its own network
// namespace another host name in LUMAFORT_TEST_UPDATE_HOST). The real program's server is fixed by
// its build; only this test copy reads the ports from the environment, and, from
// LUMAFORT_TEST_SYS_CLASS_NET, a stand-in for /sys/class/net that decides which links count as
// hardware.
#include <cstdlib>
#include <string>

#include "platform/linux/daemon/dnsd_program.h"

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
    const char* sysClassNet = std::getenv("LUMAFORT_TEST_SYS_CLASS_NET");
    const char* host = std::getenv("LUMAFORT_TEST_UPDATE_HOST");
    return lumafort::RunDnsdProgram(
        argc, argv,
        {host != nullptr ? host : "127.0.0.1", PortFrom("LUMAFORT_TEST_UPDATE_PORT"),
         PortFrom("LUMAFORT_TEST_ALT_PORT")},
        sysClassNet != nullptr ? sysClassNet : lumafort::kSysClassNet);
}
