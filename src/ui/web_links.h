// The two web sites the window and the about window link to, as bare host names, and the
// command line that opens one.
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

// The web address a web-link command line opens, with its scheme, for a platform that opens it
// with the shell: "start" is a command of the Windows command interpreter, not a program, so the
// line itself runs nothing there. Empty for any other command line.
inline std::string WebLinkUrl(std::string_view commandLine) {
    if (commandLine.substr(0, kWebLinkCommand.size()) != kWebLinkCommand ||
        commandLine.size() == kWebLinkCommand.size()) {
        return {};
    }
    return std::string(kWebLinkScheme) + std::string(commandLine.substr(kWebLinkCommand.size()));
}

}  // namespace lumafort
