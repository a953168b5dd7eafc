#include "settings/interval_encoding.h"

#include <cmath>
#include <cstring>

namespace lumafort {

namespace {

constexpr std::int64_t kDaysFrom1601To1899 = 109'205;
constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t k100nsPerMs = 10'000;
constexpr std::int64_t k100nsPerDay = kMsPerDay * k100nsPerMs;
// Date-time numbers beyond this many days (about 27,000 years) cannot come from an interval the
// client stores, and much larger ones would overflow the 100-nanosecond count.
constexpr double kLargestDecodableDays = 1e7;

std::uint64_t ToBits(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double FromBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

IntervalBytes EncodeInterval(std::int64_t interval100ns) {
    // Whole days give the date, the rest the time of day in whole milliseconds.
    std::int64_t days = interval100ns / k100nsPerDay;
    std::int64_t ms = (interval100ns % k100nsPerDay) / k100nsPerMs;
    if (ms < 0) {
        days -= 1;
        ms += kMsPerDay;
    }
    const double dayNumber = static_cast<double>(days - kDaysFrom1601To1899);
    const double timeOfDay = static_cast<double>(ms) / static_cast<double>(kMsPerDay);
    const double value = dayNumber >= 0 ? dayNumber + timeOfDay : dayNumber - timeOfDay;

    const std::uint64_t bits = ToBits(value);
    IntervalBytes bytes;
    for (unsigned i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    return bytes;
}

std::optional<std::int64_t> DecodeInterval(const IntervalBytes& bytes) {
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < bytes.size(); ++i) {
        bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    const double value = FromBits(bits);
    if (!std::isfinite(value) || std::fabs(value) > kLargestDecodableDays) {
        return std::nullopt;
    }
    const std::int64_t m = std::llround(value * static_cast<double>(kMsPerDay));
    const std::int64_t magnitude = m < 0 ? -m : m;
    const std::int64_t days = m < 0 ? -(magnitude / kMsPerDay) : magnitude / kMsPerDay;
    const std::int64_t ms = magnitude % kMsPerDay;
    return (days + kDaysFrom1601To1899) * k100nsPerDay + ms * k100nsPerMs;
}

}  // namespace lumafort
