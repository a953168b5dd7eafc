// The whole of lumafort-dnsd behind its entry.
#include "platform/linux/daemon/dnsd_program.h"

#include <unistd.h>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/dnsd_commands.h"
#include "app/dnsd_options.h"
#include "build_config.h"
#include "platform/linux/curl_transport.h"
#include "platform/linux/daemon/core_dumps.h"
#include "platform/linux/daemon/dnsd_service.h"
#include "platform/linux/daemon/dnsd_state.h"
#include "platform/linux/daemon/dnsd_usage.h"
#include "platform/linux/daemon/environment_settings.h"
#include "platform/linux/daemon/password_input.h"
#include "platform/linux/file_registry.h"
#include "platform/linux/linux_interface_table.h"
#include "platform/linux/posix_local_clock.h"

namespace lumafort {

namespace {

int RunMode(const DnsdOptions& options, DnsdEnvironment& environment) {
    switch (options.mode) {
        case DnsdMode::Service:
            return RunService(environment);
        case DnsdMode::Once:
            return RunOnceRecorded(environment);
        case DnsdMode::Show:
            return RunShow(environment);
        case DnsdMode::Configure: {
            std::string password;
            std::string problem;
            // Only a whole record has a password to read.
            if (options.recordGiven && !ReadPasswordLine(STDIN_FILENO, password, problem)) {
                std::fprintf(stderr, "lumafort-dnsd: %s\n", problem.c_str());
                return kExitFailure;
            }
            const int exitCode = RunConfigure(environment, options, password);
            WipeText(password);
            return exitCode;
        }
        case DnsdMode::Help:
        case DnsdMode::Version:
        case DnsdMode::Status:
            break;
    }
    return kExitUsage;
}

// As GNU tools do: output that could not be written is a failure, told on standard error.
int CheckStandardOutput(int exitCode) {
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return exitCode;
    }
    const int error = errno;
    std::fprintf(stderr, "lumafort-dnsd: write error on standard output%s%s\n",
                 error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    return exitCode == kExitSuccess ? kExitFailure : exitCode;
}

}  // namespace

int RunDnsdProgram(int argc, char** argv, const UpdateServerAddress& server,
                   const std::string& sysClassNet) {
    // Before anything reads the password: the stored one, or one given to --configure.
    if (std::string problem; !RefuseCoreDumps(problem)) {
        std::fprintf(stderr, "lumafort-dnsd: %s\n", problem.c_str());
    }
    // Time stamps follow the user's regional formats; everything else stays in the C locale.
    std::setlocale(LC_TIME, "");
    // A reader of standard output that went away must not end the service.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Given first, before the service's or --once's own arguments (a container's entry point).
    const bool settingsFromEnvironment =
        !arguments.empty() && arguments.front() == kSettingsFromEnvironmentOption;
    if (settingsFromEnvironment) {
        arguments.erase(arguments.begin());
    }
    DnsdOptions options;
    std::string problem;
    if (!ParseDnsdOptions(arguments, options, problem)) {
        std::fprintf(stderr, "lumafort-dnsd: %s\nTry lumafort-dnsd --help.\n", problem.c_str());
        return kExitUsage;
    }
    if (settingsFromEnvironment && options.mode != DnsdMode::Service &&
        options.mode != DnsdMode::Once) {
        std::fprintf(stderr, "lumafort-dnsd: %s goes with the service or --once alone\n",
                     kSettingsFromEnvironmentOption);
        return kExitUsage;
    }
    if (options.mode == DnsdMode::Help) {
        std::fputs(DnsdUsageText().c_str(), stdout);
        return CheckStandardOutput(kExitSuccess);
    }
    if (options.mode == DnsdMode::Version) {
        std::printf("lumafort-dnsd %s\n", kProgramVersion);
        return CheckStandardOutput(kExitSuccess);
    }
    // Reads a file and nothing else: no settings, no network.
    if (options.mode == DnsdMode::Status) {
        return CheckStandardOutput(RunStatus(stdout, options));
    }
    CurlTransportOptions transportOptions;
    transportOptions.abandon = [] { return AbandonWorkForStop(stderr); };
    CurlTransport transport(server.host, server.port, server.alternativePort, transportOptions);
    PosixLocalClock clock;
    FileRegistry registry(FileRegistry::DefaultPath());
    registry.SetSyncWarning([](const std::string& text) {
        std::fprintf(stderr, "lumafort-dnsd: warning: %s\n", text.c_str());
    });
    LinuxInterfaceTable interfaceTable(sysClassNet);
    DnsdEnvironment environment{transport, clock, registry, interfaceTable, stdout, stderr};
    if (settingsFromEnvironment) {
        if (const int status = StoreSettingsFromEnvironment(environment); status != kExitSuccess) {
            return status;
        }
    }
    const int exitCode = RunMode(options, environment);
    // The service's output is a log: a reader gone away is no reason to fail after the fact.
    return options.mode == DnsdMode::Service ? exitCode : CheckStandardOutput(exitCode);
}

}  // namespace lumafort
