// The time stamp text of status messages and of the last-update label.
#pragma once

#include <string>

#include "protocol/local_clock.h"

namespace lumafort {

// The short date, a space and the long time (hours, minutes, seconds, and on a 12-hour clock the
// morning or afternoon marker); at exactly midnight only the date.
std::string FormatTimeStamp(const LocalTime& time, const RegionalFormats& formats);

// The short date alone, as the time stamp writes it.
std::string FormatShortDate(const LocalTime& time, const RegionalFormats& formats);
// Hours and minutes as the long time writes them (with the marker on a 12-hour clock), without
// the seconds: what a one-line state shows.
std::string FormatShortTime(const LocalTime& time, const RegionalFormats& formats);

}  // namespace lumafort
