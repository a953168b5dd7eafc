// What settings given from outside the window (lumafort-dnsd --configure) must be for an update
// to be able to use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace lumafort {

// The longest host name and password that are stored, in bytes. A host name is a DNS name, of
// at most 255 bytes; a password's response costs MD5-crypt time in proportion to its length, so
// a stored one far longer than anyone types would stall every update.
inline constexpr std::size_t kMaxHostnameBytes = 255;
inline constexpr std::size_t kMaxPasswordBytes = 4096;

// Why the settings cannot be stored, as a sentence without its full stop; empty when they can.
// The host name must be non-empty, no longer than kMaxHostnameBytes and free of control bytes
// (CR, LF, NUL, ...), which no request can carry; the password must pass PasswordProblem; the
// interval, when one is given, a positive whole number of 15-minute steps.
std::string SettingsProblem(const std::string& hostname, const std::string& password,
                            std::optional<std::int64_t> interval);

// Why the password cannot be stored, as a sentence without its full stop; empty when it can. It
// must be non-empty, no longer than kMaxPasswordBytes and free of NUL, which ends a stored
// password early. A stored password that breaks this rule was not stored by this program.
std::string PasswordProblem(const std::string& password);

}  // namespace lumafort
