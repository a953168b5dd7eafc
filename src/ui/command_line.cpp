// The command-line scan: a switch is the whole text after a parameter's first "/", or after its
// first "-" when it has no "/".
#include "ui/command_line.h"

namespace lumafort {

namespace {

bool IsSwitch(const std::string& parameter, char lower, char upper) {
    std::string::size_type prefix = parameter.find('/');
    if (prefix == std::string::npos) {
        prefix = parameter.find('-');
    }
    if (prefix == std::string::npos || parameter.size() != prefix + 2) {
        return false;
    }
    const char letter = parameter[prefix + 1];
    return letter == lower || letter == upper;
}

int CountSwitches(const std::vector<std::string>& parameters, char lower, char upper) {
    int count = 0;
    for (const std::string& parameter : parameters) {
        if (!parameter.empty() && IsSwitch(parameter, lower, upper)) {
            ++count;
        }
    }
    return count;
}

}  // namespace

bool ScanStartHidden(const std::vector<std::string>& parameters) {
    return CountSwitches(parameters, 'h', 'H') > 0;
}

int ScanYieldSwitches(const std::vector<std::string>& parameters) {
    return CountSwitches(parameters, 'd', 'D');
}

}  // namespace lumafort
