// The time stamp text for each kind of regional format.
#include "protocol/time_stamp.h"

#include <gtest/gtest.h>

namespace lumafort {
namespace {

// Makes a 24-hour format with ':' between time parts and no AM or PM markers.
RegionalFormats TwentyFourHour(std::string pattern, std::string dateSeparator, bool leadingZero) {
    RegionalFormats formats;
    formats.ShortDatePattern = std::move(pattern);
    formats.DateSeparator = std::move(dateSeparator);
    formats.TimeSeparator = ":";
    formats.TwentyFourHour = true;
    formats.HourLeadingZero = leadingZero;
    return formats;
}

// A 12-hour format whose marker comes before the time. The pattern's '/' is printed as the date
// separator '-', so 2024-06-05 appears as "2024-06-05".
RegionalFormats MarkerFirst() {
    RegionalFormats formats;
    formats.ShortDatePattern = "yyyy/MM/dd";
    formats.DateSeparator = "-";
    formats.AmMarker = "AM";
    formats.PmMarker = "PM";
    formats.MarkerBeforeTime = true;
    return formats;
}

// Sets only the date pattern and leaves every other field at its default.
RegionalFormats Pattern(std::string pattern) {
    RegionalFormats formats;
    formats.ShortDatePattern = std::move(pattern);
    return formats;
}

TEST(FormatTimeStamp, WritesTheShortDateAndTheLongTime) {
    const RegionalFormats none;
    // The same markers, placed after the time and with an hour zero, so 21:08 is written "09:08:07
    // PM".
    RegionalFormats twelveWithZero = MarkerFirst();
    twelveWithZero.MarkerBeforeTime = false;
    twelveWithZero.HourLeadingZero = true;
    // A '/' in the pattern is printed as the date separator, and the time separator is also '.'.
    RegionalFormats dots = TwentyFourHour("d/M/yyyy", ".", false);
    dots.TimeSeparator = ".";
    struct Case {
        LocalTime time;
        RegionalFormats formats;
        const char* text;
    };
    // The rows show when the time part appears. It is left out when hour, minute and second are
    // all zero, whatever the milliseconds (0:00:00.500 gives "6/5/24"). Otherwise, 0:00:01 is
    // "12:00:01 am" and 13:05 is "1:05 pm". A literal '.' in the pattern stays even when the
    // separator is '-'. "mm" reads as the month. Quoted text is copied, '' gives one quote, and an
    // unterminated quote runs to the end.
    const Case cases[] = {
        {{2024, 6, 5, 13, 5, 9, 0}, none, "6/5/24 1:05:09 pm"},
        {{2024, 11, 25, 9, 8, 7, 0}, none, "11/25/24 9:08:07 am"},
        {{2005, 1, 2, 23, 59, 59, 999}, none, "1/2/05 11:59:59 pm"},
        {{2024, 6, 5, 0, 0, 0, 0}, none, "6/5/24"},
        {{2024, 6, 5, 0, 0, 0, 500}, none, "6/5/24"},
        {{2024, 6, 5, 0, 0, 1, 0}, none, "6/5/24 12:00:01 am"},
        {{2024, 6, 5, 12, 0, 0, 0}, none, "6/5/24 12:00:00 pm"},
        {{2024, 6, 5, 9, 8, 7, 0}, TwentyFourHour("dd/MM/yyyy", ".", true), "05.06.2024 09:08:07"},
        {{2024, 6, 5, 13, 8, 7, 0},
         TwentyFourHour("dd.MM.yyyy", "-", false),
         "05.06.2024 13:08:07"},
        {{2024, 6, 5, 0, 0, 0, 0}, TwentyFourHour("dd/MM/yyyy", ".", true), "05.06.2024"},
        {{2024, 6, 5, 0, 0, 7, 0}, TwentyFourHour("dd/MM/yyyy", ".", true), "05.06.2024 00:00:07"},
        {{2024, 6, 5, 9, 8, 7, 0}, dots, "5.6.2024 9.08.07"},
        {{2024, 6, 5, 9, 8, 7, 0}, MarkerFirst(), "2024-06-05 AM 9:08:07"},
        {{2024, 6, 5, 21, 8, 7, 0}, MarkerFirst(), "2024-06-05 PM 9:08:07"},
        {{2024, 6, 5, 21, 8, 7, 0}, twelveWithZero, "2024-06-05 09:08:07 PM"},
        {{2005, 6, 5, 0, 0, 0, 0}, Pattern("y M d"), "5 6 5"},
        {{2024, 6, 5, 0, 0, 0, 0}, Pattern("mm/dd/yyyy"), "06/05/2024"},
        {{2024, 6, 5, 0, 0, 0, 0}, Pattern("yyyy'y'M'm'd'd'"), "2024y6m5d"},
        {{2024, 6, 5, 0, 0, 0, 0}, Pattern("d''MM'/'yy"), "5'06/24"},
        {{2024, 6, 5, 0, 0, 0, 0}, Pattern("d 'unterminated"), "5 unterminated"},
    };
    for (const Case& c : cases) {
        // The expected text is streamed so that a failing row identifies itself.
        EXPECT_EQ(FormatTimeStamp(c.time, c.formats), c.text) << c.text;
    }
}

}  // namespace
}  // namespace lumafort
