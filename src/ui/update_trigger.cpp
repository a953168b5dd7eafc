// The debounce, spacing and back-off rules of event-driven updates.
#include "ui/update_trigger.h"

#include <algorithm>

namespace lumafort {

namespace {
// WinInet's numbers, which every transport reports.
constexpr ExchangeResult kErrorNameNotResolved = 12007;
constexpr ExchangeResult kErrorCannotConnect = 12029;
}  // namespace

void UpdateTrigger::Note(UpdateCause cause, std::int64_t nowMs) {
    // Without the right password an update only repeats the refusal, and a server may lock an
    // account that is refused too often: the interval alone tries again.
    if (declined_) {
        return;
    }
    if (!pending_) {
        pending_ = true;
        cause_ = cause;
    }
    lastEventMs_ = nowMs;
}

std::int64_t UpdateTrigger::DueMs() const {
    const std::int64_t quietEnd = lastEventMs_ + kUpdateSoonQuietMs;
    if (!triggeredBefore_ || retryOnNextEvent_) {
        return quietEnd;
    }
    return std::max(quietEnd, lastTriggeredStartMs_ + kUpdateSoonSpacingMs);
}

void UpdateTrigger::CycleStarted(bool triggered, std::int64_t nowMs) {
    pending_ = false;
    if (triggered) {
        triggeredBefore_ = true;
        lastTriggeredStartMs_ = nowMs;
        retryOnNextEvent_ = false;
    }
}

void UpdateTrigger::CycleFinished(bool triggered, const UpdateOutcome& outcome) {
    if (outcome.kind == UpdateOutcome::Kind::Acknowledged) {
        declined_ = false;
    } else if (outcome.result == ResultAuthDeclined) {
        declined_ = true;
        pending_ = false;
    }
    if (triggered && IsNetworkAbsent(outcome)) {
        retryOnNextEvent_ = true;
    }
}

bool IsNetworkAbsent(const UpdateOutcome& outcome) {
    // A time-out is not among them: the request may have reached a slow server, which an
    // immediate retry would only load further.
    switch (outcome.result) {
        case kErrorNameNotResolved:
        case kErrorCannotConnect:
            return true;
        default:
            return false;
    }
}

}  // namespace lumafort
