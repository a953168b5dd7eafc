// Breaks one status message into display lines that fit the status box.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace lumafort {

// Width in pixels of a line of text in the status font.
using TextWidthMeasure = std::function<int(std::string_view)>;

// Grows each line one character at a time and measures it; when it gets wider than `widthPx`,
// the line ends just before its last blank and the next line starts with that blank. A line
// with no blank after its first character ends just before the character that overflowed, and
// a single character wider than the limit stays alone on its line. The last line is kept
// whatever it holds, so an empty message gives one empty line. The views point into `message`.
std::vector<std::string_view> WrapStatusMessage(std::string_view message, int widthPx,
                                                const TextWidthMeasure& measure);

}  // namespace lumafort
