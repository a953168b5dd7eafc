// Local calendar time to and from file-time units: 100-nanosecond units since 1601-01-01 00:00
// of the same calendar, with no time-zone conversion and millisecond resolution.
#pragma once

#include <cstdint>

#include "protocol/local_clock.h"

namespace lumafort {

inline constexpr std::int64_t kFileTimeUnitsPerMillisecond = 10'000;
inline constexpr std::int64_t kFileTimeUnitsPerSecond = 10'000'000;

// Throws std::out_of_range when the fields are not a valid date and time of the years 1601 to
// 30827, the range the platform's own conversion accepts.
std::int64_t LocalTimeToFileTime(const LocalTime& time);

// Drops the part below one millisecond. Throws std::out_of_range for a negative value.
LocalTime FileTimeToLocalTime(std::int64_t fileTime);

}  // namespace lumafort
