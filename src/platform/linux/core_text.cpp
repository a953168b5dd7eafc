// The core's single-byte texts in UTF-8.
#include "platform/linux/core_text.h"

namespace lumafort {

namespace {

// 0x85 is the one byte that leaves the ISO 8859-1 rule. On the general path it would come out as
// C2 85, which is not the ellipsis.
constexpr unsigned char kCoreEllipsis = 0x85;
constexpr const char* kUtf8Ellipsis = "\xE2\x80\xA6";
constexpr unsigned char kFirstNonAscii = 0x80;
constexpr unsigned kLeadOfTwo = 0xC0;
constexpr unsigned kContinuation = 0x80;
constexpr unsigned kContinuationBits = 6;
constexpr unsigned kContinuationMask = 0x3F;

}  // namespace

std::string CoreTextToUtf8(std::string_view text) {
    std::string utf8;
    // The result is never shorter than the input. Each byte from 0x80 up adds one byte, and the
    // ellipsis adds two.
    utf8.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < kFirstNonAscii) {
            utf8 += c;
        } else if (byte == kCoreEllipsis) {
            utf8 += kUtf8Ellipsis;
        } else {
            // For example, 0xE9 gives 0xC0 | (0xE9 >> 6 = 3) = 0xC3, then 0x80 | (0xE9 & 0x3F =
            // 0x29) = 0xA9.
            utf8 += static_cast<char>(kLeadOfTwo | (byte >> kContinuationBits));
            utf8 += static_cast<char>(kContinuation | (byte & kContinuationMask));
        }
    }
    return utf8;
}

}  // namespace lumafort
