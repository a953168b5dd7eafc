// Percent-decoding and backslash escapes.
#include "text_codes.h"

namespace lumafort::server {
namespace {

// Decodes percent and backslash escapes into raw bytes in one pass each. Both share HexByteAt,
// which accepts hex digits of either case. A sequence that does not decode is copied as it stands
// rather than rejected.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The byte written by the two hex digits at `at`, or -1 when there are no two hex digits.
int HexByteAt(const std::string& text, size_t at) {
    // at + 1 >= size means fewer than two characters remain, as in a trailing "%4".
    if (at + 1 >= text.size() || HexValue(text[at]) < 0 || HexValue(text[at + 1]) < 0) {
        return -1;
    }
    return HexValue(text[at]) * 16 + HexValue(text[at + 1]);
}

char EscapedByte(char code) {
    switch (code) {
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return code;
    }
}

}  // namespace

std::string PercentDecode(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        const int byte = text[i] == '%' ? HexByteAt(text, i + 1) : -1;
        if (byte >= 0) {
            bytes += static_cast<char>(byte);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

std::string UnescapeBackslashes(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone trailing backslash is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            bytes += text[i];
            continue;
        }
        const char code = text[++i];
        // A \x without two hex digits yields "x", and the digits stay plain text: "\x4" becomes
        // "x4".
        const int byte = code == 'x' ? HexByteAt(text, i + 1) : -1;
        if (byte >= 0) {
            bytes += static_cast<char>(byte);
            i += 2;
        } else {
            bytes += EscapedByte(code);
        }
    }
    return bytes;
}

}  // namespace lumafort::server
