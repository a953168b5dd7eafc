// Modal message boxes from the model's style numbers: the buttons and the icon of the style,
// the answer as the model's answer number.
#pragma once

#include <QWidget>
#include <string>

namespace lumafort {

// Shows the box over `parent` (none: centred on the screen) and returns kIdOk, kIdYes, kIdNo, ...
int ShowStyledMessageBox(QWidget* parent, const std::string& text, const char* caption,
                         unsigned style);

}  // namespace lumafort
