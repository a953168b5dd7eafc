// The two web sites the window and the about window link to, as bare host names, the command line
// that opens one, and the web address a platform without that command opens instead.
#pragma once

#include <string>
#include <string_view>

namespace lumafort {

inline constexpr const char* kMakerWebAddress = "www.lumafort.example";
inline constexpr const char* kServiceWebAddress = "www.nodara.example";

inline constexpr std::string_view kWebLinkCommand = "start ";
inline constexpr std::string_view kWebLinkScheme = "http://";

inline std::string WebLinkCommandLine(const char* address) {
    return std::string(kWebLinkCommand) + address;
}

// The address a web-link command line opens ("start www.x.example" gives
// "http://www.x.example"); empty for any other command line.
inline std::string WebLinkUrl(std::string_view commandLine) {
    if (commandLine.substr(0, kWebLinkCommand.size()) != kWebLinkCommand ||
        commandLine.size() == kWebLinkCommand.size()) {
        return {};
    }
    return std::string(kWebLinkScheme) + std::string(commandLine.substr(kWebLinkCommand.size()));
}

}  // namespace lumafort
