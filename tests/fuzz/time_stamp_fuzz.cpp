// The time stamp with any regional pattern, separators and markers: the date does not depend on
// the time of day, the time follows the clock settings, quoted text stands as written, and any
// pattern at all is written without fault.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "protocol/time_stamp.h"

namespace lumafort {
namespace {

// Pads a value below 10 with one zero, so 7 gives "07" and 42 stays "42"; the callers only pass
// minutes, seconds and hours of 0 to 23.
std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// Every field is drawn within its own range, but the day ignores the month, so a date such as 31
// February can be drawn.
LocalTime TimeFrom(FuzzedDataProvider& input) {
    LocalTime time;
    time.year = input.ConsumeIntegralInRange(1601, 30827);
    time.month = input.ConsumeIntegralInRange(1, 12);
    time.day = input.ConsumeIntegralInRange(1, 31);
    time.hour = input.ConsumeIntegralInRange(0, 23);
    time.minute = input.ConsumeIntegralInRange(0, 59);
    time.second = input.ConsumeIntegralInRange(0, 59);
    return time;
}

// Patterns, separators and markers may come out empty or hold any bytes, quotes included.
RegionalFormats FormatsFrom(FuzzedDataProvider& input) {
    RegionalFormats formats;
    formats.ShortDatePattern = input.ConsumeRandomLengthString(24);
    formats.DateSeparator = input.ConsumeRandomLengthString(4);
    formats.TimeSeparator = input.ConsumeRandomLengthString(4);
    formats.TwentyFourHour = input.ConsumeBool();
    formats.HourLeadingZero = input.ConsumeBool();
    formats.AmMarker = input.ConsumeRandomLengthString(8);
    formats.PmMarker = input.ConsumeRandomLengthString(8);
    formats.MarkerBeforeTime = input.ConsumeBool();
    return formats;
}

// The date alone: what the stamp writes at midnight.
std::string DateOf(LocalTime time, const RegionalFormats& formats) {
    // The time is taken by value, so zeroing the clock fields here leaves the caller's time as it
    // was.
    time.hour = time.minute = time.second = 0;
    return FormatTimeStamp(time, formats);
}

void CheckTime(const LocalTime& time, const RegionalFormats& formats) {
    const std::string stamp = FormatTimeStamp(time, formats);
    const std::string date = DateOf(time, formats);
    // At midnight the stamp is expected to be the date alone, with no clock part written.
    if (time.hour == 0 && time.minute == 0 && time.second == 0) {
        FUZZ_CHECK(stamp == date);
        return;
    }
    // Every other stamp must begin with the date and then one blank.
    FUZZ_CHECK(stamp.compare(0, date.size() + 1, date + " ") == 0);
    // An empty time separator is expected to fall back to a colon.
    const std::string separator = formats.TimeSeparator.empty() ? ":" : formats.TimeSeparator;
    int hour = time.hour;
    if (!formats.TwentyFourHour) {
        // In 12-hour form hour 0 becomes 12, 13 becomes 1, and 12 stays 12.
        hour = hour % 12 == 0 ? 12 : hour % 12;
    }
    const std::string clock = (formats.HourLeadingZero ? TwoDigits(hour) : std::to_string(hour)) +
                              separator + TwoDigits(time.minute) + separator +
                              TwoDigits(time.second);
    if (formats.TwentyFourHour) {
        FUZZ_CHECK(stamp == date + " " + clock);
        return;
    }
    // The choice of marker uses the 24-hour hour, so 12:30 takes the PM marker and 00:30 the AM
    // one.
    const std::string& given = time.hour < 12 ? formats.AmMarker : formats.PmMarker;
    const std::string marker = given.empty() ? (time.hour < 12 ? "am" : "pm") : given;
    FUZZ_CHECK(stamp ==
               date + " " +
                   (formats.MarkerBeforeTime ? marker + " " + clock : clock + " " + marker));
}

// Quoted text between two patterns without quotes writes as it stands, between their dates.
void CheckQuotedText(FuzzedDataProvider& input, const LocalTime& time, RegionalFormats formats) {
    std::string before = input.ConsumeRandomLengthString(8);
    std::string literal = input.ConsumeRandomLengthString(8);
    std::string after = input.ConsumeRandomLengthString(8);
    // Quotes are removed from all three pieces, so only the two quotes added below open and close
    // quoted text.
    for (std::string* text : {&before, &literal, &after}) {
        std::erase(*text, '\'');
    }
    // Both sides must be non-empty patterns of their own, or there are no two dates to compare
    // against.
    if (before.empty() || after.empty()) {
        return;
    }
    formats.ShortDatePattern = before;
    const std::string dateBefore = DateOf(time, formats);
    formats.ShortDatePattern = after;
    const std::string dateAfter = DateOf(time, formats);
    formats.ShortDatePattern = before + "'" + literal + "'" + after;
    // With an empty literal the pattern holds two quotes side by side, which must write one quote.
    FUZZ_CHECK(DateOf(time, formats) == dateBefore + (literal.empty() ? "'" : literal) + dateAfter);
}

}  // namespace
}  // namespace lumafort

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumafort;
    FuzzedDataProvider input(data, size);
    LocalTime time = TimeFrom(input);
    const RegionalFormats formats = FormatsFrom(input);
    CheckTime(time, formats);
    CheckQuotedText(input, time, formats);
    // Out-of-range fields, as a broken clock might give them, are written without fault.
    time.year = input.ConsumeIntegral<int>();
    time.month = input.ConsumeIntegral<int>();
    time.day = input.ConsumeIntegral<int>();
    time.hour = input.ConsumeIntegral<int>();
    FormatTimeStamp(time, formats);
    return 0;
}
