// What settings given from outside the window (lumafort-dnsd --configure) must be for an update
// to be able to use them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumafort {

// Why the settings cannot be stored, as a sentence without its full stop; empty when they can.
// The host name must be non-empty and free of control bytes (CR, LF, NUL, ...), which no request
// can carry; the password non-empty and free of NUL, which ends a stored password early; the
// interval, when one is given, a positive whole number of 15-minute steps.
std::string SettingsProblem(const std::string& hostname, const std::string& password,
                            std::optional<std::int64_t> interval);

}  // namespace lumafort
