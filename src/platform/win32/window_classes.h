// The class names of the program's windows; a second start and the tests find them by these.
#pragma once

namespace lumafort {

inline constexpr const char* kApplicationClassName = "TApplication";
inline constexpr const char* kInvisFormClassName = "TInvisMainForm";
inline constexpr const char* kMainFormClassName = "TMainAppForm";
inline constexpr const char* kAboutFormClassName = "TAboutForm";

}  // namespace lumafort
