// When an update asked for by an event (the network changed, the machine woke up) may start: after
// the events have been quiet for a moment, at most once a minute, and never again early after the
// server declined the password. Times are milliseconds of a clock that keeps counting through a
// suspend and never jumps with the wall clock.
#pragma once

#include <cstdint>

#include "protocol/update_cycle.h"

namespace lumafort {

enum class UpdateCause { NetworkChange, Resume };

// A reconnect brings a burst of address and route events: the update waits until they settle.
inline constexpr std::int64_t kUpdateSoonQuietMs = 2'000;
// Event-driven updates start at most this often; events inside it fold into one at its end.
inline constexpr std::int64_t kUpdateSoonSpacingMs = 60'000;

class UpdateTrigger {
  public:
    // An event came. The first cause since the last update is the one reported.
    void Note(UpdateCause cause, std::int64_t nowMs);
    bool Pending() const { return pending_; }
    UpdateCause Cause() const { return cause_; }
    // When the pending update may start.
    std::int64_t DueMs() const;

    // Any update covers what happened before it started; `triggered` when this trigger started it.
    void CycleStarted(bool triggered, std::int64_t nowMs);
    void CycleFinished(bool triggered, const UpdateOutcome& outcome);
    // A new password may have been stored: a declined one no longer holds events back.
    void SettingsChanged() { declined_ = false; }
    void Cancel() { pending_ = false; }

  private:
    bool pending_ = false;
    UpdateCause cause_ = UpdateCause::NetworkChange;
    std::int64_t lastEventMs_ = 0;
    bool triggeredBefore_ = false;
    std::int64_t lastTriggeredStartMs_ = 0;
    // The last triggered update found no network: the next event may try at once.
    bool retryOnNextEvent_ = false;
    bool declined_ = false;
};

// True for the failures that mean the network is not there (yet): the name of the server did not
// resolve, or no connection could be made. Nothing was sent then, so the next event may try at
// once.
bool IsNetworkAbsent(const UpdateOutcome& outcome);

}  // namespace lumafort
