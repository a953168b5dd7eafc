// The base of the program's windows: one window procedure maps a window handle to its C++ object
// and runs the object's handler for every message inside the event boundary, so an error that
// escapes a message is shown in the error box and the program goes on.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace lumafort {

class Win32Window {
  public:
    Win32Window() = default;
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    HWND Handle() const { return window_; }

    // The object of one of the program's windows; nullptr for any other window.
    static Win32Window* FromHandle(HWND window);

    // Registers a window class whose windows run through the shared window procedure.
    static void RegisterWindowClass(HINSTANCE instance, const char* className, UINT style,
                                    HICON icon);

    // Where errors that escape a message go; the error box of the application by default.
    static void SetEventErrorHandler(std::function<void(const std::string&)> handler);

  protected:
    // Creates the window; the object receives every message from WM_NCCREATE on. Throws when
    // the window cannot be created.
    void CreateWindowHandle(DWORD exStyle, const char* className, const char* title, DWORD style,
                            RECT bounds, HWND owner, HINSTANCE instance);
    void DestroyWindowHandle();

    // The window's own handling; DefWindowProc for what it leaves alone.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};

// Shows an error that escaped an event: the error icon, the application title as caption.
void ShowApplicationErrorBox(const std::string& text);

}  // namespace lumafort
