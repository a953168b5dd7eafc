// The help text of the Linux lumafort-dnsd: its signals, its settings file and its exit codes.
#pragma once

#include <string>

namespace lumafort {

// The text of --help.
std::string DnsdUsageText();

}  // namespace lumafort
