// The two web sites the window and the about window link to, as bare host names, and the
// command line that opens one.
#pragma once

#include <string>

namespace lumafort {

inline constexpr const char* kMakerWebAddress = "www.lumafort.example";
inline constexpr const char* kServiceWebAddress = "www.nodara.example";

inline std::string WebLinkCommandLine(const char* address) {
    return std::string("start ") + address;
}

}  // namespace lumafort
