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
        // The countdown still runs after a failed start-up load: the next update comes one
        // interval after this attempt, with the settings in force.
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
    lastUpdateStamp_ = CurrentStamp();
    view_.SetLabelText(WindowLabel::LastUpdateTime, kNoUpdateSentText);
    AddStatusMessage(kInitialSettingsPrompt);
}

void TMainAppForm::Timer_UpdateTimeTimer() {
    // Nothing is due before the start-up update has run.
    if (!startupUpdateDone_) {
        return;
    }
    const std::int64_t timeToGo =
        clientSettings_.UpdateInterval - (CurrentStamp() - lastUpdateStamp_);
    const std::int32_t seconds = WholeSecondsToGo(timeToGo);
    // An update that became overdue between two ticks (a suspend, a held-up loop, the clock set
    // forward, a shorter interval accepted) starts at this tick; the label never goes negative.
    view_.SetLabelText(WindowLabel::TimeToUpdate, CountdownText(seconds > 0 ? seconds : 0));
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
    if (passwordUndecryptable_) {
        SkipUpdateWithoutPassword();
        return;
    }
    // Whatever the events were waiting for, this update covers it.
    updateTrigger_.CycleStarted(triggered, clock_.ElapsedMilliseconds());
    view_.SetTimerEnabled(WindowTimer::UpdateSoon, false);
    clientState_.CycleStarted();
    PublishState();
    try {
        lastOutcome_ = RunUpdateCycle(clientSettings_, transport_, clock_, *this, lastUpdateStamp_);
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
    PublishState(notice);
    // An event that came during the cycle, whose update-soon tick the cycle turned away.
    if (updateTrigger_.Pending()) {
        ArmUpdateSoonTimer();
    }
}

void TMainAppForm::SetStatusSink(StatusSink& sink) {
    statusSink_ = &sink;
    PublishState();
}

void TMainAppForm::PublishState(StatusNotice notice) {
    const StatusDisplay display = DisplayOf(clientState_, clock_.Formats());
    statusSink_->ShowStatus(display);
    if (notice != StatusNotice::None) {
        statusSink_->ShowNotification(notice, kApplicationTitle, display.line);
    }
}

std::int64_t TMainAppForm::CurrentStamp() {
    return LocalTimeToFileTime(clock_.Now());
}

}  // namespace lumafort
