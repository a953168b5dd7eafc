// The stored date-time number of the interval against numbers worked out by hand.
#include "settings/interval_encoding.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "settings/client_settings.h"

namespace lumafort {
namespace {

// The stored bytes of a number (least significant first) and back, whatever the machine's byte
// order.
IntervalBytes BytesOf(double value) {
    // bit_cast gives the IEEE bit pattern. Shifting by 8 * i picks byte i from the value itself,
    // so memory order never enters.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    IntervalBytes bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    return bytes;
}

// The inverse of BytesOf: byte i goes back to bits 8 * i and up.
double NumberOf(const IntervalBytes& bytes) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    return std::bit_cast<double>(bits);
}

// UpdateIntervalStep is the 15-minute step; its stored number must match these bytes in both
// directions.
TEST(IntervalEncoding, FifteenMinutesHasTheKnownBytes) {
    const IntervalBytes expected = {0xab, 0xaa, 0xaa, 0x2a, 0x50, 0xa9, 0xfa, 0xc0};
    EXPECT_EQ(EncodeInterval(UpdateIntervalStep), expected);
    EXPECT_EQ(DecodeInterval(expected), UpdateIntervalStep);
}

TEST(IntervalEncoding, DateTimeNumbersOfKnownIntervals) {
    // One hour in 100-nanosecond ticks: 3600 s times 10^7.
    constexpr std::int64_t kHour = 36'000'000'000;
    struct Case {
        std::int64_t interval;
        double number;
    };
    // A zero interval is -109205.0, and 109205 days is 0.0. Below zero the fraction is taken away
    // from the whole day count instead of added, so 25 hours gives -109204 - 1/24, not -109203 -
    // 23/24.
    const Case cases[] = {
        {kHour, -109205.0 - 1.0 / 24},      {24 * kHour, -109204.0},
        {25 * kHour, -109204.0 - 1.0 / 24}, {0, -109205.0},
        {109'205 * 24 * kHour, 0.0},        {109'206 * 24 * kHour + 12 * kHour, 1.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(NumberOf(EncodeInterval(c.interval)), c.number) << c.interval;
        EXPECT_EQ(DecodeInterval(BytesOf(c.number)), c.interval) << c.number;
    }
}

TEST(IntervalEncoding, EveryWholeStepRoundTrips) {
    // Every seventh whole step up to 4 * 24 * 400 steps, which is 400 days of 15-minute steps,
    // must come back exactly.
    for (std::int64_t steps = 0; steps <= 4 * 24 * 400; steps += 7) {
        const std::int64_t interval = steps * UpdateIntervalStep;
        EXPECT_EQ(DecodeInterval(EncodeInterval(interval)), interval) << steps;
    }
}

// Numbers no interval can encode to (NaN, infinity, and magnitudes far outside any tick count)
// decode to nullopt instead of being converted.
TEST(IntervalEncoding, NumbersNoIntervalCanComeFromAreRefused) {
    EXPECT_EQ(DecodeInterval(BytesOf(std::numeric_limits<double>::quiet_NaN())), std::nullopt);
    EXPECT_EQ(DecodeInterval(BytesOf(std::numeric_limits<double>::infinity())), std::nullopt);
    EXPECT_EQ(DecodeInterval(BytesOf(-1e300)), std::nullopt);
    EXPECT_EQ(DecodeInterval(BytesOf(1e300)), std::nullopt);
}

}  // namespace
}  // namespace lumafort
