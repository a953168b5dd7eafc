// Converting the core's tray texts to UTF-16 and cutting them by whole characters.
#include "platform/win32/tray_text.h"

#include "platform/win32/field_text.h"

namespace lumafort {

namespace {

constexpr char kCoreEllipsis = '\x85';
constexpr wchar_t kWideEllipsis = L'\u2026';

// The length of `text` without a double-byte character's lead byte left alone at its end.
std::size_t WholeCharactersLength(const std::string& text, UINT codePage) {
    std::size_t at = 0;
    while (at < text.size()) {
        const bool lead = ::IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[at])) != FALSE;
        if (lead && at + 1 == text.size()) {
            return at;
        }
        at += lead ? 2 : 1;
    }
    return text.size();
}

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

std::wstring TrayWideText(const std::string& text, std::size_t maxUnits, UINT codePage) {
    std::string bytes = text;
    const bool ellipsis = !bytes.empty() && bytes.back() == kCoreEllipsis;
    if (ellipsis) {
        bytes.pop_back();
    }
    bytes.resize(WholeCharactersLength(bytes, codePage));
    std::wstring wide = WideText(bytes, codePage);
    if (ellipsis) {
        wide += kWideEllipsis;
    }
    if (wide.size() <= maxUnits || maxUnits == 0) {
        return wide.substr(0, maxUnits);
    }
    std::size_t keep = maxUnits - 1;
    if (keep > 0 && IsHighSurrogate(wide[keep - 1])) {
        --keep;
    }
    wide.resize(keep);
    wide += kWideEllipsis;
    return wide;
}

}  // namespace lumafort
