// The window at any screen resolution: the element tables are in layout units, the pixels of a
// 96-DPI screen, and a body scales them to its screen and turns pointer positions back into layout
// units before any hit test, so the model never sees a physical pixel. The skin comes in picture
// sets drawn for a few scales; a body shows the set nearest its scale.
#pragma once

#include <array>

#include "ui/window_layout.h"

namespace lumafort {

inline constexpr int kLayoutDpi = 96;

// The skin's picture sets by scale in percent, and the folder (or resource prefix) each is in.
struct PictureSet {
    int scalePercent;
    const char* folder;  // empty for the 100 % set
};
inline constexpr std::array<PictureSet, 3> kPictureSets = {{{100, ""}, {150, "150"}, {200, "200"}}};

// A layout length or place in pixels at a scale, rounded half up, as MulDiv rounds: each edge of an
// element is scaled alone, so elements that meet in the layout meet on the screen.
constexpr int LayoutToPixels(int layoutUnits, int scalePercent) {
    const long long twice = 2LL * layoutUnits * scalePercent;
    const long long pixels = twice >= 0 ? (twice + 100) / 200 : -((-twice + 99) / 200);
    return static_cast<int>(pixels);
}

constexpr ElementRect ScaleRect(const ElementRect& rect, int scalePercent) {
    const int left = LayoutToPixels(rect.left, scalePercent);
    const int top = LayoutToPixels(rect.top, scalePercent);
    return {left, top, LayoutToPixels(rect.left + rect.width, scalePercent) - left,
            LayoutToPixels(rect.top + rect.height, scalePercent) - top};
}

// The layout unit a pixel lies in: the inverse of LayoutToPixels for hit tests.
constexpr int PixelsToLayout(int pixels, int scalePercent) {
    const long long scaled = 100LL * pixels;
    long long units = scaled / scalePercent;
    if (scaled % scalePercent != 0 && scaled < 0) {
        --units;
    }
    // The unit whose scaled span [LayoutToPixels(u), LayoutToPixels(u + 1)) holds the pixel.
    while (LayoutToPixels(static_cast<int>(units + 1), scalePercent) <= pixels) {
        ++units;
    }
    while (LayoutToPixels(static_cast<int>(units), scalePercent) > pixels) {
        --units;
    }
    return static_cast<int>(units);
}

// The picture set a scale shows: the nearest one, the larger of two equally near ones (shrinking
// a picture loses less than enlarging it).
constexpr const PictureSet& PictureSetFor(int scalePercent) {
    const PictureSet* best = &kPictureSets[0];
    for (const PictureSet& set : kPictureSets) {
        const int distance = set.scalePercent - scalePercent;
        const int bestDistance = best->scalePercent - scalePercent;
        if ((distance < 0 ? -distance : distance) <=
            (bestDistance < 0 ? -bestDistance : bestDistance)) {
            best = &set;
        }
    }
    return *best;
}

// A screen's resolution as a scale in percent of the layout's.
constexpr int ScalePercentOfDpi(int dpi) {
    return (dpi * 100 + kLayoutDpi / 2) / kLayoutDpi;
}

}  // namespace lumafort
