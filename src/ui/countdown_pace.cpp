// The countdown's pace, shown and hidden.
#include "ui/countdown_pace.h"

#include <algorithm>

namespace lumafort {

std::int64_t NextCountdownTickMs(bool windowShown, std::optional<std::int64_t> toGoMs) {
    if (windowShown || !toGoMs) {
        return kShownCountdownTickMs;
    }
    // The tick finds an update due once less than a second is left, so one that lands a little
    // early (timers are coarse) still starts it rather than waiting a whole second more.
    return std::clamp(*toGoMs, kShownCountdownTickMs, kHiddenCountdownTickMaxMs);
}

}  // namespace lumafort
