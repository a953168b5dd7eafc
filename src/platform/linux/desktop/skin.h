// The skin's pictures, embedded as Qt resources under ":/skin", and the font the windows draw
// their texts in.
#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>

#include "ui/status_sink.h"
#include "ui/window_elements.h"
#include "ui/window_layout.h"

class QPainter;

namespace lumafort {

// The picture of that name; a plain stand-in of `fallbackSize` (never an empty pixmap) when the
// build holds no such picture.
QPixmap SkinPixmap(const char* name, QSize fallbackSize);
// The picture of that name in the picture set nearest a device pixel ratio, in device pixels (its
// own ratio 1); the 100 % picture when the set lacks it.
QPixmap SetPixmap(const char* name, qreal devicePixelRatio, QSize fallbackSize);
// Draws a picture of SetPixmap at an element's place (in layout units) on a painter of a widget
// at the top left of its window, pixel for pixel where the set's scale is the screen's: every
// edge lands on the pixel the skin was drawn to. Another scale stretches it smoothly.
void DrawAtElement(QPainter& painter, const QPixmap& picture, const ElementRect& place,
                   qreal devicePixelRatio);
QColor SkinColour(unsigned rgb);
// The picture of a button's look, the size of `button`'s hot area.
QPixmap PicturePixmap(Picture picture, QSize buttonSize);
QIcon ProgramIcon();
// The tray icon in one of its three looks (16 and 32 pixels); the program icon when the build
// holds no such picture.
QIcon TrayLookIcon(TrayLook look);

// The windows' text font: DejaVu Sans Condensed at 11 pixels, the character height of the
// design's 8-point font at 96 dots per inch. Pixels, not points, because the window itself is
// laid out in pixels whatever the screen's resolution.
QFont WindowFont();

}  // namespace lumafort
