// The time stamp text: the short date per the regional pattern, then the long time.
#include "protocol/time_stamp.h"

#include <string_view>

namespace lumafort {
namespace {

// Fallbacks used whenever the matching regional setting is an empty string; OrDefault picks
// between the two.
constexpr std::string_view kDefaultShortDatePattern = "M/d/yy";
constexpr std::string_view kDefaultDateSeparator = "/";
constexpr std::string_view kDefaultTimeSeparator = ":";
constexpr std::string_view kDefaultAmMarker = "am";
constexpr std::string_view kDefaultPmMarker = "pm";
constexpr int kHoursOnTwelveHourClock = 12;

// The returned view points into `text`, so it is valid only while the RegionalFormats it came from
// is alive.
std::string_view OrDefault(const std::string& text, std::string_view fallback) {
    return text.empty() ? fallback : std::string_view(text);
}

// The number in decimal, with a leading zero below 10 when `twoDigits` is set.
std::string Number(int value, bool twoDigits) {
    std::string text = std::to_string(value);
    if (twoDigits && text.size() < 2) {
        text.insert(0, 1, '0');
    }
    return text;
}

// Three or more letters write the full year; fewer write the last two digits, padded only for
// exactly two: 2005 gives "5" for "y", "05" for "yy" and "2005" for "yyyy".
std::string YearText(int year, std::size_t letters) {
    if (letters >= 3) {
        return Number(year, false);
    }
    return Number(year % 100, letters == 2);
}

// Writes the field that a run of `letters` copies of a pattern letter stands for.
std::string DateField(char letter, std::size_t letters, const LocalTime& time) {
    // Only letters that pass IsDateLetter get here, so the default case is always 'y'; lower-case
    // 'm' is treated as month, as 'M' is.
    switch (letter) {
        case 'd':
            return Number(time.day, letters >= 2);
        case 'M':
        case 'm':
            return Number(time.month, letters >= 2);
        default:
            return YearText(time.year, letters);
    }
}

bool IsDateLetter(char c) {
    return c == 'd' || c == 'M' || c == 'm' || c == 'y';
}

std::string FormatDate(const LocalTime& time, const RegionalFormats& formats) {
    const std::string_view pattern = OrDefault(formats.ShortDatePattern, kDefaultShortDatePattern);
    const std::string_view separator = OrDefault(formats.DateSeparator, kDefaultDateSeparator);
    std::string text;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const char c = pattern[at];
        if (IsDateLetter(c)) {
            // The run of the same letter gives the field width: in "M/d/yy" at index 4, no other
            // character follows, so npos gives letters = 6 - 4 = 2.
            const std::size_t end = pattern.find_first_not_of(c, at);
            const std::size_t letters = (end == std::string_view::npos ? pattern.size() : end) - at;
            text += DateField(c, letters, time);
            at += letters;
        } else if (c == '/') {
            text += separator;
            ++at;
        } else if (c == '\'') {
            // Quoted text as it stands; two quotes in a row write one quote.
            const std::size_t close = pattern.find('\'', at + 1);
            // An unclosed quote takes the rest of the pattern, and `at` then passes the end, which
            // ends the loop.
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            // An empty quote pair writes one quote character; otherwise the text between the
            // quotes is copied, so "d 'de' M" writes "de" between the day and the month.
            text += close == at + 1 ? std::string_view("'") : pattern.substr(at + 1, end - at - 1);
            at = end + 1;
        } else {
            text += c;
            ++at;
        }
    }
    return text;
}

std::string FormatTime(const LocalTime& time, const RegionalFormats& formats, bool withSeconds) {
    const std::string_view separator = OrDefault(formats.TimeSeparator, kDefaultTimeSeparator);
    int hour = time.hour;
    // On a 12-hour clock, hour 13 becomes 1 and hour 0 becomes 12.
    if (!formats.TwentyFourHour) {
        hour %= kHoursOnTwelveHourClock;
        if (hour == 0) {
            hour = kHoursOnTwelveHourClock;
        }
    }
    std::string text = Number(hour, formats.HourLeadingZero);
    text += separator;
    text += Number(time.minute, true);
    if (withSeconds) {
        text += separator;
        text += Number(time.second, true);
    }
    if (formats.TwentyFourHour) {
        return text;
    }
    // The marker is chosen from the unconverted hour, so 12:xx gets the pm marker and 0:xx gets
    // the am marker.
    const std::string marker(time.hour < kHoursOnTwelveHourClock
                                 ? OrDefault(formats.AmMarker, kDefaultAmMarker)
                                 : OrDefault(formats.PmMarker, kDefaultPmMarker));
    return formats.MarkerBeforeTime ? marker + ' ' + text : text + ' ' + marker;
}

}  // namespace

std::string FormatTimeStamp(const LocalTime& time, const RegionalFormats& formats) {
    std::string text = FormatDate(time, formats);
    // A time of exactly 00:00:00 is written as the date alone; any other second of the day adds a
    // space and the long time.
    if (time.hour == 0 && time.minute == 0 && time.second == 0) {
        return text;
    }
    text += ' ';
    text += FormatTime(time, formats, true);
    return text;
}

std::string FormatShortDate(const LocalTime& time, const RegionalFormats& formats) {
    return FormatDate(time, formats);
}

std::string FormatShortTime(const LocalTime& time, const RegionalFormats& formats) {
    return FormatTime(time, formats, false);
}

}  // namespace lumafort
