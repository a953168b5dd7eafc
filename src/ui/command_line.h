// The one command-line switch the window knows: start hidden, with only the tray icon.
#pragma once

#include <string>
#include <vector>

namespace lumafort {

// True when some parameter's text after its first "/" (or, without one, its first "-") is
// exactly "h" or "H". "/hide", "--h" and a bare "h" do not count.
bool ScanStartHidden(const std::vector<std::string>& parameters);

}  // namespace lumafort
