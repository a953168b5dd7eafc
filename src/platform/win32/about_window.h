// The about window and, in its splash mode, the picture shown once at start-up: a fresh window
// for each showing, run modally over its owner and destroyed when it closes.
#pragma once

#include <windows.h>

#include "app/about_form.h"
#include "platform/win32/skin.h"
#include "platform/win32/win32_window.h"
#include "platform/win32/window_accessible.h"
#include "platform/win32/window_font.h"

namespace lumafort {

// Posted by the screen readers' object: run an element's default action (wParam: its kind,
// lParam: its index) once their call has returned.
inline constexpr UINT kAboutDefaultActionMessage = WM_APP + 4;

class AboutWindow : public Win32Window, private AboutFormView, private AccessibleHost {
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
    ~AboutWindow() override;

    void CloseModal(int result) override;
    void SetSplashTimerEnabled(bool enabled) override;
    void RunCommandLine(const std::string& commandLine) override;

    void Paint();
    // The link under a point of the client area, in pixels; -1 for none.
    int LinkAt(POINT client) const;
    int Px(int layoutUnits) const;
    void ClickLink(int index);

    // Screen readers (about_window_accessible.cpp): the version line, the two links and OK.
    HWND AccessibleWindow() override;
    std::vector<AccessibleElement> CurrentElements() override;
    std::optional<WindowElementId> CurrentFocus() override;
    RECT ScreenBounds(const ElementRect& rect) override;
    std::optional<WindowElementId> ElementAtScreen(POINT point) override;
    bool PostDefaultAction(WindowElementId element) override;
    void TakeFocus(WindowElementId element) override;
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
    void RunDefaultAction(WindowElementId element);
    void ForgetAccessibleObject();

    TAboutForm form_;
    const Skin& skin_;
    const WindowFont& font_;
    // The scale of the main window's font, which this window shares.
    int scale_;
    HWND okButton_ = nullptr;
    int pressedLink_ = -1;
    bool closed_ = false;
    bool splashTimerWanted_ = false;
    WindowAccessible* accessible_ = nullptr;
};

}  // namespace lumafort
