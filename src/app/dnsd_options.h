// The command line of lumafort-dnsd, the headless client on Linux and Windows, and its exit codes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "settings/route_preference.h"

namespace lumafort {

inline constexpr int kExitSuccess = 0;
// The update was not acknowledged, the settings were refused or not saved, or an error was shown.
inline constexpr int kExitFailure = 1;
// --once or --show found no stored settings.
inline constexpr int kExitNoSettings = 2;
// The service already runs for this user.
inline constexpr int kExitAlreadyRunning = 3;
// --once or --show found a stored password that no network adapter of this machine decrypts, or
// a damaged one.
inline constexpr int kExitPasswordUndecryptable = 4;
// The command line was not understood (EX_USAGE).
inline constexpr int kExitUsage = 64;

// The interval of --interval: whole 15-minute steps, at most a year.
inline constexpr int kIntervalStepMinutes = 15;
inline constexpr int kMaxIntervalMinutes = 365 * 24 * 60;

enum class DnsdMode { Service, Once, Configure, Show, Help, Version };

struct DnsdOptions {
    DnsdMode mode = DnsdMode::Service;
    // --configure only.
    std::string hostname;
    std::optional<int> intervalMinutes;
    std::optional<bool> altPort;
    // --network-updates: the stored "UpdateOnNetworkChange" switch.
    std::optional<bool> networkUpdates;
    // --address-family auto|ipv4|ipv6: the stored "AddressFamily".
    std::optional<AddressFamily> addressFamily;
    // --interface NAME: the stored "Interface" (empty for any).
    std::optional<std::string> interfaceName;
    // --hostname and --password-stdin were given: a whole record is stored. Without them
    // --configure only sets --network-updates, --address-family and --interface beside the
    // stored record.
    bool recordGiven = false;
};

// Reads the arguments (without the program name). "-h" asks for the help, as it does of most
// commands: the window's start-hidden switch means nothing to a client without a window. Returns
// false with `problem` set when the arguments are not understood.
bool ParseDnsdOptions(const std::vector<std::string>& arguments, DnsdOptions& options,
                      std::string& problem);

}  // namespace lumafort
