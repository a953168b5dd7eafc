// Errors of loading and saving the settings, shown in the error box by the event boundary.
#pragma once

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

}  // namespace lumafort
