// The windows' text font, "MS Sans Serif" at 8 points, and the one way text is measured and drawn
// in it, so that what the status log measures is what the window shows. At a scale other than
// 100 % the face is TrueType's "Microsoft Sans Serif" at the scaled size: the raster face has no
// other sizes.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/win32/gdi_handles.h"

namespace lumafort {

class WindowFont {
  public:
    // Throws when the font cannot be created.
    explicit WindowFont(int scalePercent = 100);

    HFONT get() const { return font_.get(); }
    int ScalePercent() const { return scalePercent_; }
    // Takes the font of another scale; the windows that use it must be given it again.
    void SetScale(int scalePercent);

    // Width and height in pixels of `text` in this font, measured on the screen's device context.
    SIZE Measure(std::string_view text) const;
    // Draws `text` transparently at the top-left of `bounds` in `colour`.
    void Draw(HDC dc, std::string_view text, RECT bounds, COLORREF colour) const;

  private:
    int scalePercent_;
    GdiObject<HFONT> font_;
};

}  // namespace lumafort
