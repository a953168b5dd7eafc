// The element tables of the main window and the about window: place, size and hint of every
// element, the skin's picture names and the menus' captions. Every window program draws from here,
// so no coordinate or hint lives in a view.
#pragma once

#include <array>

#include "ui/web_links.h"
#include "ui/window_elements.h"

namespace lumafort {

struct ElementRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    constexpr bool Contains(int x, int y) const {
        return x >= left && y >= top && x < left + width && y < top + height;
    }
};

inline constexpr int kMainClientWidthPx = 350;
inline constexpr int kMainClientHeightPx = 289;
inline constexpr const char* kWindowFontName = "MS Sans Serif";
inline constexpr int kWindowFontPoints = 8;

struct ImageButtonElement {
    ImageButton button;
    const char* name;
    ElementRect rect;
    const char* hint;  // nullptr: the button has no tooltip
};

inline constexpr std::array<ImageButtonElement, kImageButtonCount> kImageButtonElements = {{
    {ImageButton::Refresh, "Image_RefreshButton", {40, 48, 47, 21}, "Send a DNS ping update now"},
    {ImageButton::Accept, "Image_AcceptButton", {87, 48, 47, 21}, "Accept changes"},
    {ImageButton::About, "Image_AboutButton", {134, 48, 47, 21}, "About Lumafort"},
    {ImageButton::Exit, "Image_ExitButton", {181, 48, 47, 21}, "Exit application"},
    {ImageButton::Hide, "Image_HideButton", {329, 24, 14, 14}, "Hide window"},
    {ImageButton::ScrollUp,
     "Image_ScrollUpButton",
     {307, 61, 15, 8},
     "Scroll the status messages up"},
    {ImageButton::ScrollDown,
     "Image_ScrollDownButton",
     {307, 136, 15, 8},
     "Scroll the status messages down"},
    {ImageButton::IntervalUp,
     "Image_IntervalUpButton",
     {309, 232, 21, 12},
     "Increase interval by 15 minutes"},
    {ImageButton::IntervalDown,
     "Image_IntervalDownButton",
     {309, 244, 21, 13},
     "Decrease interval by 15 minutes"},
    {ImageButton::AltPort, "Image_AltPortButton", {223, 267, 14, 14}, nullptr},
}};

constexpr bool ButtonTableInEnumOrder() {
    for (int i = 0; i < kImageButtonCount; ++i) {
        if (static_cast<int>(kImageButtonElements[i].button) != i)
            return false;
    }
    return true;
}
static_assert(ButtonTableInEnumOrder(), "ImageButtonElementOf indexes the table by the enum");

constexpr const ImageButtonElement& ImageButtonElementOf(ImageButton button) {
    return kImageButtonElements[static_cast<int>(button)];
}

// The two pictureless web-link hot areas; the hint is the web address.
enum class WebLink { Service, Maker };
struct WebLinkElement {
    WebLink link;
    const char* name;
    ElementRect rect;
    const char* address;
};
inline constexpr std::array<WebLinkElement, 2> kMainWebLinkElements = {{
    {WebLink::Service, "Image_Nodara_Button", {40, 6, 112, 40}, kServiceWebAddress},
    {WebLink::Maker, "Image_Lumafort_Button", {208, 14, 112, 32}, kMakerWebAddress},
}};

struct EditFieldElement {
    EditField field;
    const char* name;
    ElementRect rect;
    const char* hint;
};
// In focus order: the host name first, focused when the window opens.
inline constexpr std::array<EditFieldElement, 3> kEditFieldElements = {{
    {EditField::Username,
     "Edit_Username",
     {179, 184, 118, 15},
     "Enter hostname here (ex. myhost.nodara.example)"},
    {EditField::Password, "Edit_Password", {179, 211, 118, 15}, "Enter password here"},
    {EditField::UpdateInterval,
     "Edit_UpdateInterval",
     {179, 239, 118, 15},
     "Click the arrows to adjust the time in 15 minute increments"},
}};
inline constexpr char kPasswordMaskChar = '*';

// Labels size themselves to their text; only the top-left corner and the line height are fixed.
struct LabelElement {
    WindowLabel label;
    const char* name;
    int left;
    int top;
    const char* hint;
    int initialBlanks;  // the label's text until the model first writes it
};
inline constexpr int kLabelHeightPx = 13;
inline constexpr std::array<LabelElement, 2> kLabelElements = {{
    {WindowLabel::LastUpdateTime, "Label_LastUpdateTime", 48, 153, "Last update time", 46},
    {WindowLabel::TimeToUpdate, "Label_TimeToUpdate", 204, 153, "Time until next update", 32},
}};

