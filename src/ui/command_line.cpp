#include "ui/command_line.h"

namespace lumafort {

namespace {

bool IsStartHiddenSwitch(const std::string& parameter) {
    std::string::size_type prefix = parameter.find('/');
    if (prefix == std::string::npos) {
        prefix = parameter.find('-');
    }
    if (prefix == std::string::npos) {
        return false;
    }
    const std::string rest = parameter.substr(prefix + 1);
    return rest == "h" || rest == "H";
}

}  // namespace

bool ScanStartHidden(const std::vector<std::string>& parameters) {
    bool startHidden = false;
    for (const std::string& parameter : parameters) {
        if (!parameter.empty() && IsStartHiddenSwitch(parameter)) {
            startHidden = true;
        }
    }
    return startHidden;
}

}  // namespace lumafort
