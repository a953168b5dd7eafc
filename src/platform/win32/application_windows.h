// The application's own hidden window, which carries the title and owns the program's windows
// (so the program has no task-bar button), and InvisMainForm, the hidden main window whose
// closing ends the message loop.
#pragma once

#include <windows.h>

#include "platform/win32/win32_window.h"

namespace lumafort {

class ApplicationWindow : public Win32Window {
  public:
    static void RegisterClass(HINSTANCE instance, HICON icon);
    explicit ApplicationWindow(HINSTANCE instance);

  protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class InvisMainForm : public Win32Window {
  public:
    static void RegisterClass(HINSTANCE instance);
    // Created hidden, owned by the application's window, which it hides.
    InvisMainForm(HINSTANCE instance, HWND application);

  protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace lumafort
