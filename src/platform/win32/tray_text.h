// The tray's texts in UTF-16. The core's texts are in the system's character set and cut by bytes,
// with the core's ellipsis byte (0x85, "…" in Windows-1252) ending a cut line and "Updating…". On
// the double-byte code pages (932, 936, 949, 950) 0x85 is a lead byte, and a cut by bytes can
// split a character: both would show as a broken character in an ANSI tray record.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace lumafort {

// `text` of code page `codePage` in UTF-16: a final 0x85 becomes "…", a character split by the
// cut before it is dropped, and the whole is cut to `maxUnits` UTF-16 units, its last one "…" when
// anything was cut, never between the two halves of a surrogate pair.
std::wstring TrayWideText(const std::string& text, std::size_t maxUnits, UINT codePage = CP_ACP);

}  // namespace lumafort
