// Fixed values of the settings that every build shares. Stored keys unwrap only with the same
// KeyPrefix, so it never changes.
#pragma once

namespace lumafort {

inline constexpr const char* kSettingsKeyPath = "SOFTWARE\\Lumafort\\Dynamic DNS Service";

// First ten bytes of the key-encryption key: 8 letters, 2 digits.
inline constexpr char KeyPrefix[] = "LumaFort07";
inline constexpr unsigned kKeyPrefixBytes = 10;

// Shown in the empty host-name field to show the expected form.
inline constexpr const char* PlaceholderHostname = "yourname.nodara.example";
// Put into the password field whenever a load leaves it empty.
inline constexpr const char* DefaultPassword = "password";
// The settings in force while nothing is stored: a host and password no account has.
inline constexpr const char* SentinelHostname = "vlgtkiu";
inline constexpr const char* SentinelPassword = "unsetsecret";

}  // namespace lumafort
