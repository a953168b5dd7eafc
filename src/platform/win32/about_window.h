// The about window and, in its splash mode, the picture shown once at start-up: a fresh window
// for each showing, run modally over its owner and destroyed when it closes.
#pragma once

#include <windows.h>

#include "app/about_form.h"
#include "platform/win32/skin.h"
#include "platform/win32/win32_window.h"
#include "platform/win32/window_font.h"

namespace lumafort {

class AboutWindow : public Win32Window, private AboutFormView {
  public:
    static void RegisterClass(HINSTANCE instance, HICON icon);

    // Shows the window in `mode` over `owner` and returns when it has closed.
    static void ShowModal(HINSTANCE instance, HWND owner, AboutMode mode, const Skin& skin,
                          const WindowFont& font);

  protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    AboutWindow(HINSTANCE instance, HWND owner, AboutMode mode, const Skin& skin,
                const WindowFont& font);

    void CloseModal(int result) override;
    void SetSplashTimerEnabled(bool enabled) override;
    void RunCommandLine(const std::string& commandLine) override;

    void Paint();
    // The link hot area at a client point, or -1.
    // The link under a point of the client area, in pixels; -1 for none.
    int LinkAt(POINT client) const;
    int Px(int layoutUnits) const;
    void ClickLink(int index);

    TAboutForm form_;
    const Skin& skin_;
    const WindowFont& font_;
    // The scale of the main window's font, which this window shares.
    int scale_;
    HWND okButton_ = nullptr;
    int pressedLink_ = -1;
    bool closed_ = false;
    bool splashTimerWanted_ = false;
};

}  // namespace lumafort
