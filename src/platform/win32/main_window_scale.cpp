// The main window at its screen's resolution: the element tables stay in layout units (96 DPI),
// the window scales them, its font and its pictures to the screen, and turns pointer positions
// back into layout units before any hit test.
#include "platform/win32/main_window.h"

#include <commctrl.h>

#include "ui/window_scale.h"

namespace lumafort {

namespace {

// GetDpiForWindow came with Windows 10 1607; before it, the whole system had one resolution.
int WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    // Looked up once and kept. On systems without the export the pointer stays null, and each call
    // goes straight to the screen's resolution.
    static const auto getDpiForWindow =
        reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        // Zero comes back for a window the function cannot use, and the screen's resolution is
        // taken instead.
        if (dpi != 0) {
            return static_cast<int>(dpi);
        }
    }
    WindowDc screen(nullptr);
    return ::GetDeviceCaps(screen.get(), LOGPIXELSY);
}

}  // namespace

RECT MainWindow::Px(const ElementRect& rect) const {
    return ToRect(ScaleRect(rect, scale_));
}

int MainWindow::Px(int layoutUnits) const {
    return LayoutToPixels(layoutUnits, scale_);
}

POINT MainWindow::ToLayout(POINT client) const {
    return {PixelsToLayout(client.x, scale_), PixelsToLayout(client.y, scale_)};
}

int MainWindow::TextWidthInLayout(std::string_view text) const {
    const int pixels = font_.Measure(text).cx;
    // Rounds up, so a text never measures narrower in layout units than it draws. At scale 125,
    // 150 pixels give 120 units and 151 pixels give (15100 + 124) / 125 = 121.
    return (pixels * 100 + scale_ - 1) / scale_;
}

void MainWindow::TakeWindowScale() {
    ApplyScale(ScalePercentOfDpi(WindowDpi(Handle())), nullptr);
}

// Order matters: scale_ and the font are set first because every Px call below reads scale_. The
// labels are moved before UpdateTooltipRects, which reads their bounds.
void MainWindow::ApplyScale(int scalePercent, const RECT* suggested) {
    scale_ = scalePercent;
    font_.SetScale(scalePercent);
    const int width = Px(kMainClientWidthPx);
    const int height = Px(kMainClientHeightPx);
    // The system's suggested rect is taken whole, place and size; otherwise only the size changes
    // and the window stays where it is.
    if (suggested != nullptr) {
        ::SetWindowPos(Handle(), nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        ::SetWindowPos(Handle(), nullptr, 0, 0, width, height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Each edit field is moved to its scaled rect and given the rescaled font; the TRUE asks the
    // field to redraw with it.
    for (const EditFieldElement& element : kEditFieldElements) {
        const HWND field = fields_[static_cast<int>(element.field)];
        const RECT bounds = Px(element.rect);
        ::SetWindowPos(field, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                       bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
        ::SendMessageA(field, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
    }
    for (int i = 0; i < kVisibleStatusLines; ++i) {
        statusLines_[i]->MoveTo(Px(StatusLineRect(i + 1)));
    }
    for (const LabelElement& element : kLabelElements) {
        const int left = Px(element.left);
        const int top = Px(element.top);
        // The right edge equals the left, so only the place and the scaled height are given here.
        labels_[static_cast<int>(element.label)]->MoveTo(
            {left, top, left, Px(element.top + kLabelHeightPx)});
    }
    UpdateTooltipRects();
    ::InvalidateRect(Handle(), nullptr, FALSE);
}

std::optional<LRESULT> MainWindow::OnScaleEvent(UINT message, WPARAM wParam, LPARAM lParam) {
    // nullopt tells the caller the message was not handled here; 0 is the answer WM_DPICHANGED
    // expects when handled.
    if (message != WM_DPICHANGED) {
        return std::nullopt;
    }
    // The window moved to a screen of another resolution, or the user changed it: the system
    // suggests the place and size the window should take there.
    ApplyScale(ScalePercentOfDpi(LOWORD(wParam)), reinterpret_cast<const RECT*>(lParam));
    return 0;
}

void MainWindow::UpdateTooltipRects() {
    if (tooltips_ == nullptr) {
        return;
    }
    UINT_PTR id = 1;
    // Tool ids count up from 1 in the order of the calls below: buttons, web links, status area,
    // slider area. Reordering these calls changes which tool gets which rect.
    const auto update = [this, &id](const ElementRect& rect) {
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = Handle();
        tool.uId = id++;
        tool.rect = Px(rect);
        ::SendMessageA(tooltips_, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
    };
    for (const ImageButtonElement& element : kImageButtonElements) {
        update(element.rect);
    }
    for (const WebLinkElement& element : kMainWebLinkElements) {
        update(element.rect);
    }
    update(kStatusAreaRect);
    update(kSliderAreaRect);
    for (const LabelElement& element : kLabelElements) {
        // Label bounds are already in pixels, so they go in without Px, under each label's own
        // tool id.
        const RECT bounds = labels_[static_cast<int>(element.label)]->Bounds();
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = Handle();
        tool.uId = LabelToolId(element.label);
        tool.rect = bounds;
        ::SendMessageA(tooltips_, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

}  // namespace lumafort
