// Entry of lumafort-dnsd-test.exe, the copy of lumafort-dnsd.exe that the service scenarios run:
// the same program for an update server on 127.0.0.1 whose two ports come first on its command
// line ("--ports PORT,ALT"), since the service control manager starts a service with the command
// line it was registered with, not with the environment of whoever starts it. The real program's
// server is fixed by its build.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/service/dnsd_program.h"

namespace {

constexpr const char* kPortsOption = "--ports";
constexpr unsigned long kMaxPort = 65535;

bool ParsePort(const std::string& text, unsigned& port) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    port = static_cast<unsigned>(value);
    return !text.empty() && *end == '\0' && value <= kMaxPort;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    unsigned port = 0;
    unsigned altPort = 0;
    const std::size_t comma = arguments.size() >= 2 ? arguments[1].find(',') : std::string::npos;
    if (arguments.size() < 2 || arguments[0] != kPortsOption || comma == std::string::npos ||
        !ParsePort(arguments[1].substr(0, comma), port) ||
        !ParsePort(arguments[1].substr(comma + 1), altPort)) {
        std::fprintf(stderr,
                     "usage: lumafort-dnsd-test --ports PORT,ALT [lumafort-dnsd options]\n");
        return 64;
    }
    arguments.erase(arguments.begin(), arguments.begin() + 2);
    return lumafort::RunDnsdProgram(arguments, {"127.0.0.1", port, altPort});
}
