// A transparent one-line label of a skinned window (the status lines, the last-update time and
// the countdown): a child window whose text is the line it shows, drawn over the parent's own
// picture. It takes no pointer input: the parent handles the pointer over it.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/win32_window.h"
#include "platform/win32/window_font.h"

namespace lumafort {

// Paints what a window shows beneath its transparent children: the whole scene, drawn into `dc`
// with the window's point `origin` at the context's top-left.
class BackdropPainter {
  public:
    virtual ~BackdropPainter() = default;
    virtual void PaintBackdrop(HDC dc, POINT origin) = 0;
};

inline constexpr const char* kLabelClassName = "TLabel";

class TransparentLabel : public Win32Window {
  public:
    static void RegisterClass(HINSTANCE instance);

    // A fixed-size label has the given width; an auto-sized one takes its text's width. The
    // parent, font and painter must outlive the label.
    TransparentLabel(HINSTANCE instance, HWND parent, RECT bounds, bool autoSize,
                     const WindowFont& font, BackdropPainter& painter);

    void SetText(const std::string& text);
    // Moves the label to `bounds` (an auto-sized one takes its text's width again there).
    void MoveTo(RECT bounds);
    RECT Bounds() const { return bounds_; }

  protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    void Paint();

    bool autoSize_;
    const WindowFont& font_;
    BackdropPainter& painter_;
    RECT bounds_;
    std::string text_;
};

}  // namespace lumafort
