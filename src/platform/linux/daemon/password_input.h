// Reading the password of --configure from standard input: one line, never from the command
// line, where every user of the machine could read it.
#pragma once

#include <cstddef>
#include <string>

#include "app/password_line_bytes.h"

namespace lumafort {

// Reads one line from `fd` (up to a line feed or the end of input) into `password`, without the
// line feed and a carriage return before it. A terminal is asked with a prompt on standard error
// and does not echo what is typed. Returns false with `problem` set when the line holds a NUL
// byte, is longer than kMaxPasswordBytes, or cannot be read.
bool ReadPasswordLine(int fd, std::string& password, std::string& problem);

// Overwrites the text's bytes with zeros before it is released.
void WipeText(std::string& text);

}  // namespace lumafort
