// The colours the window's own texts and focus mark take over the skin. The skin keeps every
// place where the program writes a text plain and light, so these colours keep their contrast
// whatever the user's colour scheme: text drawn in a system colour on the fixed skin could vanish
// (white on white under a high-contrast scheme).
#pragma once

namespace lumafort {

// 0xRRGGBB. Black, as the texts of the usual light schemes are, so the window looks as it always
// did there.
inline constexpr unsigned kSkinTextRgb = 0x000000;
// The focus mark: the skin's teal, dark where it lies on the light body, light on the navy header.
inline constexpr unsigned kFocusMarkOnLightRgb = 0x0C8073;
inline constexpr unsigned kFocusMarkOnDarkRgb = 0x78DECE;

}  // namespace lumafort