// The status box: its hit area, its four lines, the slider's track and thumb.
inline constexpr ElementRect kStatusAreaRect = {40, 70, 265, 64};
inline constexpr const char* kStatusAreaHint = "Right click for status box options";
inline constexpr int kStatusLineLeftPx = 46;
inline constexpr std::array<int, 4> kStatusLineTopsPx = {73, 87, 101, 115};
inline constexpr int kStatusLineHeightPx = 13;
constexpr ElementRect StatusLineRect(int index) {  // index 1 to 4
    return {kStatusLineLeftPx, kStatusLineTopsPx[index - 1], 250, kStatusLineHeightPx};
}
inline constexpr ElementRect kSliderAreaRect = {310, 72, 10, 62};
inline constexpr int kSliderLeftPx = 310;
inline constexpr int kSliderSizePx = 10;
inline constexpr const char* kSliderHint = "Scroll the status message box";

inline constexpr const char* kClearMessagesCaption = "&Clear Messages";
inline constexpr const char* kFollowLastEntryCaption = "&Follow Last Entry";

// The tray menu, top to bottom; the two web links sit in the "Weblinks" submenu.
struct TrayMenuEntry {
    TrayMenuItem item;
    const char* caption;  // nullptr: a separator
    bool inWeblinks;
    const char* name;
};
inline constexpr std::array<TrayMenuEntry, 11> kTrayMenuEntries = {{
    {TrayMenuItem::Open, "&Open", false, "Popup_Open"},
    {TrayMenuItem::Refresh, "&Refresh", false, "Popup_Refresh"},
    {TrayMenuItem::Line3, nullptr, false, "Popup_Line3"},
    {TrayMenuItem::Weblinks, "Weblinks", false, "Popup_Weblinks"},
    {TrayMenuItem::GotoLumafort, kMakerWebAddress, true, "Popup_GotoLumafort"},
    {TrayMenuItem::GotoNodara, kServiceWebAddress, true, "Popup_GotoNodara"},
    {TrayMenuItem::About, "&About", false, "Popup_About"},
    {TrayMenuItem::Line1, nullptr, false, "Popup_Line1"},
    {TrayMenuItem::Hide, "&Hide", false, "Popup_Hide"},
    {TrayMenuItem::Line2, nullptr, false, "Popup_Line2"},
    {TrayMenuItem::Exit, "&Exit", false, "Popup_Exit"},
}};

// The about window: the picture, the two link hot areas, the splash's cover-up and the OK button.
inline constexpr std::array<WebLinkElement, 2> kAboutWebLinkElements = {{
    {WebLink::Service, "Image_DNS_URLButton", {74, 22, 112, 42}, kServiceWebAddress},
    {WebLink::Maker, "Image_URLButton", {72, 152, 185, 57}, kMakerWebAddress},
}};
inline constexpr ElementRect kAboutCoverupRect = {98, 177, 134, 25};
inline constexpr ElementRect kAboutOkButtonRect = {163, 304, 75, 25};
inline constexpr const char* kAboutOkCaption = "OK";

// The window's timers: the splash opens right after the message loop starts, the start-up update
// runs a second after creation, and the countdown ticks every second. The event-driven update's
// timer is started with the delay the model asks for; this is only its fallback.
constexpr int TimerPeriodMs(WindowTimer timer) {
    switch (timer) {
        case WindowTimer::Splash:
            return 10;
        case WindowTimer::InitialUpdate:
        case WindowTimer::UpdateTime:
        case WindowTimer::UpdateSoon:
            return 1000;
    }
    return 0;
}

// Names of the skin's pictures, as the resources and files that hold them are named.
inline constexpr const char* kBackgroundPictureName = "background";
inline constexpr const char* kSliderPictureName = "slider";
inline constexpr const char* kAboutPictureName = "about";
inline constexpr const char* kCoverupPictureName = "coverup";
inline constexpr const char* kIconName = "icon";

constexpr const char* PictureName(Picture picture) {
    constexpr const char* names[] = {
        nullptr,
        "refresh_over",
        "refresh_on",
        "accept_over",
        "accept_on",
        "accept_disabled",
        "about_over",
        "about_on",
        "exit_over",
        "exit_on",
        "hide_over",
        "hide_on",
        "scroll_up_over",
        "scroll_up_on",
        "scroll_down_over",
        "scroll_down_on",
        "interval_up_over",
        "interval_up_on",
        "interval_down_over",
        "interval_down_on",
        "alt_port_over",
        "alt_port_on",
        "alt_port_checked",
        "alt_port_checked_over",
        "alt_port_checked_on",
    };
    return names[static_cast<int>(picture)];
}
inline constexpr int kPictureCount = static_cast<int>(Picture::AltPortCheckedOn) + 1;

}  // namespace lumafort
