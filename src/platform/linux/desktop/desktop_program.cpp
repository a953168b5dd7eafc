// lumafort-dns: the options that need no display, then the window program.
#include "platform/linux/desktop/desktop_program.h"

#include <QApplication>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "build_config.h"
#include "platform/linux/curl_transport.h"
#include "platform/linux/desktop/desktop_startup.h"
#include "platform/linux/file_registry.h"
#include "platform/linux/linux_interface_table.h"
#include "platform/linux/posix_local_clock.h"

namespace lumafort {

namespace {

constexpr const char* kUsageText =
    "Usage: lumafort-dns [/h]\n"
    "       lumafort-dns --version | --help\n"
    "The Lumafort Dynamic DNS Service client with its window and notification-area icon.\n"
    "  /h, -h     start hidden, with only the notification-area icon\n"
    "  --version  print the version and exit\n"
    "  --help     print this text and exit\n"
    "The settings live in $XDG_CONFIG_HOME/lumafort/dynamic-dns-service.reg (~/.config/...\n"
    "when unset). One client runs per user: lumafort-dns or the service lumafort-dnsd.\n";

bool HasArgument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == wanted) {
            return true;
        }
    }
    return false;
}

}  // namespace

int RunDesktopProgram(int argc, char** argv, const UpdateServerAddress& server) {
    // Answered before the toolkit starts, so they need no display.
    if (HasArgument(argc, argv, "--version")) {
        std::printf("lumafort-dns %s\n", kProgramVersion);
        return 0;
    }
    if (HasArgument(argc, argv, "--help")) {
        std::fputs(kUsageText, stdout);
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    QApplication application(argc, argv);
    // Qt takes every locale category from the environment; the registry file and the protocol
    // need the C locale, and only the time stamps follow the user's formats.
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_TIME, "");
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("lumafort-dns");
    QApplication::setApplicationVersion(kProgramVersion);

    CurlTransport transport(server.host, server.port, server.alternativePort);
    PosixLocalClock clock;
    FileRegistry registry(FileRegistry::DefaultPath());
    LinuxInterfaceTable interfaceTable;
    DesktopEnvironment environment{transport, clock, registry, interfaceTable};
    // The toolkit has taken its own options (-platform, -display, ...) out of argv.
    DesktopStartup startup(environment, std::vector<std::string>(argv + 1, argv + argc));
    return RunProgram(startup);
}

}  // namespace lumafort
