// Creating the window font and measuring and drawing one line of text with the same flags.
#include "platform/win32/window_font.h"

#include <stdexcept>

#include "ui/window_layout.h"
#include "ui/window_scale.h"

namespace lumafort {

namespace {

constexpr int kPointsPerInch = 72;
constexpr UINT kTextFlags = DT_EXPANDTABS;

constexpr const char* kScaledFontName = "Microsoft Sans Serif";

HFONT CreateWindowFont(int scalePercent) {
    // The scale acts as a dpi: at 200 % the dpi doubles, and so does the pixel height below.
    const int dpi = ::MulDiv(kLayoutDpi, scalePercent, 100);
    // The height is negative so CreateFontA matches the character height instead of the cell
    // height; MulDiv rounds to the nearest pixel.
    const int height = -::MulDiv(kWindowFontPoints, dpi, kPointsPerInch);
    // OUT_TT_PRECIS makes the font mapper prefer a TrueType face at the scaled sizes.
    const bool layoutSize = scalePercent == 100;
    HFONT font = ::CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               layoutSize ? OUT_DEFAULT_PRECIS : OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                               layoutSize ? kWindowFontName : kScaledFontName);
    if (font == nullptr) {
        throw std::runtime_error("Cannot create the window font");
    }
    return font;
}

}  // namespace

WindowFont::WindowFont(int scalePercent)
    : scalePercent_(scalePercent), font_(CreateWindowFont(scalePercent)) {}

void WindowFont::SetScale(int scalePercent) {
    // At the same scale the existing font handle is kept and no new one is made.
    if (scalePercent != scalePercent_) {
        font_ = GdiObject<HFONT>(CreateWindowFont(scalePercent));
        scalePercent_ = scalePercent;
    }
}

SIZE WindowFont::Measure(std::string_view text) const {
    WindowDc screen(nullptr);
    SelectedObject selected(screen.get(), font_.get());
    // With DT_CALCRECT, DrawTextA draws nothing and grows this zero rectangle to fit the text;
    // each line break adds a line to the height.
    RECT bounds{0, 0, 0, 0};
    ::DrawTextA(screen.get(), text.data(), static_cast<int>(text.size()), &bounds,
                kTextFlags | DT_CALCRECT);
    return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

void WindowFont::Draw(HDC dc, std::string_view text, RECT bounds, COLORREF colour) const {
    SelectedObject selected(dc, font_.get());
    // The mode and colour are put back after drawing, so the caller's device context is left as it
    // was.
    const int previousMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColour = ::SetTextColor(dc, colour);
    ::DrawTextA(dc, text.data(), static_cast<int>(text.size()), &bounds, kTextFlags);
    ::SetTextColor(dc, previousColour);
    ::SetBkMode(dc, previousMode);
}

}  // namespace lumafort
