// The settings store: the client's four settings read from one snapshot of the registry key and
// written as one whole record, the password encrypted under a fresh random data key. It knows no
// window: the window's model and lumafort-dnsd share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adapter/adapter_address.h"
#include "settings/client_settings.h"
#include "settings/random_source.h"
#include "settings/registry.h"
#include "settings/route_preference.h"

namespace lumafort {

inline constexpr const char* kSettingsLoadedText = "Settings successfully loaded from registry.";
inline constexpr const char* kSettingsNotPresentText =
    "Registry values were not present, using defaults.";
inline constexpr const char* kSettingsSavedText = "Settings successfully saved to registry.";
inline constexpr const char* kSettingsNeedAdministratorText =
    "Settings for this machine can be stored only by an administrator: exit the program and run "
    "it once as administrator, or reinstall it.";
inline constexpr const char* kPasswordUndecryptableText =
    "The stored password cannot be decrypted on this machine because its network adapters "
    "changed: enter the password and accept it again.";
inline constexpr const char* kPasswordDamagedText =
    "The stored password is damaged and cannot be used: enter the password and accept it again.";

// The status line for an optional value of ours that is stored malformed and so ignored.
std::string IgnoredValueText(const std::string& name);

// What a load found, as the settings in force then hold it: the placeholder host name when none
// is stored, DefaultPassword when no password can be decrypted, one step for a stored interval
// of zero or less.
struct StoredSettings {
    ClientSettings settings;
    // "UseAltPort" was stored; when not, settings.UseAltPort is false and carries no meaning.
    bool useAltPortStored = false;
    // "UpdateOnNetworkChange": absent or nonzero means on.
    bool updateOnNetworkChange = true;
    // "Notifications": absent or nonzero means on.
    bool notifications = true;
    // "AddressFamily" (DWORD 0, 4 or 6), "UseTemporaryIPv6" (DWORD) and "Interface" (string); any
    // of them absent or malformed leaves its default.
    RoutePreference route;
    // "LastWarning": the service's last warning about the registered address; empty for none.
    std::string lastWarning;
    // A password is stored with a check value that no adapter address of the candidates unwraps
    // to, and the first candidate gives no password either: settings.Password is then
    // DefaultPassword and must never be sent.
    bool passwordUndecryptable = false;
    // The stored password is damaged: a check value without a usable "Key" or "Password", or
    // blocks that decrypt to no password a save could have written. settings.Password is then
    // DefaultPassword and must never be sent.
    bool passwordDamaged = false;
    // Our own optional values that are stored with another type or size and read as absent.
    std::vector<std::string> ignoredValues;

    // Whether settings.Password may be sent.
    bool PasswordUsable() const { return !passwordUndecryptable && !passwordDamaged; }
};

inline constexpr const char* kUpdateOnNetworkChangeValue = "UpdateOnNetworkChange";
inline constexpr const char* kNotificationsValue = "Notifications";
inline constexpr const char* kAddressFamilyValue = "AddressFamily";
inline constexpr const char* kUseTemporaryIpv6Value = "UseTemporaryIPv6";
inline constexpr const char* kInterfaceValue = "Interface";
inline constexpr const char* kLastWarningValue = "LastWarning";
inline constexpr std::size_t kMaxLastWarningBytes = 1024;
// Longer than any interface name a platform gives; a longer "Interface" is malformed.
inline constexpr std::size_t kMaxInterfaceNameBytes = 255;

enum class SettingsLoad { Loaded, NotStored };

// Reads the settings from the key, all values from one snapshot of it. The data key is unwrapped
// with the first of `candidates` (never empty); when a check value ("KeyCheck", 8 binary bytes)
// is stored and that key does not match it, with the first candidate whose key does, and when
// none does, with the first candidate if the password it gives is one a save could have
// written. A store without a well-formed check value (one written before there was any) uses the
// first candidate alone. NotStored when the key does not exist, or holds none of the record's
// five values (the installer creates it empty): the switches beside the record are then read
// into `stored`, the rest of it untouched. Throws SettingsError when a value of the record has
// the wrong type, is missing or too long, or the store cannot be read, and RegistryStoreDamaged
// for a damaged store; `stored` is then untouched.
SettingsLoad ReadSettingsStore(Registry& registry, const std::vector<AdapterAddress>& candidates,
                               StoredSettings& stored);
// The same with one candidate.
SettingsLoad ReadSettingsStore(Registry& registry,
                               const std::uint8_t adapterAddress[kAdapterAddressBytes],
                               StoredSettings& stored);

// Writes the whole record ("Hostname", "Password", "Key", "UpdateInterval", "UseAltPort", and the
// data key's check value "KeyCheck", removed before "Password" and written after "Key") as one
// batch, the password under a data key drawn from `random`. Returns kRegistrySuccess, or the
// registry's error number when the key could not be opened or created (nothing was written). Throws
// SettingsError when the host name or password is longer than a load reads (kMaxHostnameBytes,
// kMaxPasswordBytes) or the generator fails (nothing written), or a value cannot be written (the
// store keeps the settings it held before).
std::uint32_t WriteSettingsStore(Registry& registry, RandomSource& random,
                                 const std::uint8_t adapterAddress[kAdapterAddressBytes],
                                 const ClientSettings& record);

// Writes one on/off switch beside the record ("UpdateOnNetworkChange") as a DWORD of 1 or 0; the
// record itself is left as it is. Returns kRegistrySuccess or the registry's error number; throws
// SettingsError when the value cannot be written.
std::uint32_t WriteSettingsSwitch(Registry& registry, const char* name, bool on);
// Writes "AddressFamily" beside the record, the same way.
std::uint32_t WriteAddressFamily(Registry& registry, AddressFamily family);
// Writes "Interface" beside the record as a string; empty means any interface.
std::uint32_t WriteInterfaceName(Registry& registry, const std::string& name);
// Writes "LastWarning" beside the record as a string (cut to kMaxLastWarningBytes); empty says the
// last update had nothing to warn about.
std::uint32_t WriteLastWarning(Registry& registry, const std::string& warning);
// The stored "LastWarning" alone; empty when none (or a malformed one) is stored. Throws as a
// load does when the store cannot be read.
std::string ReadLastWarning(Registry& registry);

// The status line that tells the user what to do after a save that the store refused with
// `error`, or null when there is nothing the user can do but read the error. Only a machine-wide
// store refuses an ordinary user by design; a user's own settings file that is not writable is a
// fault of that folder, which no administrator fixes.
const char* SettingsSaveAdvice(const Registry& registry, std::uint32_t error);

}  // namespace lumafort
