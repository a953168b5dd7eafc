// Local calendar time to and from file-time units, on the proleptic Gregorian calendar.
#include "protocol/file_time.h"

#include <stdexcept>

namespace lumafort {
namespace {

constexpr std::int64_t kUnitsPerMinute = 60 * kFileTimeUnitsPerSecond;
constexpr std::int64_t kUnitsPerHour = 60 * kUnitsPerMinute;
constexpr std::int64_t kUnitsPerDay = 24 * kUnitsPerHour;
// The bounds of the years IsValid accepts.
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 30827;

// Days from 1970-01-01 to the given date (negative before it).
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // Years are counted from March so that the leap day falls at the end of a year; January and
    // February count toward the year before.
    year -= month <= 2 ? 1 : 0;
    // Floor division into 400-year eras of 146097 days (400 × 365 plus 97 leap days); subtracting
    // 399 makes negative years round down instead of toward zero.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    // Maps March to February onto 0 to 11 and gives the day each month starts at within the
    // shifted year. Example: March gives 0, and April gives (153 + 2) / 5 = 31.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Negative, since 1601 is before 1970, so subtracting it moves the origin to 1601-01-01, where
// file time 0 falls.
constexpr std::int64_t kEpochDays = DaysFromCivil(kFirstYear, 1, 1);

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12 before indexing. IsValid checks the month first, and && stops before
    // this call on a bad month.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

bool IsValid(const LocalTime& time) {
    return InRange(time.year, kFirstYear, kLastYear) && InRange(time.month, 1, 12) &&
           InRange(time.day, 1, DaysInMonth(time.year, time.month)) && InRange(time.hour, 0, 23) &&
           InRange(time.minute, 0, 59) && InRange(time.second, 0, 59) &&
           InRange(time.milliseconds, 0, 999);
}

// Sets the date fields of `time` from days since 1970-01-01.
void SetCivilFromDays(std::int64_t days, LocalTime& time) {
    // The inverse of DaysFromCivil: it moves the count to a March-based origin, then splits it
    // into eras, years of the era and days of the year.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    time.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    // monthIndex counts from March, so 10 and 11 are January and February; those belong to the
    // next civil year, hence the + 1 on the year.
    time.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    time.year = static_cast<int>(yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0));
}

}  // namespace

std::int64_t LocalTimeToFileTime(const LocalTime& time) {
    if (!IsValid(time)) {
        throw std::out_of_range("The local time is not a valid date and time.");
    }
    // Example: 1601-01-02 00:00:00.000 gives days 1, which is 864,000,000,000 units. Each term is
    // widened to 64 bits by its int64 factor.
    const std::int64_t days = DaysFromCivil(time.year, time.month, time.day) - kEpochDays;
    return days * kUnitsPerDay + time.hour * kUnitsPerHour + time.minute * kUnitsPerMinute +
           time.second * kFileTimeUnitsPerSecond + time.milliseconds * kFileTimeUnitsPerMillisecond;
}

LocalTime FileTimeToLocalTime(std::int64_t fileTime) {
    if (fileTime < 0) {
        throw std::out_of_range("A file time before 1601 has no local time.");
    }
    LocalTime time;
    SetCivilFromDays(fileTime / kUnitsPerDay + kEpochDays, time);
    // fileTime is not negative here, so the remainder is the units since midnight. Each field is
    // then cut from it by successive remainders.
    const std::int64_t ofDay = fileTime % kUnitsPerDay;
    time.hour = static_cast<int>(ofDay / kUnitsPerHour);
    time.minute = static_cast<int>(ofDay % kUnitsPerHour / kUnitsPerMinute);
    time.second = static_cast<int>(ofDay % kUnitsPerMinute / kFileTimeUnitsPerSecond);
    time.milliseconds =
        static_cast<int>(ofDay % kFileTimeUnitsPerSecond / kFileTimeUnitsPerMillisecond);
    return time;
}

}  // namespace lumafort
