// Reading edit fields in UTF-16 and narrowing them to the ANSI code page without guessing.
#include "platform/win32/field_text.h"

namespace lumafort {

FieldText AnsiText(const std::wstring& wide) {
    FieldText result;
    if (wide.empty()) {
        return result;
    }
    const int wideLength = static_cast<int>(wide.size());
    // A UTF-8 code page holds every character, and refuses the used-default flag.
    const bool utf8 = ::GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
    const int bytes = ::WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, nullptr, 0,
                                            nullptr, usedDefaultOut);
    result.text.resize(static_cast<std::size_t>(bytes));
    ::WideCharToMultiByte(CP_ACP, flags, wide.data(), wideLength, result.text.data(), bytes,
                          nullptr, usedDefaultOut);
    result.representable = bytes > 0 && usedDefault == FALSE;
    return result;
}

FieldText ReadFieldText(HWND edit) {
    const int length = ::GetWindowTextLengthW(edit);
    std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
    wide.resize(static_cast<std::size_t>(::GetWindowTextW(edit, wide.data(), length + 1)));
    FieldText result = AnsiText(wide);
    // The field held the password in clear text: wipe the copy.
    ::SecureZeroMemory(wide.data(), wide.size() * sizeof(wchar_t));
    return result;
}

std::wstring WideText(const std::string& text, UINT codePage) {
    if (text.empty()) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int wideLength = ::MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength > 0 ? wideLength : 0), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), wideLength);
    return wide;
}

}  // namespace lumafort
