// The failure messages by how they begin: the update cycle's, the settings store's and the
// start-up's texts, and the warnings about a registered address.
#include "ui/status_severity.h"

namespace lumafort {

namespace {

constexpr std::string_view kFailureBeginnings[] = {
    "Error occurred while sending",
    "DNS Server reported an error",
    "DNS Server has declined",
    "DNS Server returned an unrecognized",
    "Settings could not be saved",
    "Failed to initialize",
    "Cannot watch for network changes",
    "FAILED",
    "Warning: ",
    "No IPv",
    "The interface ",
};

}  // namespace

bool IsFailureStatus(std::string_view text) {
    for (const std::string_view beginning : kFailureBeginnings) {
        if (text.substr(0, beginning.size()) == beginning) {
            return true;
        }
    }
    return false;
}

}  // namespace lumafort
