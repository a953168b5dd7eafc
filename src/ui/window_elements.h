// Names of the main window's elements that the model and its views share: image buttons and
// their pictures, edit fields, labels, timers, tray menu items and the about window's modes.
// It includes nothing outside ui/, so app/ and the views may include it.
#pragma once

#include "ui/mouse_button.h"

namespace lumafort {

inline constexpr const char* kApplicationTitle = "Lumafort Dynamic DNS Service";

enum class ImageButton {
    Refresh,
    Accept,
    About,
    Exit,
    Hide,
    ScrollUp,
    ScrollDown,
    IntervalUp,
    IntervalDown,
    AltPort,
};
inline constexpr int kImageButtonCount = 10;

// Pictures a button's hot area can show. None lets the background's resting look show through.
enum class Picture {
    None,
    RefreshOver,
    RefreshOn,
    AcceptOver,
    AcceptOn,
    AcceptDisabled,
    AboutOver,
    AboutOn,
    ExitOver,
    ExitOn,
    HideOver,
    HideOn,
    ScrollUpOver,
    ScrollUpOn,
    ScrollDownOver,
    ScrollDownOn,
    IntervalUpOver,
    IntervalUpOn,
    IntervalDownOver,
    IntervalDownOn,
    AltPortOver,
    AltPortOn,
    AltPortChecked,
    AltPortCheckedOver,
    AltPortCheckedOn,
};

enum class EditField { Username, Password, UpdateInterval };

enum class WindowLabel { LastUpdateTime, TimeToUpdate };

enum class WindowTimer { Splash, InitialUpdate, UpdateTime, UpdateSoon };

// The about window shown from the menu, or as the splash picture at start-up.
enum class AboutMode { About, Splash };

enum class TrayMenuItem {
    Open,
    Refresh,
    Line3,
    Weblinks,
    GotoLumafort,
    GotoNodara,
    About,
    Line1,
    Hide,
    Line2,
    Exit,
};

// Message box styles and answers, with the platform's own numbers.
inline constexpr unsigned kMbOk = 0;
inline constexpr unsigned kMbYesNo = 4;
inline constexpr unsigned kMbIconStop = 16;  // also the error icon
inline constexpr unsigned kMbIconExclamation = 48;
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

}  // namespace lumafort
