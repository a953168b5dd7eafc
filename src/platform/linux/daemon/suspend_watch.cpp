// Resume detection from the two kernel clocks.
#include "platform/linux/daemon/suspend_watch.h"

#include "platform/linux/daemon/event_loop.h"

namespace lumafort {

std::int64_t SuspendedNs() {
    return ClockNowNs(CLOCK_BOOTTIME) - ClockNowNs(CLOCK_MONOTONIC);
}

SuspendWatch::SuspendWatch() : gapNs_(SuspendedNs()) {}

// Compares the current gap with the one saved at the last call. For example, a gap that grew from
// 2e9 to 7e9 ns means 5 s asleep and returns true. Saving the gap on every call reports each sleep
// only once.
bool SuspendWatch::Resumed() {
    const std::int64_t gap = SuspendedNs();
    const bool slept = gap - gapNs_ >= kMinSuspendNs;
    gapNs_ = gap;
    return slept;
}

}  // namespace lumafort
