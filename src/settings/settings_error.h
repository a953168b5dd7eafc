// Errors of loading and saving the settings, shown in the error box by the event boundary.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace lumafort {

class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

inline SettingsError InvalidDataType(const std::string& name) {
    return SettingsError("Invalid data type for '" + name + "'");
}

inline SettingsError FailedToGetData(const std::string& name) {
    return SettingsError("Failed to get data for '" + name + "'");
}

inline SettingsError FailedToSetData(const std::string& name) {
    return SettingsError("Failed to set data for '" + name + "'");
}

// The store exists but cannot be read (no permission, an I/O error): `error` is the registry's
// error number.
inline SettingsError SettingsReadFailed(std::uint32_t error) {
    return SettingsError("Settings could not be read from registry (error " +
                         std::to_string(error) + ").");
}

// The system's random generator gave no data key: `error` is its error number.
inline SettingsError DataKeyNotDrawn(std::uint32_t error) {
    return SettingsError("Settings were not saved: no random key could be drawn (error " +
                         std::to_string(error) + ").");
}

}  // namespace lumafort
