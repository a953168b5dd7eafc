// Opens the web site of a web-link command line with the shell.
#pragma once

#include <string>

namespace lumafort {

// "start <address>" opens http://<address> in the user's browser; the result is ignored, as a
// failed launch has nothing to tell the user. Any other command line does nothing.
void OpenWebLink(const std::string& commandLine);

}  // namespace lumafort
