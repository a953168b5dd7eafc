// The text of a Unicode edit field in the system's character set (the ANSI code page), which is
// what the settings store and the update exchange carry.
#pragma once

#include <windows.h>

#include <string>

namespace lumafort {

struct FieldText {
    std::string text;
    // False when a character has no place in the character set: `text` then holds the set's
    // stand-in for it, and never a look-alike (no best fit).
    bool representable = true;
};

FieldText ReadFieldText(HWND edit);

// UTF-16 text in the system's character set, with no look-alike for what it cannot hold.
FieldText AnsiText(const std::wstring& wide);

// The text, in the system's character set (or the code page given), as UTF-16.
std::wstring WideText(const std::string& text, UINT codePage = CP_ACP);

}  // namespace lumafort
