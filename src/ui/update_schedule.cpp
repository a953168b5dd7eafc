// When updates run: the start-up update, the one-second countdown, the refresh command and the
// interval arrows.
#include <cstdio>
#include <limits>

#include "protocol/file_time.h"
#include "ui/main_app_form.h"

namespace lumafort {

namespace {

constexpr const char* kStartedSuffix = " has been started.";
constexpr const char* kInitialSettingsPrompt =
    "Please set initial settings, and click accept to save.";
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

// Whole seconds to go, truncated toward zero and kept within 32 bits.
std::int32_t WholeSecondsToGo(std::int64_t timeToGo) {
    const std::int64_t seconds = timeToGo / kFileTimeUnitsPerSecond;
    if (seconds > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (seconds < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(seconds);
}

std::string CountdownText(std::int32_t seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%d:%02d:%02d to go", seconds / kSecondsPerHour,
                  (seconds % kSecondsPerHour) / kSecondsPerMinute, seconds % kSecondsPerMinute);
    return text;
}

// Marks a cycle as running for as long as it lives, however the cycle ends.
class RunningCycle {
  public:
    explicit RunningCycle(bool& running) : running_(running) { running_ = true; }
    ~RunningCycle() { running_ = false; }
    RunningCycle(const RunningCycle&) = delete;
    RunningCycle& operator=(const RunningCycle&) = delete;

  private:
    bool& running_;
};

}  // namespace

void TMainAppForm::Timer_InitialUpdateTimer() {
    // Its tick can come in a nested loop inside a cycle (a menu opened from the tray meanwhile):
    // it stays on and runs at a later tick.
    if (cycleRunning_) {
        return;
    }
    view_.SetTimerEnabled(WindowTimer::InitialUpdate, false);
    AddStatusMessage(std::string(kApplicationTitle) + kStartedSuffix);
    ShowNetworkWatchFailure();
    try {
        Action_LoadSettings();
    } catch (...) {
        // The countdown still runs after a failed start-up load: the next attempt comes one
        // interval after this one, with the settings in force (at a first start none, and
        // nothing is sent).
        lastUpdateStamp_ = CurrentStamp();
        startupUpdateDone_ = true;
        throw;
    }
    ShowAltPortResting();
    startupUpdateDone_ = true;
    if (settingsLoaded_) {
        RunUpdateCycleNow();
        return;
    }
    SkipUpdate(kInitialSettingsPrompt, false);
}

void TMainAppForm::Timer_UpdateTimeTimer() {
    // Nothing is due before the start-up update has run.
    if (!startupUpdateDone_) {
        return;
    }
    const std::int32_t seconds = WholeSecondsToGo(TimeToNextUpdate());
    // An update that became overdue between two ticks (a suspend, a held-up loop, the clock set
    // forward, a shorter interval accepted) starts at this tick; the label never goes negative.
    SetLabelText(WindowLabel::TimeToUpdate, CountdownText(seconds > 0 ? seconds : 0));
    if (seconds <= 0) {
        RunUpdateCycleNow();
    }
}

void TMainAppForm::Action_IntervalUp() {
    editedUpdateInterval_ += UpdateIntervalStep;
    ShowUpdateInterval(editedUpdateInterval_);
}

void TMainAppForm::Action_IntervalDown() {
    if (editedUpdateInterval_ - UpdateIntervalStep <= 0) {
        return;
    }
    editedUpdateInterval_ -= UpdateIntervalStep;
    ShowUpdateInterval(editedUpdateInterval_);
}

void TMainAppForm::RunUpdateCycleNow(bool triggered) {
    // Every way into a cycle comes here: one that comes while a cycle runs is covered by it.
    if (cycleRunning_) {
        return;
    }
    const RunningCycle running(cycleRunning_);
    // The settings in force have no host name only when no load has put any in place (one that
    // failed at start-up): a request for no host is no update, so nothing is sent until
    // settings are loaded or accepted, as when none are stored.
    if (clientSettings_.Hostname.empty()) {
        SkipUpdate(kInitialSettingsPrompt, false);
        return;
    }
    if (!PasswordUsable()) {
        SkipUpdateWithoutPassword();
        return;
    }
    // Whatever the events were waiting for, this update covers it.
    updateTrigger_.CycleStarted(triggered, clock_.ElapsedMilliseconds());
    view_.SetTimerEnabled(WindowTimer::UpdateSoon, false);
    clientState_.CycleStarted();
    PublishState(StatusNotice::None, StateChange::CycleStarted);
    try {
        lastOutcome_ =
            RunUpdateCycle(clientSettings_, transport_, clock_, *this, lastUpdateStamp_, route_);
    } catch (...) {
        // The error box tells what happened; the tray must not say "Updating" for ever.
        clientState_.CycleAbandoned();
        PublishState();
        throw;
    }
    updateTrigger_.CycleFinished(triggered, *lastOutcome_);
    // The window shows every failure in its status box: no notification while it is open.
    const StatusNotice notice =
        clientState_.CycleFinished(*lastOutcome_, clock_.Now(), notifications_ && !windowShown_);
    PublishState(notice, StateChange::CycleFinished);
    // An event that came during the cycle, whose update-soon tick the cycle turned away.
    if (updateTrigger_.Pending()) {
        ArmUpdateSoonTimer();
    }
}

void TMainAppForm::SetStatusSink(StatusSink& sink) {
    statusSink_ = &sink;
    PublishState();
}

void TMainAppForm::PublishState(StatusNotice notice, StateChange change) {
    const StatusDisplay display = DisplayOf(clientState_, clock_.Formats());
    statusSink_->ShowStatus(display);
    if (notice != StatusNotice::None) {
        statusSink_->ShowNotification(notice, kApplicationTitle, display.line);
    }
    for (StateObserver* observer : stateObservers_) {
        observer->StateChanged(*this, change);
    }
}

void TMainAppForm::AddStateObserver(StateObserver& observer) {
    stateObservers_.push_back(&observer);
    observer.StateChanged(*this, StateChange::Other);
}

std::int64_t TMainAppForm::CurrentStamp() {
    return LocalTimeToFileTime(clock_.Now());
}

// Every body asks the schedule through here (the countdown's tick, a clock-set message, the
// services' sleep), so each meets a clock set back. The stamp is a wall-clock time: found later
// than the clock, it means the clock went back past the last attempt (an NTP correction, a wrong
// time put right), and counting from it would add the whole jump to the wait. The countdown
// starts again from now instead, so the next update comes at most one interval after the set.
std::int64_t TMainAppForm::TimeToNextUpdate() {
    const std::int64_t now = CurrentStamp();
    if (now < lastUpdateStamp_) {
        lastUpdateStamp_ = now;
    }
    return clientSettings_.UpdateInterval - (now - lastUpdateStamp_);
}

}  // namespace lumafort
