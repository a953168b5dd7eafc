// What the system tells the main window about the machine: its network changed, it woke up, or
// its clock was set. Each becomes a call on the model, which decides what to do.
#include "platform/win32/main_window.h"
#include "ui/countdown_pace.h"

namespace lumafort {

void MainWindow::WatchAddressChanges() {
    const DWORD error = addressWatch_.Start(PostMessageHandler(Handle(), kAddressChangedMessage));
    if (error != NO_ERROR && form_ != nullptr) {
        form_->NetworkWatchFailed(error);
    }
}

std::optional<LRESULT> MainWindow::OnSystemEvent(UINT message, WPARAM wParam) {
    switch (message) {
        case kAddressChangedMessage:
            if (form_ != nullptr) {
                form_->RequestUpdateSoon(UpdateCause::NetworkChange);
            }
            return 0;
        case WM_POWERBROADCAST:
            // Sent on every resume, with or without a user at the machine.
            if (wParam == PBT_APMRESUMEAUTOMATIC && form_ != nullptr) {
                form_->RequestUpdateSoon(UpdateCause::Resume);
                // A hidden window's next tick was planned before the sleep.
                PaceCountdown();
            }
            return TRUE;
        case WM_TIMECHANGE:
            // The update may be due now, or later than the countdown said.
            if (form_ != nullptr) {
                form_->Timer_UpdateTimeTimer();
                PaceCountdown();
            }
            return 0;
        case WM_DESTROY:
            // Whatever destroys the window, no report may be posted to it afterwards.
            addressWatch_.Stop();
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

void MainWindow::PaceCountdown() {
    if (form_ == nullptr || !countdownOn_) {
        return;
    }
    const bool shown = ::IsWindowVisible(Handle()) != FALSE;
    // The label a window shown again brings back is as old as the last hidden tick: put it right
    // at once.
    if (shown && countdownTickMs_ > kShownCountdownTickMs) {
        countdownTickMs_ = 0;
        StartTimer(WindowTimer::UpdateTime, 0);
        return;
    }
    const std::int64_t tickMs = NextCountdownTickMs(shown, form_->MillisecondsToNextUpdate());
    // Set again only when the pace changes: a timer set anew starts its period again.
    if (tickMs != countdownTickMs_) {
        countdownTickMs_ = tickMs;
        StartTimer(WindowTimer::UpdateTime, tickMs);
    }
}

}  // namespace lumafort
