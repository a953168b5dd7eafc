// High contrast and the text colours that follow from it.
#include "platform/win32/contrast.h"

namespace lumafort {

namespace {
// The skin's text colour: its light body and white boxes are drawn for it.
constexpr COLORREF kSkinTextColour = RGB(0, 0, 0);
constexpr COLORREF kSkinFieldColour = RGB(255, 255, 255);
}  // namespace

bool HighContrastOn() {
    HIGHCONTRASTA contrast{};
    contrast.cbSize = sizeof contrast;
    return ::SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) != FALSE &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

TextColours FieldColours() {
    if (HighContrastOn()) {
        return {::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_WINDOW), true};
    }
    return {kSkinTextColour, kSkinFieldColour, false};
}

}  // namespace lumafort
