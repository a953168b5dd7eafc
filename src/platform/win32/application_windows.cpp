// The two hidden windows of the program.
#include "platform/win32/application_windows.h"

#include "platform/win32/window_classes.h"
#include "ui/window_elements.h"

namespace lumafort {

namespace {

// The hidden form's width and height in pixels, used only as the size of the window rectangle it
// is created with.
constexpr int kInvisFormWidthPx = 145;
constexpr int kInvisFormHeightPx = 97;
constexpr const char* kInvisFormTitle = "InvisMainForm";

}  // namespace

void ApplicationWindow::RegisterClass(HINSTANCE instance, HICON icon) {
    RegisterWindowClass(instance, kApplicationClassName, 0, icon);
}

ApplicationWindow::ApplicationWindow(HINSTANCE instance) {
    // The application window is created with an all-zero rectangle and no owner; InvisMainForm's
    // constructor later takes it as owner and hides it.
    CreateWindowHandle(0, kApplicationClassName, kApplicationTitle,
                       WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                       {0, 0, 0, 0}, nullptr, instance);
}

// Every message goes to the default window procedure.
LRESULT ApplicationWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(Handle(), message, wParam, lParam);
}

// The form's class is registered without an icon.
void InvisMainForm::RegisterClass(HINSTANCE instance) {
    RegisterWindowClass(instance, kInvisFormClassName, 0, nullptr);
}

InvisMainForm::InvisMainForm(HINSTANCE instance, HWND application) {
    CreateWindowHandle(0, kInvisFormClassName, kInvisFormTitle, WS_OVERLAPPEDWINDOW,
                       {0, 0, kInvisFormWidthPx, kInvisFormHeightPx}, application, instance);
    ::ShowWindow(application, SW_HIDE);
}

LRESULT InvisMainForm::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Closing destroys the form, and its WM_DESTROY posts WM_QUIT with exit code 0, so closing
        // this one window ends the message loop.
        case WM_CLOSE:
            ::DestroyWindow(Handle());
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcA(Handle(), message, wParam, lParam);
    }
}

}  // namespace lumafort
