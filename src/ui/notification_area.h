// What the window says when the desktop has no notification area to hide into.
#pragma once

namespace lumafort {

// Logged when the window is to hide (or start hidden) but no notification area exists, so the
// window stays open rather than leaving the program with nothing on screen.
inline constexpr const char* kNoNotificationAreaText =
    "No notification area was found, so the window stays open.";

}  // namespace lumafort
