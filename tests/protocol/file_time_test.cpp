// Local calendar time to and from 100-nanosecond units since 1601.
#include "protocol/file_time.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lumafort {
namespace {

// A local calendar time paired with its count of 100-nanosecond units since 1601-01-01 00:00:00.
struct Known {
    LocalTime time;
    std::int64_t fileTime;
};

// Values of the same conversion from an independent calendar implementation.
const Known kKnown[] = {
    {{1601, 1, 1, 0, 0, 0, 0}, 0},
    {{1601, 1, 1, 0, 0, 0, 1}, 10'000},
    {{1601, 12, 31, 23, 59, 59, 999}, 315'359'999'990'000},
    {{1970, 1, 1, 0, 0, 0, 0}, 116'444'736'000'000'000},
    {{2000, 1, 1, 0, 0, 0, 0}, 125'911'584'000'000'000},
    {{2024, 2, 29, 12, 34, 56, 789}, 133'536'836'967'890'000},
    {{9999, 12, 31, 23, 59, 59, 999}, 2'650'467'743'999'990'000},
    {{30827, 12, 31, 23, 59, 59, 999}, 9'223'149'887'999'990'000},
};

// The fields are compared one by one, so a failure shows which part differs.
void ExpectSameTime(const LocalTime& actual, const LocalTime& expected) {
    EXPECT_EQ(actual.year, expected.year);
    EXPECT_EQ(actual.month, expected.month);
    EXPECT_EQ(actual.day, expected.day);
    EXPECT_EQ(actual.hour, expected.hour);
    EXPECT_EQ(actual.minute, expected.minute);
    EXPECT_EQ(actual.second, expected.second);
    EXPECT_EQ(actual.milliseconds, expected.milliseconds);
}

// Each row is checked in both directions. For example, 1 millisecond is 10,000 units, because each
// unit is 100 nanoseconds.
TEST(FileTime, ConvertsKnownValuesBothWays) {
    for (const Known& k : kKnown) {
        EXPECT_EQ(LocalTimeToFileTime(k.time), k.fileTime) << k.time.year;
        ExpectSameTime(FileTimeToLocalTime(k.fileTime), k.time);
    }
}

// The value is midnight of 2000-01-01 plus 19,999 units, or 1.9999 ms. The conversion truncates
// this to 1 ms rather than rounding it up to 2.
TEST(FileTime, DropsThePartBelowOneMillisecond) {
    ExpectSameTime(FileTimeToLocalTime(125'911'584'000'019'999), {2000, 1, 1, 0, 0, 0, 1});
}

TEST(FileTime, RejectsWhatIsNoDateAndTime) {
    // The years just outside the range are 1600 and 30828. February 29 is invalid in 2023 and in
    // 1900, a century year that is not a leap year. The other rows put a month, day, hour, minute,
    // second or millisecond just past its range, or make one negative.
    const LocalTime invalid[] = {
        {1600, 12, 31, 23, 59, 59, 999}, {30828, 1, 1, 0, 0, 0, 0}, {2023, 2, 29, 0, 0, 0, 0},
        {1900, 2, 29, 0, 0, 0, 0},       {2024, 13, 1, 0, 0, 0, 0}, {2024, 0, 1, 0, 0, 0, 0},
        {2024, 4, 31, 0, 0, 0, 0},       {2024, 1, 0, 0, 0, 0, 0},  {2024, 1, 1, 24, 0, 0, 0},
        {2024, 1, 1, 0, 60, 0, 0},       {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000},
        {2024, 1, 1, -1, 0, 0, 0},
    };
    for (const LocalTime& time : invalid) {
        EXPECT_THROW(LocalTimeToFileTime(time), std::out_of_range)
            << time.year << '-' << time.month;
    }
    // A negative count of units is also rejected.
    EXPECT_THROW(FileTimeToLocalTime(-1), std::out_of_range);
}

}  // namespace
}  // namespace lumafort
