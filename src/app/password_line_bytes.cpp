// The password line's byte rule.
#include "app/password_line_bytes.h"

namespace lumafort {

// The line feed is checked before the length, so a full line can still end. A line of exactly
// kMaxPasswordBytes bytes is accepted, and only the byte after that is refused. The line feed
// itself is never added, while a carriage return is kept as an ordinary byte.
PasswordByte TakePasswordByte(char byte, std::string& line, std::string& problem) {
    if (byte == '\n') {
        return PasswordByte::LineEnded;
    }
    if (byte == '\0') {
        problem = "the password must not contain a NUL byte";
        return PasswordByte::Refused;
    }
    if (line.size() == kMaxPasswordBytes) {
        problem = "the password is longer than " + std::to_string(kMaxPasswordBytes) + " bytes";
        return PasswordByte::Refused;
    }
    line += byte;
    return PasswordByte::Taken;
}

}  // namespace lumafort
