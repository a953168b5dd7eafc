// Reading the password of --configure from standard input on Windows: one line, never from the
// command line, where every user of the machine could read it.
#pragma once

#include <string>

#include "app/password_line_bytes.h"

namespace lumafort {

// Reads one line from standard input (up to a line feed or the end of input) into `password`,
// without the line feed and a carriage return before it. A console is asked with a prompt on
// standard error, does not echo what is typed, and is read in UTF-16 and stored in the system's
// character set, as the window stores its fields; redirected input is taken byte for byte.
// Returns false with `problem` set when the line holds a NUL byte, is longer than
// kMaxPasswordBytes, holds a character the system's character set cannot hold, or cannot be read.
bool ReadPasswordLine(std::string& password, std::string& problem);

// The password in a line typed at a console (UTF-16, up to and with its line end, if any): the
// line end dropped, the rest in the system's character set under the byte rule of every password
// line. Returns false with `problem` set when it cannot be stored.
bool PasswordFromConsoleLine(const std::wstring& line, std::string& password, std::string& problem);

}  // namespace lumafort
