// The colours of the program's own text and fields. The skin's colours are fixed, so text drawn
// over the skin takes the skin's own text colour, never a system colour that a dark scheme makes
// as light as the skin; with high contrast on, text and fields take the system's colours on the
// system's background instead.
#pragma once

#include <windows.h>

namespace lumafort {

// The user has turned high contrast on.
bool HighContrastOn();

struct TextColours {
    COLORREF text;
    COLORREF background;
    // The background is painted (high contrast); otherwise the skin shows beneath the text.
    bool opaque;
};

TextColours FieldColours();

}  // namespace lumafort
