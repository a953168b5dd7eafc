// The Linux clock: its time is the system's local time, and locale formats map to regional
// formats whose time stamps read as strftime writes them.
#include "platform/linux/posix_local_clock.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>

#include "protocol/file_time.h"
#include "protocol/time_stamp.h"

namespace lumafort {
namespace {

// The time is late in the evening, so 12-hour formats show hour 10 and PM. Its minute and second
// are single digits, so zero padding shows.
const LocalTime kEvening = {2024, 11, 25, 22, 5, 9, 0};

// Fills a tm (years counted from 1900, months from 0) and formats it with strftime to give the
// expected text. strftime returns 0 when the result does not fit in 128 bytes, and this then
// returns an empty string.
std::string Strftime(const char* format, const LocalTime& time) {
    tm fields{};
    fields.tm_year = time.year - 1900;
    fields.tm_mon = time.month - 1;
    fields.tm_mday = time.day;
    fields.tm_hour = time.hour;
    fields.tm_min = time.minute;
    fields.tm_sec = time.second;
    char text[128];
    const std::size_t length = std::strftime(text, sizeof text, format, &fields);
    return std::string(text, length);
}

TEST(RegionalFormatsFromLangInfo, StampsReadAsStrftimeWritesThem) {
    struct Case {
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {"%m/%d/%y", "%H:%M:%S"},
        {"%d.%m.%Y", "%T"},
        {"%Y-%m-%d", "%r"},
        {"%D", "%I:%M:%S %p"},
        {"%F", "%p %I:%M:%S"},
        {"%e/%-m/%Y", "%l:%M:%S %p"},
        {"%d/%m/%Y", "%H.%M.%S"},
        {"%d/%m/%Y", "%I:%M:%S %P"},
        {"%Ey年%m月%d日", "%k:%M:%S"},
        {"%d %m %Y 'y' dmy %%", "%-H:%M:%S"},
    };
    // The expected text comes from strftime in the current LC_TIME locale, so the test stops
    // unless that locale is C.
    ASSERT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
    for (const Case& c : cases) {
        // "AM" and "PM" are the C locale's strings, so %p in the expected text and in the stamp
        // agree.
        const RegionalFormats formats = RegionalFormatsFromLangInfo(c.date, c.time, "AM", "PM");
        EXPECT_EQ(FormatTimeStamp(kEvening, formats),
                  Strftime(c.date, kEvening) + " " + Strftime(c.time, kEvening))
            << c.date << ' ' << c.time;
    }
}

TEST(RegionalFormatsFromLangInfo, MonthNamesBecomeNumbersAndTheTimeKeepsItsSeconds) {
    const RegionalFormats formats = RegionalFormatsFromLangInfo("%d %b %Y", "%R", "", "");
    // %b becomes the month number "11", and %R, which has only hours and minutes, gains ":09" for
    // the seconds.
    EXPECT_EQ(FormatTimeStamp(kEvening, formats), "25 11 2024 22:05:09");
}

TEST(PosixLocalClock, CAndPosixLocalesGiveTheDefaultFormats) {
    PosixLocalClock clock;
    for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_TIME, name), nullptr) << name;
        // Every one of these locales must give the same stamp: a two-digit year, a 12-hour clock
        // and a lowercase "pm".
        EXPECT_EQ(FormatTimeStamp(kEvening, clock.Formats()), "11/25/24 10:05:09 pm") << name;
    }
    // Puts LC_TIME back to C, which the check at the start of StampsReadAsStrftimeWritesThem
    // requires.
    std::setlocale(LC_TIME, "C");
}

TEST(PosixLocalClock, GivesTheSystemsLocalTime) {
    PosixLocalClock clock;
    const LocalTime now = clock.Now();
    const std::time_t seconds = std::time(nullptr);
    tm local{};
    localtime_r(&seconds, &local);
    const LocalTime expected = {local.tm_year + 1900,
                                local.tm_mon + 1,
                                local.tm_mday,
                                local.tm_hour,
                                local.tm_min,
                                local.tm_sec,
                                0};
    // Now() is read before std::time, so the expected time may be up to five seconds later. The
    // window also allows it to be up to one second earlier, which covers std::time counting only
    // whole seconds.
    const std::int64_t difference = LocalTimeToFileTime(expected) - LocalTimeToFileTime(now);
    EXPECT_GE(difference, -kFileTimeUnitsPerSecond);
    EXPECT_LE(difference, 5 * kFileTimeUnitsPerSecond);
}

}  // namespace
}  // namespace lumafort
