// Breaks one status message into display lines that fit the status box.
#include "ui/status_wrap.h"

namespace lumafort {

std::vector<std::string_view> WrapStatusMessage(std::string_view message, int widthPx,
                                                const TextWidthMeasure& measure) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    std::size_t next = 0;
    while (next < message.size()) {
        const std::string_view line = message.substr(start, next - start + 1);
        if (measure(line) > widthPx) {
            const std::size_t blank = line.rfind(' ');
            if (blank != std::string_view::npos && blank >= 1) {
                // Cut before the blank and take the blank again as the next line's first
                // character.
                lines.push_back(line.substr(0, blank));
                start += blank;
                next = start;
                continue;
            }
            if (line.size() >= 2) {
                // No place to break: cut before the character that overflowed.
                lines.push_back(line.substr(0, line.size() - 1));
                start = next;
                continue;
            }
        }
        ++next;
    }
    lines.push_back(message.substr(start));
    return lines;
}

}  // namespace lumafort
