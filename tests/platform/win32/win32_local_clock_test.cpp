// The Windows clock and the calendar conversion against the platform's own: SystemTimeToFileTime,
// FileTimeToSystemTime, GetLocalTime, GetDateFormatA and GetTimeFormatA.
#include "platform/win32/win32_local_clock.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "protocol/file_time.h"
#include "protocol/time_stamp.h"

namespace lumafort {
namespace {

// Copies each field one to one; wDayOfWeek stays zero.
SYSTEMTIME ToSystemTime(const LocalTime& time) {
    SYSTEMTIME system{};
    system.wYear = static_cast<WORD>(time.year);
    system.wMonth = static_cast<WORD>(time.month);
    system.wDay = static_cast<WORD>(time.day);
    system.wHour = static_cast<WORD>(time.hour);
    system.wMinute = static_cast<WORD>(time.minute);
    system.wSecond = static_cast<WORD>(time.second);
    system.wMilliseconds = static_cast<WORD>(time.milliseconds);
    return system;
}

// Joins the platform's two 32-bit halves into one count of 100-nanosecond units, and throws
// out_of_range on fields the platform refuses.
std::int64_t PlatformFileTime(const SYSTEMTIME& system) {
    FILETIME fileTime;
    if (!SystemTimeToFileTime(&system, &fileTime)) {
        throw std::out_of_range("SystemTimeToFileTime failed");
    }
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(fileTime.dwHighDateTime) << 32) |
                                     fileTime.dwLowDateTime);
}

// Whether the platform takes the fields as the date they name. Wine's conversion accepts
// 29 February of every year and moves it to 1 March; Windows refuses it in common years.
bool IsPlatformDate(const SYSTEMTIME& system) {
    // Only the day is compared: 29 February in a common year comes back as 1 March, and 1 differs
    // from 29, so the fields count as no date on wine just as on Windows.
    FILETIME fileTime;
    SYSTEMTIME back;
    return SystemTimeToFileTime(&system, &fileTime) && FileTimeToSystemTime(&fileTime, &back) &&
           back.wDay == system.wDay;
}

TEST(Win32FileTime, AgreesWithThePlatformAcrossTheCalendar) {
    int compared = 0;
    // Runs from 1601 to 30827, the range SYSTEMTIME converts to FILETIME. Because 97 leaves
    // remainder 1 when divided by 4, the 302 years (1601, 1698, …, 30798) cover leap and common
    // years alike.
    for (int year = 1601; year <= 30827; year += 97) {
        for (int month = 1; month <= 12; ++month) {
            // Days 29 to 31 probe month ends. The other fields come from the day: day 31 gives
            // 07:37:59, day 1 gives 01:07:29, and seconds always stay within 29 to 59.
            for (int day : {1, 15, 28, 29, 30, 31}) {
                const LocalTime time = {
                    year, month, day, day % 24, (day * 7) % 60, day + 28, (year * 13) % 1000};
                const SYSTEMTIME system = ToSystemTime(time);
                // Any date the platform refuses must be refused by LocalTimeToFileTime as well.
                if (!IsPlatformDate(system)) {
                    EXPECT_THROW(LocalTimeToFileTime(time), std::out_of_range)
                        << year << '-' << month << '-' << day;
                    continue;
                }
                const std::int64_t fileTime = PlatformFileTime(system);
                ASSERT_EQ(LocalTimeToFileTime(time), fileTime)
                    << year << '-' << month << '-' << day;
                // Adding 9,999 units, just under one millisecond, checks that converting back
                // truncates to the same millisecond and so round-trips exactly to fileTime.
                const LocalTime back = FileTimeToLocalTime(fileTime + 9'999);
                ASSERT_EQ(ToSystemTime(back).wDay, system.wDay);
                ASSERT_EQ(LocalTimeToFileTime(back), fileTime);
                ++compared;
            }
        }
    }
    // Days 1, 15 and 28 always count, so 302 × 12 × 3 = 10,872 comparisons are expected; the bound
    // only shows the loop really compared dates.
    EXPECT_GT(compared, 3000);
}

TEST(Win32LocalClock, GivesThePlatformsLocalTime) {
    Win32LocalClock clock;
    // The clock is read before the platform, so the difference stays at or above zero and within 5
    // seconds of running time.
    const std::int64_t now = LocalTimeToFileTime(clock.Now());
    SYSTEMTIME later;
    GetLocalTime(&later);
    const std::int64_t difference = PlatformFileTime(later) - now;
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, 5 * kFileTimeUnitsPerSecond);
}

// Short date and default time for the user's locale, joined by one space, which is the layout
// FormatTimeStamp must match.
std::string PlatformStamp(const SYSTEMTIME& system) {
    char date[128];
    char time[128];
    const int dateLength =
        GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &system, nullptr, date, sizeof date);
    const int timeLength =
        GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &system, nullptr, time, sizeof time);
    // A failed format gives a text that no stamp can equal, so the test fails rather than
    // comparing unfilled buffers.
    if (dateLength <= 0 || timeLength <= 0) {
        return "(platform formatting failed)";
    }
    return std::string(date) + " " + time;
}

// The user's locale composes its long time from the same settings the clock reads.
TEST(Win32LocalClock, StampsReadAsThePlatformFormatsThem) {
    Win32LocalClock clock;
    const RegionalFormats formats = clock.Formats();
    // The times cover an afternoon hour, single digits in each field, and the first second after
    // midnight.
    for (const LocalTime& time :
         {LocalTime{2024, 6, 5, 13, 5, 9, 0}, LocalTime{2005, 12, 25, 9, 8, 7, 0},
          LocalTime{2024, 1, 31, 0, 0, 1, 0}}) {
        EXPECT_EQ(FormatTimeStamp(time, formats), PlatformStamp(ToSystemTime(time)));
    }
}

}  // namespace
}  // namespace lumafort
