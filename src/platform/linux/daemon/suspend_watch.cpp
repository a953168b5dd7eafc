// Resume detection from the two kernel clocks.
#include "platform/linux/daemon/suspend_watch.h"

#include <ctime>

namespace lumafort {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

std::int64_t NsOf(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

}  // namespace

std::int64_t SuspendedNs() {
    return NsOf(CLOCK_BOOTTIME) - NsOf(CLOCK_MONOTONIC);
}

SuspendWatch::SuspendWatch() : gapNs_(SuspendedNs()) {}

bool SuspendWatch::Resumed() {
    const std::int64_t gap = SuspendedNs();
    const bool slept = gap - gapNs_ >= kMinSuspendNs;
    gapNs_ = gap;
    return slept;
}

}  // namespace lumafort
