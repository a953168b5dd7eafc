// The layout scaled to a screen: element places in pixels, pixels back to layout units, and the
// picture set each scale shows.
#include "ui/window_scale.h"

#include <gtest/gtest.h>

#include <ostream>

namespace lumafort {
namespace {

// One screen scale: the expected window size, the expected place of Accept, and the picture folder
// to use, with an empty folder meaning the base set.
struct ScaleCase {
    int scalePercent;
    int width;  // the window
    int height;
    ElementRect accept;  // an element whose edges fall between pixels at 150 %
    const char* folder;
};

void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << c.scalePercent << " %";
}

class Scales : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(Scales, ScaleTheWindowItsElementsAndPickTheirSet) {
    const ScaleCase& c = GetParam();
    // Sizes round half up: 350 at 125 % is 437.5, giving 438; 289 at 150 % is 433.5, giving 434.
    EXPECT_EQ(LayoutToPixels(kMainClientWidthPx, c.scalePercent), c.width);
    EXPECT_EQ(LayoutToPixels(kMainClientHeightPx, c.scalePercent), c.height);
    // Edges are scaled, not sizes. At 150 % Accept's left edge 87 becomes 130.5, rounded to 131,
    // and its right edge 134 becomes 201, so the width is 70 and not 47 times 1.5 rounded.
    const ElementRect accept =
        ScaleRect(ImageButtonElementOf(ImageButton::Accept).rect, c.scalePercent);
    EXPECT_EQ(accept.left, c.accept.left);
    EXPECT_EQ(accept.top, c.accept.top);
    EXPECT_EQ(accept.width, c.accept.width);
    EXPECT_EQ(accept.height, c.accept.height);
    EXPECT_STREQ(PictureSetFor(c.scalePercent).folder, c.folder);
}

// The sizes a standard user meets at 100, 125, 150, 175 and 200 % (96 to 192 DPI).
INSTANTIATE_TEST_SUITE_P(Table, Scales,
                         ::testing::Values(ScaleCase{100, 350, 289, {87, 48, 47, 21}, ""},
                                           ScaleCase{125, 438, 361, {109, 60, 59, 26}, "150"},
                                           ScaleCase{150, 525, 434, {131, 72, 70, 32}, "150"},
                                           ScaleCase{175, 613, 506, {152, 84, 83, 37}, "200"},
                                           ScaleCase{200, 700, 578, {174, 96, 94, 42}, "200"}));

// Because edges are scaled, Refresh's right edge and Accept's left edge share one layout value and
// so always round to the same pixel, leaving no gap and no overlap.
TEST(WindowScale, ElementsThatMeetInTheLayoutMeetOnTheScreen) {
    for (const int scale : {125, 150, 175}) {
        const ElementRect refresh =
            ScaleRect(ImageButtonElementOf(ImageButton::Refresh).rect, scale);
        const ElementRect accept = ScaleRect(ImageButtonElementOf(ImageButton::Accept).rect, scale);
        EXPECT_EQ(refresh.left + refresh.width, accept.left) << scale;
    }
}

// PixelsToLayout returns the unit whose pixel span holds the pixel, so LayoutToPixels of that unit
// is at most the pixel and that of the next unit is beyond it, negative pixels included.
TEST(WindowScale, EveryPixelMapsBackIntoTheUnitThatCoversIt) {
    for (const int scale : {100, 125, 150, 175, 200, 250}) {
        for (int pixel = -20; pixel < 800; ++pixel) {
            const int unit = PixelsToLayout(pixel, scale);
            EXPECT_LE(LayoutToPixels(unit, scale), pixel) << scale << "% pixel " << pixel;
            EXPECT_GT(LayoutToPixels(unit + 1, scale), pixel) << scale << "% pixel " << pixel;
        }
    }
}

// The nearest set wins and ties go to the larger: 110 is nearer 100, 130 nearer 150, 300 falls
// back to the largest set and 50 to the base set.
TEST(WindowScale, SetsAreNearestWithTiesToTheLarger) {
    EXPECT_STREQ(PictureSetFor(110).folder, "");
    EXPECT_STREQ(PictureSetFor(130).folder, "150");
    EXPECT_STREQ(PictureSetFor(300).folder, "200");
    EXPECT_STREQ(PictureSetFor(50).folder, "");
}

// The percent is the DPI relative to 96: 120 gives 125.
TEST(WindowScale, DpiGivesTheScale) {
    EXPECT_EQ(ScalePercentOfDpi(96), 100);
    EXPECT_EQ(ScalePercentOfDpi(120), 125);
    EXPECT_EQ(ScalePercentOfDpi(144), 150);
    EXPECT_EQ(ScalePercentOfDpi(192), 200);
}

}  // namespace
}  // namespace lumafort
