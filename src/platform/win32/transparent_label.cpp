// Transparent labels: the parent's scene beneath, the text on top, composed off-screen.
#include "platform/win32/transparent_label.h"

#include "platform/win32/contrast.h"

namespace lumafort {

void TransparentLabel::RegisterClass(HINSTANCE instance) {
    RegisterWindowClass(instance, kLabelClassName, 0, nullptr);
}

TransparentLabel::TransparentLabel(HINSTANCE instance, HWND parent, RECT bounds, bool autoSize,
                                   const WindowFont& font, BackdropPainter& painter)
    : autoSize_(autoSize), font_(font), painter_(painter), bounds_(bounds) {
    // The window starts with no text; SetText supplies it.
    CreateWindowHandle(0, kLabelClassName, "", WS_CHILD | WS_VISIBLE, bounds, parent, instance);
}

void TransparentLabel::SetText(const std::string& text) {
    // text_ is kept for Paint and for remeasuring in MoveTo.
    text_ = text;
    ::SetWindowTextA(Handle(), text.c_str());
    if (autoSize_) {
        // With auto-size only the width follows the text; the left edge and the height stay.
        bounds_.right = bounds_.left + font_.Measure(text).cx;
        ::SetWindowPos(Handle(), nullptr, bounds_.left, bounds_.top, bounds_.right - bounds_.left,
                       bounds_.bottom - bounds_.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::InvalidateRect(Handle(), nullptr, FALSE);
}

void TransparentLabel::MoveTo(RECT bounds) {
    bounds_ = bounds;
    if (autoSize_) {
        bounds_.right = bounds_.left + font_.Measure(text_).cx;
    }
    ::SetWindowPos(Handle(), nullptr, bounds_.left, bounds_.top, bounds_.right - bounds_.left,
                   bounds_.bottom - bounds_.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(Handle(), nullptr, FALSE);
}

LRESULT TransparentLabel::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCHITTEST:
            // Mouse input passes through to the window beneath, so the label never takes clicks.
            return HTTRANSPARENT;
        case WM_ERASEBKGND:
            // The background is reported as erased because Paint composes every pixel itself.
            return 1;
        case WM_PAINT:
            Paint();
            return 0;
        default:
            return ::DefWindowProcA(Handle(), message, wParam, lParam);
    }
}

void TransparentLabel::Paint() {
    PaintScope paint(Handle());
    RECT client{};
    ::GetClientRect(Handle(), &client);
    // A label with no width or height, such as an auto-sized one with empty text, has nothing to
    // draw.
    if (client.right <= 0 || client.bottom <= 0) {
        return;
    }
    MemoryDc composed(paint.get());
    // The label is composed in an off-screen bitmap and copied in one BitBlt, so the backdrop and
    // the text never show separately.
    GdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(paint.get(), client.right, client.bottom));
    SelectedObject selected(composed.get(), bitmap.get());
    const TextColours colours = FieldColours();
    if (colours.opaque) {
        GdiObject<HBRUSH> background(::CreateSolidBrush(colours.background));
        ::FillRect(composed.get(), &client, background.get());
    } else {
        // The parent's scene is painted from the label's own top-left corner, so the backdrop
        // lines up with what surrounds the label.
        painter_.PaintBackdrop(composed.get(), {bounds_.left, bounds_.top});
    }
    font_.Draw(composed.get(), text_, client, colours.text);
    ::BitBlt(paint.get(), 0, 0, client.right, client.bottom, composed.get(), 0, 0, SRCCOPY);
}

}  // namespace lumafort
