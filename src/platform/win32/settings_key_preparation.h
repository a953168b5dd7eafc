// The installer's elevated step: the settings key made ready for the program of an ordinary user,
// who may not write under HKEY_LOCAL_MACHINE\SOFTWARE otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumafort {

// The command line that runs the step instead of the program: the switch, then "users" or
// "administrators".
inline constexpr const char* kPrepareSettingsKeySwitch = "--prepare-settings-key";

// Who may store settings besides SYSTEM and the administrators.
enum class SettingsKeyWriters {
    Users,           // BUILTIN\Users may also set (and delete) values
    Administrators,  // BUILTIN\Users may only read
};

// Creates the settings key in the registry's 32-bit view when absent, makes BUILTIN\Administrators
// its owner and gives it an explicit DACL of its own, not inherited and not passed on to
// subkeys: SYSTEM and Administrators full control, BUILTIN\Users read (and for
// SettingsKeyWriters::Users also set value). Keys above it and the values in it stay as they
// are. Returns 0 or the failing call's error number: ERROR_ACCESS_DENIED when not run by an
// elevated administrator, kRegistryLinkRefused when the key or the key above it is a registry
// link (which is left as it is).
std::uint32_t PrepareSettingsKey(SettingsKeyWriters writers);

// The command: `arguments` are the words after the switch. Returns the process's exit code:
// PrepareSettingsKey's result, or ERROR_INVALID_PARAMETER (87) for other words.
int RunPrepareSettingsKey(const std::vector<std::string>& arguments);

}  // namespace lumafort
