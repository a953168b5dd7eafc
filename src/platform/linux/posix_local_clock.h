// The Linux clock: local time from the system clock and the time zone, and the regional formats
// of the program's LC_TIME locale (the program selects it with setlocale at start-up).
#pragma once

#include <string_view>

#include "protocol/local_clock.h"

namespace lumafort {

class PosixLocalClock : public LocalClock {
  public:
    LocalTime Now() override;
    // CLOCK_BOOTTIME: it goes on counting while the machine sleeps.
    std::int64_t ElapsedMilliseconds() override;
    // The C and POSIX locales give the defaults (month/day/two-digit year, 12-hour "am"/"pm");
    // any other locale gives its own formats, read at each call.
    RegionalFormats Formats() override;
};

// Maps a locale's strftime formats for the date and the time, and its morning and afternoon
// markers, to regional formats. Day, month and year conversions become pattern tokens (month
// names become the month number, weekday names are left out); the time takes its clock, its
// leading zero, its separator and its marker's place from the hour conversion and what follows
// it. The long time is always hours, minutes and seconds.
RegionalFormats RegionalFormatsFromLangInfo(std::string_view dateFormat,
                                            std::string_view timeFormat, std::string_view am,
                                            std::string_view pm);

}  // namespace lumafort
