// The whole of lumafort-dnsd.exe: the command layer shared with the Linux service, and the two
// ways of running the service, under the service control manager or in a console.
#include "platform/win32/service/dnsd_program.h"

#include <windows.h>

#include <cstdio>

#include "app/dnsd_commands.h"
#include "app/dnsd_options.h"
#include "build_config.h"
#include "platform/win32/mib_interface_table.h"
#include "platform/win32/service/dnsd_state.h"
#include "platform/win32/service/password_line.h"
#include "platform/win32/service/service_body.h"
#include "platform/win32/service/service_control.h"
#include "platform/win32/service_marker.h"
#include "platform/win32/win32_local_clock.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/wininet_transport.h"
#include "settings/guarded_storage.h"

namespace lumafort {

namespace {

// Recognised only when it is the sole argument (see the check in RunDnsdProgram). When other
// arguments come with it, ParseDnsdOptions gets the whole command line and decides.
constexpr const char* kForegroundOption = "--foreground";
// Shared by --foreground and --once. Both print it to the error stream and end with
// kExitAlreadyRunning.
constexpr const char* kServiceRunsText =
    "lumafort-dnsd: the service runs on this machine and updates the host name already; stop it "
    "first (sc stop LumafortDns)";

// The console control handler gets no context argument, so it reaches the --foreground body
// through this pointer. The pointer is null outside RunForeground.
ServiceBody* g_foregroundBody = nullptr;

// Every console event asks for a stop. Returning TRUE marks the event as handled, so the default
// handler, which ends the process at once, does not run. A Ctrl+C that comes while no body is set
// is swallowed without effect.
BOOL WINAPI StopOnConsoleControl(DWORD) {
    if (ServiceBody* body = g_foregroundBody) {
        body->RequestStop();
    }
    return TRUE;
}

int RunForeground(DnsdEnvironment& environment, WinInetTransport& transport) {
    // The service's own mark may be missing (another program took the name first).
    if (ServiceRunsUnderManager()) {
        std::fprintf(environment.err, "%s\n", kServiceRunsText);
        return kExitAlreadyRunning;
    }
    // No sink is given, so the body writes its messages to the environment's streams, which here
    // are the console's.
    ServiceBody body(environment, transport, nullptr);
    // The pointer is set before the handler is installed and cleared only after the handler is
    // removed. A handler call that comes between the two therefore finds a body that is still
    // alive.
    g_foregroundBody = &body;
    ::SetConsoleCtrlHandler(StopOnConsoleControl, TRUE);
    // Nothing waits to hear that the body has started, so `started` does nothing.
    const int exitCode = body.Run([] {});
    ::SetConsoleCtrlHandler(StopOnConsoleControl, FALSE);
    g_foregroundBody = nullptr;
    return exitCode;
}

// Reads the password first, hands it to RunConfigure, and then wipes it. A problem reading it ends
// with kExitFailure before any settings are touched.
int RunConfigureFromInput(DnsdEnvironment& environment, const DnsdOptions& options) {
    std::string password;
    std::string problem;
    // Only a whole record has a password to read.
    if (options.recordGiven && !ReadPasswordLine(password, problem)) {
        std::fprintf(environment.err, "lumafort-dnsd: %s\n", problem.c_str());
        return kExitFailure;
    }
    const int exitCode = RunConfigure(environment, options, password);
    // The buffer is overwritten on every path after RunConfigure, whatever exit code that
    // returned. For a run without a record, it was never filled.
    WipeSecret(password.data(), password.size());
    return exitCode;
}

int RunMode(const DnsdOptions& options, bool foreground, DnsdEnvironment& environment,
            WinInetTransport& transport, EventSink* eventSink) {
    // --foreground wins over the parsed mode. With --foreground, ParseDnsdOptions never ran, so
    // `options` is still as constructed.
    if (foreground) {
        return RunForeground(environment, transport);
    }
    switch (options.mode) {
        case DnsdMode::Service:
            return RunServiceDispatcher(environment, transport, eventSink);
        // Before running, --once checks through AnotherClientRuns for a client already updating
        // the name. It refuses in the same way --foreground refuses under a running service.
        case DnsdMode::Once:
            if (AnotherClientRuns()) {
                std::fprintf(environment.err, "%s\n", kServiceRunsText);
                return kExitAlreadyRunning;
            }
            return RunOnceRecorded(environment);
        case DnsdMode::Show:
            return RunShow(environment);
        case DnsdMode::Configure:
            return RunConfigureFromInput(environment, options);
        // Help, Version and Status are answered in RunDnsdProgram before any platform service is
        // built. Reaching them here falls through to kExitUsage.
        case DnsdMode::Help:
        case DnsdMode::Version:
        case DnsdMode::Status:
            break;
    }
    return kExitUsage;
}

}  // namespace

int RunDnsdProgram(const std::vector<std::string>& arguments, const UpdateServerAddress& server,
                   EventSink* eventSink) {
    // Libraries loaded from here on come from the system folder only, never from the program's
    // own folder, where a planted library of a system name could wait. This must come before the
    // first call into a delay-loaded library (see src/platform/win32/CMakeLists.txt).
    ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The messages are written as UTF-8 (see PrintableText).
    ::SetConsoleOutputCP(CP_UTF8);
    // Example: arguments {"--foreground"} sets this flag. Arguments {"--foreground", "--once"} do
    // not set it and go to the parser instead.
    const bool foreground = arguments.size() == 1 && arguments[0] == kForegroundOption;
    DnsdOptions options;
    std::string problem;
    // A command line the parser refuses ends with kExitUsage, the 64 in the help text, before
    // anything else runs.
    if (!foreground && !ParseDnsdOptions(arguments, options, problem)) {
        std::fprintf(stderr, "lumafort-dnsd: %s\nTry lumafort-dnsd --help.\n", problem.c_str());
        return kExitUsage;
    }
    if (options.mode == DnsdMode::Help) {
        std::fputs(WindowsDnsdUsageText().c_str(), stdout);
        return kExitSuccess;
    }
    if (options.mode == DnsdMode::Version) {
        std::printf("lumafort-dnsd %s\n", kProgramVersion);
        return kExitSuccess;
    }
    // Reads a file and nothing else: no settings, no network.
    if (options.mode == DnsdMode::Status) {
        // Status gets only the output stream and the options. It is handled before the transport,
        // clock, registry and interface table are constructed.
        return RunStatus(stdout, options);
    }
    // Every remaining mode gets the full set of platform services, even a mode that uses only some
    // of them. The transport is passed twice, inside the environment and alone, because the
    // foreground body and the service dispatcher also need it directly.
    WinInetTransport transport(server.host, server.port, server.alternativePort);
    Win32LocalClock clock;
    Win32Registry registry;
    MibInterfaceTable interfaceTable;
    // The program's real standard streams become the environment's `out` and `err`, so every
    // message of the command layer goes to them.
    DnsdEnvironment environment{transport, clock, registry, interfaceTable, stdout, stderr};
    return RunMode(options, foreground, environment, transport, eventSink);
}

// One literal ending in a line feed. --help prints it unchanged with fputs.
std::string WindowsDnsdUsageText() {
    return "Usage: lumafort-dnsd [--once | --show | --foreground | --help | -h | --version]\n"
           "       lumafort-dnsd --configure --hostname NAME --password-stdin\n"
           "                     [--interval MINUTES] [--alt-port on|off]\n"
           "                     [--network-updates on|off]\n"
           "                     [--address-family auto|ipv4|ipv6] [--heartbeat-url URL]\n"
           "       lumafort-dnsd --configure [--network-updates on|off]\n"
           "                     [--address-family auto|ipv4|ipv6] [--heartbeat-url URL]\n"
           "       lumafort-dnsd --status [--user] [--json]\n"
           "\n"
           "Keeps one host name of the Lumafort dynamic DNS service pointed at this machine.\n"
           "\n"
           "  (no option)   the service's own start, for the service control manager (the\n"
           "                service LumafortDns): update about a second after start, then once\n"
           "                every interval, and soon after an address change or a wake-up.\n"
           "  --foreground  run the service in this console, until Ctrl+C.\n"
           "  --once        run one update with the stored settings and exit.\n"
           "  --configure   store the settings; the password is read as one line from\n"
           "                standard input. The interval is a multiple of 15 minutes.\n"
           "                --network-updates on (the default) updates a few seconds after\n"
           "                an address change or a wake-up; off leaves only the interval.\n"
           "                Given alone, it changes just that switch.\n"
           "                --address-family ipv4 or ipv6 sends the update over that\n"
           "                family only (auto: either); the server registers the address\n"
           "                the update comes from. --heartbeat-url URL: after each\n"
           "                acknowledged update GET the URL, after a second failure in a\n"
           "                row GET URL/fail (an empty URL removes it). Each alone changes\n"
           "                just its value. (--interface is stored for the Linux service:\n"
           "                WinInet cannot bind to an interface.)\n"
           "  --show        print the stored host name, interval, alternative-port flag,\n"
           "                network-updates switch, address family, heartbeat URL, and the\n"
           "                service's last warning about the registered address.\n"
           "  --status      say whether the client on this machine works, from the state\n"
           "                record of the service (else the user's; --user: the user's only),\n"
           "                as one line for monitoring; --json prints the record with it.\n"
           "\n"
           "The settings are the window program's, in HKEY_LOCAL_MACHINE (32-bit view);\n"
           "sc control LumafortDns paramchange makes the running service read them again.\n"
           "The service's messages go to the event log. The state record: the service's in\n"
           "%ProgramData%\\Lumafort\\Dynamic DNS Service\\state.json, the window program's\n"
           "and --once's in %LOCALAPPDATA%\\Lumafort\\Dynamic DNS Service\\state.json.\n"
           "\n"
           "Exit status: 0 success; 1 update or settings failed; 2 no settings stored;\n"
           "3 the service already runs; 4 the stored password cannot be used on this\n"
           "machine (damaged, or its network adapters changed: store it again with\n"
           "--configure);\n"
           "64 command line not understood.\n"
           "--status: 0 OK; 1 WARNING; 2 CRITICAL (failing twice in a row, no settings,\n"
           "password unusable, the client stopped or overdue); 3 UNKNOWN (no record).\n";
}

}  // namespace lumafort
