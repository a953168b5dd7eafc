// The notification-area icon of the main window and its popup menu.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "ui/window_elements.h"

namespace lumafort {

// The icon record is built afresh for each call. Its size is the form with the 128-character tip
// and the balloon fields: 488 bytes in a 32-bit program, 504 in a 64-bit one, whose handles are
// 8 bytes wide.
class TrayIcon {
  public:
    TrayIcon(HWND window, HICON icon) : window_(window), icon_(icon) {}

    void Add() const;
    // Adds the icon with another look and tip (in UTF-16, cut to the record's 127 units).
    void Add(HICON icon, const std::string& tip) const;
    void Delete() const;
    // Changes the icon and the tip (in UTF-16, cut to the record's 127 units) of the added icon.
    void Modify(HICON icon, const std::string& tip) const;
    // The icon's place on the screen; false when the shell cannot tell.
    bool ScreenRect(RECT& rect) const;
    // Gives the keyboard focus back to the notification area, once a menu opened from it with
    // the keyboard has closed.
    void ReturnFocus() const;
    // Shows a balloon from the icon: `warning` picks the warning symbol over the information one.
    void ShowBalloon(const std::string& title, const std::string& text, bool warning) const;

  private:
    HWND window_;
    HICON icon_;
};

// The tray menu's items and which of them are visible; builds the menu when it opens.
class TrayMenu {
  public:
    TrayMenu();

    void SetItemVisible(TrayMenuItem item, bool visible);
    bool ItemVisible(TrayMenuItem item) const { return visible_[static_cast<int>(item)]; }

    // Opens the menu with its top-left corner at `at` (screen pixels), owned by `window`, and
    // returns the chosen item, if any.
    bool Track(HWND window, POINT at, TrayMenuItem& chosen) const;

  private:
    std::array<bool, 11> visible_{};
};

}  // namespace lumafort
