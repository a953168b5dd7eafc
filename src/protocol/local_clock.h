// The clock seam: local wall-clock time, an elapsed-time count, and the user's regional date and
// time formats. Each platform supplies a clock; tests use a fixed one.
#pragma once

#include <cstdint>
#include <string>

namespace lumafort {

// The calendar fields of local wall-clock time (no time zone), months and days from 1.
struct LocalTime {
    int year = 1601;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;
};

// The regional formats a time stamp is written in. An empty text means the settings give none,
// and the default beside it is used.
struct RegionalFormats {
    // Tokens d, dd, M, MM (m and mm too), y, yy, yyyy; '/' stands for the date separator; text
    // in single quotes is written as it is. Default "M/d/yy".
    std::string ShortDatePattern;
    std::string DateSeparator;  // default "/"
    std::string TimeSeparator;  // default ":"
    bool TwentyFourHour = false;
    bool HourLeadingZero = false;
    std::string AmMarker;  // default "am"
    std::string PmMarker;  // default "pm"
    bool MarkerBeforeTime = false;
};

class LocalClock {
  public:
    virtual ~LocalClock() = default;

    virtual LocalTime Now() = 0;
    // Milliseconds since some fixed moment, counting on through a suspend and never set: what
    // the spacing of event-driven updates is measured in.
    virtual std::int64_t ElapsedMilliseconds() = 0;
    // Read afresh at each call, so that a change of the regional settings takes effect at once.
    virtual RegionalFormats Formats() = 0;
};

}  // namespace lumafort
