// Reading the password of --configure from standard input on Windows: one line, never from the
// command line, where every user of the machine could read it.
#pragma once

#include <string>

#include "app/password_line_bytes.h"

namespace lumafort {

// Reads one line from standard input (up to a line feed or the end of input) into `password`,
// without the line feed and a carriage return before it. A console is asked with a prompt on
// standard error and does not echo what is typed. Returns false with `problem` set when the line
// holds a NUL byte, is longer than kMaxPasswordBytes, or cannot be read.
bool ReadPasswordLine(std::string& password, std::string& problem);

}  // namespace lumafort
