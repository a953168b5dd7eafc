// The keyboard: Tab moves the focus through the fields and the drawn elements in the window's tab
// order, Space and Enter press the focused element, Up and Down change the interval while its box
// has the focus, and Shift+F10 or the menu key open the status box's menu. The drawn focus mark
// shows once the keyboard has been used, as the system's focus cues do.
#include "platform/win32/main_window.h"
#include "ui/window_accessibility.h"

namespace lumafort {

namespace {

// Two colours of the skin, in turn along the mark: one of them stands out on every part of it, the
// dark header and the blue buttons as well as the light body.
constexpr COLORREF kFocusMarkDark = RGB(12, 29, 52);
constexpr COLORREF kFocusMarkLight = RGB(255, 255, 255);

bool KeyHeld(int key) {
    return ::GetKeyState(key) < 0;
}

bool Repeated(const MSG& key) {
    return (key.lParam & (1L << 30)) != 0;
}

}  // namespace

std::optional<WindowElementId> MainWindow::FocusedElement() const {
    const HWND focus = ::GetFocus();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (focus == fields_[i]) {
            return ElementOf(static_cast<EditField>(i));
        }
    }
    if (focus == Handle()) {
        return drawnFocus_;
    }
    return std::nullopt;
}

bool MainWindow::OnWindowKey(const MSG& key) {
    if (form_ == nullptr) {
        return false;
    }
    const std::optional<WindowElementId> focused = FocusedElement();
    const bool drawn = focused.has_value() && focused->kind != ElementKind::Field;
    const auto virtualKey = static_cast<int>(key.wParam);
    if (key.message == WM_KEYDOWN) {
        switch (virtualKey) {
            case VK_TAB:
                if (KeyHeld(VK_CONTROL) || KeyHeld(VK_MENU)) {
                    return false;
                }
                MoveFocus(focused.value_or(ElementOf(WindowLabel::LastUpdateTime)),
                          !KeyHeld(VK_SHIFT));
                return true;
            case VK_UP:
            case VK_DOWN:
                return OnArrowKey(focused, virtualKey == VK_UP);
            case VK_SPACE:
            case VK_RETURN:
                if (!drawn) {
                    return false;
                }
                ShowFocusCues();
                if (!Repeated(key)) {
                    DoDefaultAction(*form_, *focused);
                }
                return true;
            default:
                return false;
        }
    }
    // The rest of a Space or Enter that pressed a drawn element is not for the dialog manager,
    // which would take Enter as its default button's.
    const bool pressKey = virtualKey == VK_SPACE || virtualKey == VK_RETURN;
    return drawn && pressKey && (key.message == WM_KEYUP || key.message == WM_CHAR);
}

bool MainWindow::OnArrowKey(const std::optional<WindowElementId>& focused, bool up) {
    if (focused == ElementOf(EditField::UpdateInterval)) {
        up ? form_->Action_IntervalUp() : form_->Action_IntervalDown();
        return true;
    }
    if (focused == kStatusBoxElement) {
        up ? form_->Log().Action_StatusUp() : form_->Log().Action_StatusDown();
        return true;
    }
    return false;
}

void MainWindow::MoveFocus(WindowElementId from, bool forward) {
    ShowFocusCues();
    FocusElement(NextTabStop(*form_, from, forward));
}

void MainWindow::FocusElement(WindowElementId element) {
    if (element.kind == ElementKind::Field) {
        const HWND field = fields_[element.index];
        ::SetFocus(field);
        // As the dialog manager does when Tab brings the focus to an edit.
        ::SendMessageA(field, EM_SETSEL, 0, -1);
        return;
    }
    InvalidateFocusMark();
    drawnFocus_ = element;
    ::SetFocus(Handle());
    InvalidateFocusMark();
    FocusAnnounced();
}

void MainWindow::ShowFocusCues() {
    ::SendMessageA(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
}

bool MainWindow::FocusMarkShown() const {
    if (!drawnFocus_.has_value() || ::GetFocus() != Handle()) {
        return false;
    }
    const LRESULT state = ::SendMessageA(Handle(), WM_QUERYUISTATE, 0, 0);
    return (state & UISF_HIDEFOCUS) == 0;
}

ElementRect MainWindow::ElementBounds(WindowElementId element) const {
    return AccessibleElementOf(*form_, element,
                               [this](std::string_view text) { return font_.Measure(text).cx; })
        .rect;
}

void MainWindow::InvalidateFocusMark() {
    if (drawnFocus_.has_value() && form_ != nullptr) {
        InvalidateElement(ElementBounds(*drawnFocus_));
    }
}

// A dotted frame along the inside of the element's edge.
void MainWindow::PaintFocusMark(HDC dc, POINT offset) {
    if (form_ == nullptr || !FocusMarkShown()) {
        return;
    }
    const ElementRect rect = ElementBounds(*drawnFocus_);
    const int left = offset.x + rect.left;
    const int top = offset.y + rect.top;
    const int right = left + rect.width - 1;
    const int bottom = top + rect.height - 1;
    int step = 0;
    const auto dot = [&](int x, int y) {
        ::SetPixel(dc, x, y, (step++ / 2) % 2 == 0 ? kFocusMarkDark : kFocusMarkLight);
    };
    for (int x = left; x < right; ++x) {
        dot(x, top);
    }
    for (int y = top; y < bottom; ++y) {
        dot(right, y);
    }
    for (int x = right; x > left; --x) {
        dot(x, bottom);
    }
    for (int y = bottom; y > top; --y) {
        dot(left, y);
    }
}

void MainWindow::OnKeyboardContextMenu() {
    const std::optional<WindowElementId> focused = FocusedElement();
    if (focused != kStatusBoxElement && focused != ElementOf(ImageButton::ScrollUp) &&
        focused != ElementOf(ImageButton::ScrollDown)) {
        return;
    }
    POINT corner{kStatusAreaRect.left, kStatusAreaRect.top + kStatusAreaRect.height};
    ::ClientToScreen(Handle(), &corner);
    OpenStatusMenu(corner);
}

}  // namespace lumafort
