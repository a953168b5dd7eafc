// The shared window procedure and the event boundary around every message.
#include "platform/win32/win32_window.h"

#include <stdexcept>
#include <utility>

#include "app/event_boundary.h"
#include "ui/window_elements.h"

namespace lumafort {

namespace {

// The window property that links an HWND to its Win32Window object.
constexpr const char* kObjectProperty = "Lumafort.Window";

// A function-local static, so the default handler is in place before any window exists.
std::function<void(const std::string&)>& ErrorHandler() {
    static std::function<void(const std::string&)> handler = ShowApplicationErrorBox;
    return handler;
}

}  // namespace

void ShowApplicationErrorBox(const std::string& text) {
    ::MessageBoxA(nullptr, text.c_str(), kApplicationTitle, MB_ICONERROR);
}

Win32Window::~Win32Window() {
    DestroyWindowHandle();
}

// Null for a window that has no bound object, either before WM_NCCREATE or after it has been
// unbound.
Win32Window* Win32Window::FromHandle(HWND window) {
    return static_cast<Win32Window*>(::GetPropA(window, kObjectProperty));
}

void Win32Window::RegisterWindowClass(HINSTANCE instance, const char* className, UINT style,
                                      HICON icon) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hIconSm = icon;
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    // An existing class is accepted, so registering the same class twice does not throw.
    if (::RegisterClassExA(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw std::runtime_error(std::string("Cannot register the window class ") + className);
    }
}

void Win32Window::SetEventErrorHandler(std::function<void(const std::string&)> handler) {
    // An empty handler brings back the message box.
    ErrorHandler() = handler ? std::move(handler) : ShowApplicationErrorBox;
}

void Win32Window::CreateWindowHandle(DWORD exStyle, const char* className, const char* title,
                                     DWORD style, RECT bounds, HWND owner, HINSTANCE instance) {
    const HWND created = ::CreateWindowExA(
        exStyle, className, title, style, bounds.left, bounds.top, bounds.right - bounds.left,
        bounds.bottom - bounds.top, owner, nullptr, instance, this);
    if (created == nullptr) {
        throw std::runtime_error(std::string("Cannot create the window ") + className);
    }
}

void Win32Window::DestroyWindowHandle() {
    if (window_ != nullptr) {
        const HWND window = window_;
        // Unbinds before DestroyWindow, so the messages sent while the window is destroyed go to
        // DefWindowProcA. During the destructor, that also keeps them away from a derived object
        // that is already gone.
        window_ = nullptr;
        ::RemovePropA(window, kObjectProperty);
        ::DestroyWindow(window);
    }
}

LRESULT CALLBACK Win32Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that come before WM_NCCREATE find no object and go to DefWindowProcA.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* object = static_cast<Win32Window*>(create->lpCreateParams);
        object->window_ = window;
        ::SetPropA(window, kObjectProperty, object);
    }
    Win32Window* object = FromHandle(window);
    if (object == nullptr) {
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    // WM_NCDESTROY is a window's last message; unbinding here clears window_ for windows that are
    // not destroyed through DestroyWindowHandle.
    if (message == WM_NCDESTROY) {
        ::RemovePropA(window, kObjectProperty);
        object->window_ = nullptr;
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    LRESULT result = 0;
    // ErrorHandler() is read when an error happens, so a handler set later also applies to windows
    // created earlier.
    RunEvent([&] { result = object->OnMessage(message, wParam, lParam); },
             [](const std::string& text) { ErrorHandler()(text); });
    return result;
}

}  // namespace lumafort
