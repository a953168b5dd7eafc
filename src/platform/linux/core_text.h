// Texts of the core in the toolkit's and the system's encoding. The core writes single-byte text
// (ISO 8859-1 here, with the one Windows-1252 character it uses itself, the ellipsis at 0x85), so
// a text it cut to length never ends inside a character; the conversion comes after the cut.
#pragma once

#include <string>
#include <string_view>

namespace lumafort {

// UTF-8 for the core text: each byte is its ISO 8859-1 character, except 0x85, the ellipsis.
std::string CoreTextToUtf8(std::string_view text);

}  // namespace lumafort
