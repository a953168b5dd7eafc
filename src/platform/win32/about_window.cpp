// The about and splash window: its frame by mode, the picture, the links, the OK button and the
// splash timer.
#include "platform/win32/about_window.h"

#include <windowsx.h>

#include "platform/win32/modal_loop.h"
#include "platform/win32/web_launcher.h"
#include "platform/win32/window_classes.h"
#include "ui/window_layout.h"
#include "ui/window_scale.h"

namespace lumafort {

namespace {

// The only timer of this window.
constexpr UINT_PTR kSplashTimerId = 1;
// The framed mode has a caption and a modal frame, and the splash has neither. Both stay above
// other windows.
constexpr DWORD kFramedStyle = WS_POPUP | WS_CAPTION;
constexpr DWORD kFramedExStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
constexpr DWORD kSplashStyle = WS_POPUP;
constexpr DWORD kSplashExStyle = WS_EX_TOPMOST;

// Grows the client size to the window size the styles need, then centres it on the primary screen;
// e.g. a 400x300 window on a 1920x1080 screen starts at (760, 390).
RECT CentredBounds(int clientWidth, int clientHeight, DWORD style, DWORD exStyle) {
    RECT frame{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return {left, top, left + width, top + height};
}

}  // namespace

void AboutWindow::RegisterClass(HINSTANCE instance, HICON icon) {
    RegisterWindowClass(instance, kAboutFormClassName, CS_DBLCLKS, icon);
}

void AboutWindow::ShowModal(HINSTANCE instance, HWND owner, AboutMode mode, const Skin& skin,
                            const WindowFont& font) {
    // The window lives in this stack frame: it and its accessible object are destroyed when
    // ShowModal returns.
    AboutWindow window(instance, owner, mode, skin, font);
    ::ShowWindow(window.Handle(), SW_SHOW);
    ::SetForegroundWindow(window.Handle());
    ::SetFocus(window.okButton_);
    // The loop is handed closed_, which only CloseModal sets.
    RunModalLoop(owner, window.closed_);
    // The owner takes the activation back before this window goes, so the focus does not move
    // to some other program's window.
    ::SetActiveWindow(owner);
}

AboutWindow::AboutWindow(HINSTANCE instance, HWND owner, AboutMode mode, const Skin& skin,
                         const WindowFont& font)
    : form_(*this, mode), skin_(skin), font_(font), scale_(font.ScalePercent()) {
    // Prepare runs before the window exists, so the border and client size it settles choose the
    // style and the bounds. A splash-timer request made during it is only stored.
    form_.Prepare();
    const DWORD style = form_.HasBorder() ? kFramedStyle : kSplashStyle;
    const DWORD exStyle = form_.HasBorder() ? kFramedExStyle : kSplashExStyle;
    CreateWindowHandle(
        exStyle, kAboutFormClassName, kAboutTitle, style,
        CentredBounds(Px(form_.ClientWidth()), Px(form_.ClientHeight()), style, exStyle), owner,
        instance);
    // The button's rectangle is in layout units, scaled to pixels by the shared font's percent.
    const ElementRect ok = ScaleRect(kAboutOkButtonRect, scale_);
    // IDOK as the control id brings its clicks, and Enter as the default button, to OnMessage as
    // WM_COMMAND with IDOK.
    okButton_ = ::CreateWindowExA(0, "BUTTON", kAboutOkCaption,
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, ok.left,
                                  ok.top, ok.width, ok.height, Handle(),
                                  reinterpret_cast<HMENU>(IDOK), instance, nullptr);
    ::SendMessageA(okButton_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    // The model asks for the splash timer while it prepares, before the window exists.
    SetSplashTimerEnabled(splashTimerWanted_);
}

AboutWindow::~AboutWindow() {
    ForgetAccessibleObject();
}

// Only hides the window and ignores the result. The window is destroyed when ShowModal's frame
// ends.
void AboutWindow::CloseModal(int) {
    closed_ = true;
    ::ShowWindow(Handle(), SW_HIDE);
}

// The wish is stored first, so a call made before the window exists still takes effect when the
// constructor replays it.
void AboutWindow::SetSplashTimerEnabled(bool enabled) {
    splashTimerWanted_ = enabled;
    if (Handle() == nullptr) {
        return;
    }
    if (enabled) {
        ::SetTimer(Handle(), kSplashTimerId, kSplashTimerPeriodMs, nullptr);
    } else {
        ::KillTimer(Handle(), kSplashTimerId);
    }
}

void AboutWindow::RunCommandLine(const std::string& commandLine) {
    OpenWebLink(commandLine);
}

LRESULT AboutWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Returning 1 skips erasing. Paint covers the whole client area from an off-screen bitmap,
        // which avoids flicker.
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                form_.AboutOKButtonClick();
            }
            return 0;
        case WM_TIMER:
            if (wParam == kSplashTimerId) {
                form_.Timer_SplashTimer();
            }
            return 0;
        // Only over the client area with links enabled does a link turn the pointer into a hand.
        // Every other case falls through to default handling.
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && form_.LinksEnabled()) {
                POINT pointer{};
                ::GetCursorPos(&pointer);
                ::ScreenToClient(Handle(), &pointer);
                if (LinkAt(pointer) >= 0) {
                    ::SetCursor(::LoadCursorA(nullptr, IDC_HAND));
                    return TRUE;
                }
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A press remembers the link it fell on and captures the mouse, so the release is seen
            // even outside the window.
            pressedLink_ = LinkAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (pressedLink_ >= 0) {
                ::SetCapture(Handle());
            }
            return 0;
        case WM_LBUTTONUP: {
            const int pressed = pressedLink_;
            pressedLink_ = -1;
            ::ReleaseCapture();
            // A link opens only when press and release fall on the same link, so dragging off it
            // cancels the click.
            if (pressed >= 0 && LinkAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) == pressed) {
                ClickLink(pressed);
            }
            return 0;
        }
        case WM_CLOSE:
            return 0;  // closed only by OK, Enter or the splash timer
        case WM_GETOBJECT:
            return OnGetObject(wParam, lParam);
        case kAboutDefaultActionMessage:
            // Rebuilds the element from the kind and index that PostDefaultAction packed into
            // wParam and lParam.
            RunDefaultAction({static_cast<ElementKind>(wParam), static_cast<int>(lParam)});
            return 0;

