// How often the window's countdown ticks. Shown, it ticks every second, as the user reads it;
// hidden, nobody reads it, so it wakes only when the update is due, and at least once a minute,
// so that time the machine spent asleep (which a body's timers may not count) holds an overdue
// update back by no more than that.
#pragma once

#include <cstdint>
#include <optional>

namespace lumafort {

inline constexpr std::int64_t kShownCountdownTickMs = 1'000;
inline constexpr std::int64_t kHiddenCountdownTickMaxMs = 60'000;

// The delay until the countdown's next tick. `toGoMs` is the model's MillisecondsToNextUpdate:
// empty before the start-up update, which the countdown then waits for at the shown pace.
std::int64_t NextCountdownTickMs(bool windowShown, std::optional<std::int64_t> toGoMs);

}  // namespace lumafort
