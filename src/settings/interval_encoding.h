// The stored form of the update interval: a date-time number (days since 1899-12-30, the time
// of day as a fraction, IEEE 754 double stored least significant byte first). The interval is
// taken as a moment counted from 1601-01-01 00:00.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace lumafort {

using IntervalBytes = std::array<std::uint8_t, 8>;

IntervalBytes EncodeInterval(std::int64_t interval100ns);

// The interval of a stored date-time number, or nothing when the number is not finite or lies
// so far out that the interval would not fit in 64 bits.
std::optional<std::int64_t> DecodeInterval(const IntervalBytes& bytes);

}  // namespace lumafort
