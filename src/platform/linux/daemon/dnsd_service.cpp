// The service mode of lumafort-dnsd: the hidden window's timers and the signals that stand for
// its commands, each run behind the event boundary.
#include "platform/linux/daemon/dnsd_service.h"

#include <signal.h>

#include "platform/linux/daemon/console_form.h"
#include "platform/linux/daemon/dnsd_options.h"
#include "platform/linux/daemon/event_loop.h"
#include "platform/linux/daemon/systemd_notifier.h"

namespace lumafort {

namespace {

void RunTimer(TMainAppForm& form, WindowTimer timer) {
    switch (timer) {
        case WindowTimer::Splash:
            return form.Timer_SplashTimer();
        case WindowTimer::InitialUpdate:
            return form.Timer_InitialUpdateTimer();
        case WindowTimer::UpdateTime:
            return form.Timer_UpdateTimeTimer();
        case WindowTimer::UpdateSoon:
            return form.Timer_UpdateSoonTimer();
    }
}

// SIGUSR1 is the refresh command, and SIGHUP reloads the stored settings (so settings stored by
// --configure take effect without a restart).
void RunCommandSignal(TMainAppForm& form, int signalNumber) {
    switch (signalNumber) {
        case SIGUSR1:
            return form.Action_Refresh();
        case SIGHUP:
            return form.Action_LoadSettings();
        default:
            return;
    }
}

bool IsStopSignal(int signalNumber) {
    return signalNumber == SIGTERM || signalNumber == SIGINT;
}

}  // namespace

StartupPlatform::MarkerState DaemonStartup::CreateInstanceMarker(const char* name) {
    std::string problem;
    const std::filesystem::path folder = RuntimeFolder(problem);
    if (!folder.empty()) {
        switch (lock_.Acquire(folder, name)) {
            case InstanceLock::State::Created:
                return MarkerState::Created;
            case InstanceLock::State::AlreadyHeld:
                return MarkerState::AlreadyExists;
            case InstanceLock::State::Failed:
                problem = lock_.Problem();
                break;
        }
    }
    std::fprintf(environment_.err, "lumafort-dnsd: cannot take the single-instance lock: %s\n",
                 problem.c_str());
    exitCode_ = kExitFailure;
    return MarkerState::Failed;
}

void DaemonStartup::CloseInstanceMarker() {
    lock_.Release();
}

void DaemonStartup::BringWindowForward(const char* title) {
    std::fprintf(environment_.err,
                 "lumafort-dnsd: %s is already running for this user (%s is locked)\n", title,
                 lock_.Path().c_str());
    exitCode_ = kExitAlreadyRunning;
}

void DaemonStartup::CreateWindowsAndRunMessageLoop() {
    EventLoop loop;
    ConsoleForm console(environment_, &loop);
    TMainAppForm& form = console.Form();
    SystemdNotifier notifier;
    form.SetStatusSink(notifier);
    console.CreateHidden();
    bool stopped = false;
    EventLoop::Handlers handlers;
    handlers.timer = [&](WindowTimer timer) { console.Run([&] { RunTimer(form, timer); }); };
    // A stop is not the window's Exit command: that one may ask about unaccepted edits (left by a
    // load that failed part-way), and a service manager waits for no answer. Nothing is saved on
    // either way out, so the loop simply ends.
    handlers.signal = [&](int signalNumber) {
        if (IsStopSignal(signalNumber)) {
            stopped = true;
            loop.Stop();
            return;
        }
        console.Run([&] { RunCommandSignal(form, signalNumber); });
    };
    notifier.Ready();
    loop.Run(handlers);
    notifier.Stopping();
    // Anything but a stop signal ending the loop (no adapter) is a failure.
    if (!stopped) {
        exitCode_ = kExitFailure;
    }
}

void DaemonStartup::ShowErrorBox(const std::string& text, const char* caption) {
    const std::string line = PrintableText(std::string(caption) + ": " + text, true);
    std::fprintf(environment_.err, "%s\n", line.c_str());
    exitCode_ = kExitFailure;
}

bool AbandonWorkForStop(std::FILE* err) {
    if (!StopSignalPending()) {
        return false;
    }
    std::fputs("lumafort-dnsd: stopping; the update in progress is abandoned\n", err);
    std::fflush(err);
    return true;
}

int RunService(DnsdEnvironment& environment) {
    DaemonStartup startup(environment);
    RunProgram(startup);
    return startup.ExitCode();
}

}  // namespace lumafort
