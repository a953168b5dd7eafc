// Byte escapes the reference update server reads: percent-encoding in request targets and
// backslash escapes in bodies given on the command line.
#pragma once

#include <string>

namespace lumafort::server {

// "%" and two hex digits become that byte; any other "%" stays, and "+" stays a plus.
std::string PercentDecode(const std::string& text);

// \n, \r, \t, \\ and \xHH become their bytes; any other backslash pair gives its second byte.
std::string UnescapeBackslashes(const std::string& text);

}  // namespace lumafort::server
