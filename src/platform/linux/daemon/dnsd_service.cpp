// The service mode of lumafort-dnsd: the hidden window's timers and the signals that stand for
// its commands, each run behind the event boundary. Between events it sleeps: until the interval's
// update is due on the wall clock, a change of the machine's addresses or routes, or a signal.
#include "platform/linux/daemon/dnsd_service.h"

#include <malloc.h>
#include <signal.h>

#include <algorithm>

#include "app/console_form.h"
#include "app/dnsd_options.h"
#include "app/last_warning_record.h"
#include "platform/linux/daemon/dnsd_state.h"
#include "platform/linux/daemon/event_loop.h"
#include "platform/linux/daemon/suspend_watch.h"
#include "platform/linux/daemon/systemd_notifier.h"
#include "platform/linux/network_watch.h"

namespace lumafort {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
// The longest sleep: the schedule is kept in local time, and a change of it that sets no clock (a
// time zone or daylight-saving change) is seen at the latest after this.
constexpr std::int64_t kMaxSleepMs = 60 * 60 * 1000;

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

// The wall-clock time at which the interval's next update is due; none before the start-up
// update.
std::optional<std::int64_t> DueRealtimeNs(TMainAppForm& form) {
    const std::optional<std::int64_t> toGoMs = form.MillisecondsToNextUpdate();
    if (!toGoMs) {
        return std::nullopt;
    }
    return RealtimeNowNs() + std::clamp<std::int64_t>(*toGoMs, 0, kMaxSleepMs) * kNsPerMs;
}

}  // namespace

StartupPlatform::MarkerState DaemonStartup::CreateInstanceMarker(const char* name) {
    std::string problem;
    const std::string folder = RuntimeFolder(problem);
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
    LastWarningRecord lastWarning(notifier, environment_.registry, form);
    form.SetStatusSink(lastWarning);
    StateKeeping keeping(RecordWriter::Service, "lumafort-dnsd", WriterStateFolder(),
                         TellStateLine);
    form.AddStateObserver(keeping.Recorder());
    console.View().SetCountdownTimerForwarded(false);
    console.CreateHidden();
    NetworkWatch network;
    if (network.Fd() >= 0) {
        loop.Watch(network.Fd());
    } else {
        std::fprintf(environment_.err,
                     "lumafort-dnsd: network changes are not watched (%s); updates come at the "
                     "interval\n",
                     network.Problem().c_str());
        std::fflush(environment_.err);
    }
    SuspendWatch suspend;
    bool stopped = false;
    EventLoop::Handlers handlers;
    handlers.timer = [&](WindowTimer timer) { console.Run([&] { form.RunTimer(timer); }); };
    handlers.wallClock = [&] { console.Run([&] { form.Timer_UpdateTimeTimer(); }); };
    handlers.readable = [&](int) {
        if (network.ReadChanges()) {
            console.Run([&] { form.RequestUpdateSoon(UpdateCause::NetworkChange); });
        }
    };
    // Before this wake-up's events: an update the resume made overdue then covers the resume.
    handlers.woke = [&] {
        if (suspend.Resumed()) {
            console.Run([&] { form.RequestUpdateSoon(UpdateCause::Resume); });
        }
    };
    // Before each sleep, the heap's free pages go back to the system: what an update allocated
    // for a while (libcurl's buffers, the resolver's) would otherwise stay resident until the next.
    handlers.settled = [&] {
        loop.SetWallClockAlarm(DueRealtimeNs(form));
        ::malloc_trim(0);
    };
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
