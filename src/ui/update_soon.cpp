// Updates asked for by events: the network changed or the machine woke up. The trigger decides
// when; the update itself is the ordinary cycle, as a refresh runs it.
#include <cstdio>

#include "protocol/file_time.h"
#include "ui/main_app_form.h"

namespace lumafort {

namespace {

constexpr const char* kNetworkChangeText = "Network change detected; updating.";
constexpr const char* kResumeText = "Resumed from sleep; updating.";
constexpr const char* kNetworkWatchFailedFormat =
    "Cannot watch for network changes (error %lu); updates come on the interval only.";

const char* CauseText(UpdateCause cause) {
    switch (cause) {
        case UpdateCause::NetworkChange:
            return kNetworkChangeText;
        case UpdateCause::Resume:
            return kResumeText;
    }
    return kNetworkChangeText;
}

}  // namespace

void TMainAppForm::RequestUpdateSoon(UpdateCause cause) {
    if (!updateOnNetworkChange_ || !settingsStored_ || !startupUpdateDone_) {
        return;
    }
    updateTrigger_.Note(cause, clock_.ElapsedMilliseconds());
    ArmUpdateSoonTimer();
}

void TMainAppForm::Timer_UpdateSoonTimer() {
    view_.SetTimerEnabled(WindowTimer::UpdateSoon, false);
    // The running cycle arms the timer again when it ends.
    if (cycleRunning_ || !updateTrigger_.Pending()) {
        return;
    }
    if (!updateOnNetworkChange_ || !settingsStored_) {
        updateTrigger_.Cancel();
        return;
    }
    // A later event moved the start on while this tick waited.
    if (clock_.ElapsedMilliseconds() < updateTrigger_.DueMs()) {
        ArmUpdateSoonTimer();
        return;
    }
    AddStatusMessage(CauseText(updateTrigger_.Cause()));
    RunUpdateCycleNow(true);
}

void TMainAppForm::ArmUpdateSoonTimer() {
    if (!updateTrigger_.Pending()) {
        view_.SetTimerEnabled(WindowTimer::UpdateSoon, false);
        return;
    }
    const std::int64_t delayMs = updateTrigger_.DueMs() - clock_.ElapsedMilliseconds();
    view_.StartTimer(WindowTimer::UpdateSoon, delayMs > 0 ? delayMs : 0);
}

void TMainAppForm::NetworkWatchFailed(std::uint32_t error) {
    char text[96];
    std::snprintf(text, sizeof text, kNetworkWatchFailedFormat, static_cast<unsigned long>(error));
    networkWatchFailure_ = text;
    if (startupUpdateDone_) {
        ShowNetworkWatchFailure();
    }
}

void TMainAppForm::ShowNetworkWatchFailure() {
    if (!networkWatchFailure_.empty()) {
        AddStatusMessage(networkWatchFailure_);
        networkWatchFailure_.clear();
    }
}

std::optional<std::int64_t> TMainAppForm::MillisecondsToNextUpdate() {
    if (!startupUpdateDone_) {
        return std::nullopt;
    }
    return TimeToNextUpdate() / kFileTimeUnitsPerMillisecond;
}

}  // namespace lumafort
