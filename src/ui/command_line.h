// The command-line switches the window knows: start hidden, with only the tray icon, and give up
// the rest of the time slice.
#pragma once

#include <string>
#include <vector>

namespace lumafort {

// True when some parameter's text after its first "/" (or, without one, its first "-") is
// exactly "h" or "H". "/hide", "--h" and a bare "h" do not count.
bool ScanStartHidden(const std::vector<std::string>& parameters);

// How many parameters are, by the same rule, exactly "d" or "D": each gives up the rest of the
// current time slice once, and does nothing else.
int ScanYieldSwitches(const std::vector<std::string>& parameters);

}  // namespace lumafort
