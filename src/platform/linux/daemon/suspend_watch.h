// Tells a resume from suspend from a clock set: while the machine sleeps CLOCK_BOOTTIME goes on
// counting and CLOCK_MONOTONIC does not, so the gap between them grows by the time slept; a set
// of the wall clock moves neither.
#pragma once

#include <cstdint>

namespace lumafort {

// Shorter gaps are the clocks' own jitter, not a sleep.
inline constexpr std::int64_t kMinSuspendNs = 1'000'000'000;

class SuspendWatch {
  public:
    SuspendWatch();
    // True when the machine slept since the last call (or since the watch was made).
    bool Resumed();

  private:
    std::int64_t gapNs_;
};

// The suspend time counted so far: CLOCK_BOOTTIME minus CLOCK_MONOTONIC, in nanoseconds.
std::int64_t SuspendedNs();

}  // namespace lumafort
