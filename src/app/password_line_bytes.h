// What one byte read from standard input does to the password line of --password-stdin: the rule
// both services share, whatever reads the bytes.
#pragma once

#include <cstddef>
#include <string>

#include "settings/settings_rules.h"

namespace lumafort {

enum class PasswordByte { Taken, LineEnded, Refused };

// Adds `byte` to `line`, or says that the line ended (a line feed) or is refused (a NUL byte, or
// longer than kMaxPasswordBytes), with `problem` set.
PasswordByte TakePasswordByte(char byte, std::string& line, std::string& problem);

}  // namespace lumafort
