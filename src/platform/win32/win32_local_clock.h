// The Windows clock: local time from GetLocalTime and the user's regional formats from the
// locale settings, read afresh at every call.
#pragma once

#include "protocol/local_clock.h"

namespace lumafort {

class Win32LocalClock : public LocalClock {
  public:
    LocalTime Now() override;
    // GetTickCount64: it goes on counting while the machine sleeps.
    std::int64_t ElapsedMilliseconds() override;
    RegionalFormats Formats() override;
};

}  // namespace lumafort