        default:
            break;
    }
    return ::DefWindowProcA(Handle(), message, wParam, lParam);
}

int AboutWindow::Px(int layoutUnits) const {
    return LayoutToPixels(layoutUnits, scale_);
}

// Converts the pointer back to layout units and returns the index of the first link rectangle
// holding it, matching kAboutWebLinkElements.
int AboutWindow::LinkAt(POINT client) const {
    const POINT point{PixelsToLayout(client.x, scale_), PixelsToLayout(client.y, scale_)};
    for (std::size_t i = 0; i < kAboutWebLinkElements.size(); ++i) {
        if (kAboutWebLinkElements[i].rect.Contains(point.x, point.y)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Any link other than the maker's is taken as the DNS one.
void AboutWindow::ClickLink(int index) {
    if (kAboutWebLinkElements[index].link == WebLink::Maker) {
        form_.URLLabelClick();
    } else {
        form_.Image_DNS_URLButtonClick();
    }
}

void AboutWindow::Paint() {
    PaintScope paint(Handle());
    RECT client{};
    ::GetClientRect(Handle(), &client);
    // Composes in a memory bitmap the size of the client area, then copies it in one BitBlt. The
    // order is the face colour, the picture, then the cover when the form shows it.
    MemoryDc composed(paint.get());
    GdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(paint.get(), client.right, client.bottom));
    SelectedObject selected(composed.get(), bitmap.get());
    ::FillRect(composed.get(), &client, ::GetSysColorBrush(COLOR_BTNFACE));
    // Pictures are picked at the same scale as the layout.
    const SkinSet& pictures = skin_.At(scale_);
    DrawPictureInto(composed.get(), pictures.About(),
                    {0, 0, Px(kAboutPictureWidthPx), Px(kAboutPictureHeightPx)});
    if (form_.CoverupVisible()) {
        const ElementRect cover = ScaleRect(kAboutCoverupRect, scale_);
        DrawPictureInto(
            composed.get(), pictures.Coverup(),
            {cover.left, cover.top, cover.left + cover.width, cover.top + cover.height});
    }
    ::BitBlt(paint.get(), 0, 0, client.right, client.bottom, composed.get(), 0, 0, SRCCOPY);
}

}  // namespace lumafort
