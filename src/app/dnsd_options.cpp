// The command line of lumafort-dnsd.
#include "app/dnsd_options.h"

#include <algorithm>
#include <charconv>

namespace lumafort {

namespace {

// Linux names hold at most 15 bytes (IFNAMSIZ less the terminating zero).
constexpr std::size_t kMaxInterfaceNameChars = 15;

// Pairs the spelling of a mode argument with its mode, for the linear search in ModeOf.
struct ModeName {
    const char* name;
    DnsdMode mode;
};

// "--help" and "-h" both give Help. An argument not listed here goes on to
// ConfigureArguments::Take, which reports any spelling it does not know as an unknown argument.
constexpr ModeName kModes[] = {
    {"--once", DnsdMode::Once}, {"--configure", DnsdMode::Configure},
    {"--show", DnsdMode::Show}, {"--help", DnsdMode::Help},
    {"-h", DnsdMode::Help},     {"--version", DnsdMode::Version},
};

std::optional<DnsdMode> ModeOf(const std::string& argument) {
    for (const ModeName& entry : kModes) {
        if (argument == entry.name) {
            return entry.mode;
        }
    }
    return std::nullopt;
}

// from_chars must use up the whole text, and an out-of-range number comes back as an error code.
// So "30" passes, while "20" (not a multiple of 15), "30m" (rest != end), "0" and "525615" (above
// 525600) are refused.
bool ParseInterval(const std::string& text, int& minutes, std::string& problem) {
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, minutes);
    if (text.empty() || error != std::errc() || rest != end || minutes <= 0 ||
        minutes % kIntervalStepMinutes != 0 || minutes > kMaxIntervalMinutes) {
        problem = "--interval takes a number of minutes: a positive multiple of " +
                  std::to_string(kIntervalStepMinutes) + ", at most " +
                  std::to_string(kMaxIntervalMinutes) + " (\"" + text + "\" is not)";
        return false;
    }
    return true;
}

// Only the exact lowercase words count: "On" or "1" is refused, and `on` is left untouched.
bool ParseOnOff(const std::string& option, const std::string& text, bool& on,
                std::string& problem) {
    if (text == "on" || text == "off") {
        on = text == "on";
        return true;
    }
    problem = option + " takes on or off (\"" + text + "\" is neither)";
    return false;
}

struct FamilyName {
    const char* name;
    AddressFamily family;
};

constexpr FamilyName kFamilies[] = {
    {"auto", AddressFamily::Automatic},
    {"ipv4", AddressFamily::Ipv4},
    {"ipv6", AddressFamily::Ipv6},
};

// `family` is set only on a match, so a refused value leaves the option unset.
bool ParseFamily(const std::string& text, std::optional<AddressFamily>& family,
                 std::string& problem) {
    for (const FamilyName& entry : kFamilies) {
        if (text == entry.name) {
            family = entry.family;
            return true;
        }
    }
    problem = "--address-family takes auto, ipv4 or ipv6 (\"" + text + "\" is none of them)";
    return false;
}

// An interface name as the kernel and the settings store take one: printable, no space or
// "/", and not too long. Empty means any interface.
bool ParseInterfaceName(const std::string& text, std::optional<std::string>& name,
                        std::string& problem) {
    // When char is signed, bytes from 0x80 up are negative and fail c > ' '. When it is unsigned,
    // they fail c < '\x7f'. Either way non-ASCII bytes are refused. Empty text passes and is
    // stored as the empty name.
    const bool printable = std::all_of(text.begin(), text.end(),
                                       [](char c) { return c > ' ' && c < '\x7f' && c != '/'; });
    if (!printable || text.size() > kMaxInterfaceNameChars) {
        problem = "--interface takes the name of a network interface, or \"\" for any";
        return false;
    }
    name = text;
    return true;
}

// The settings arguments of --configure; false when `argument` is none of them.
class ConfigureArguments {
  public:
    // Holds references to the caller's options and problem text, so it must not outlive them.
    ConfigureArguments(DnsdOptions& options, std::string& problem)
        : options_(options), problem_(problem) {}

    // Takes `argument` and, for an option with a value, the next argument at `index` + 1.
    // Returns false with the problem set when the option is unknown or its value is bad.
    bool Take(const std::vector<std::string>& arguments, std::size_t& index) {
        const std::string& argument = arguments[index];
        if (argument == "--password-stdin") {
            passwordStdin_ = true;
            return true;
        }
        // Every option except --password-stdin takes a value, so anything not listed here is
        // refused before a value is looked for.
        if (argument != "--hostname" && argument != "--interval" && argument != "--alt-port" &&
            argument != "--network-updates" && argument != "--address-family" &&
            argument != "--interface") {
            problem_ = "unknown argument \"" + argument + "\"";
            return false;
        }
        // An option given as the last argument has no value and is refused.
        if (index + 1 >= arguments.size()) {
            problem_ = argument + " needs a value";
            return false;
        }
        // Advancing the caller's index keeps the value from being read again as an argument in
        // ParseDnsdOptions' loop.
        const std::string& value = arguments[++index];
        if (argument == "--hostname") {
            options_.hostname = value;
            hostnameGiven_ = true;
            return true;
        }
        if (argument == "--address-family") {
            return ParseFamily(value, options_.addressFamily, problem_);
        }
        if (argument == "--interface") {
            return ParseInterfaceName(value, options_.interfaceName, problem_);
        }
        if (argument == "--interval") {
            int minutes = 0;
            if (!ParseInterval(value, minutes, problem_)) {
                return false;
            }
            options_.intervalMinutes = minutes;
            return true;
        }
        // Only --alt-port and --network-updates get this far, and both take on or off.
        bool on = false;
        if (!ParseOnOff(argument, value, on, problem_)) {
            return false;
        }
        (argument == "--alt-port" ? options_.altPort : options_.networkUpdates) = on;
        return true;
    }

    bool Any() const { return RecordPartGiven() || BesideRecordGiven(); }
    bool Complete() const {
        // Either the whole record (host name and password, with interval and alt-port optional) or
        // only the options stored beside it. For example, "--configure --interval 30" alone is
        // incomplete, while "--configure --interface eth0" is complete.
        return (hostnameGiven_ && passwordStdin_) || (!RecordPartGiven() && BesideRecordGiven());
    }
    bool RecordGiven() const { return hostnameGiven_ && passwordStdin_; }

  private:
    bool BesideRecordGiven() const {
        return options_.networkUpdates.has_value() || options_.addressFamily.has_value() ||
               options_.interfaceName.has_value();
    }
    bool RecordPartGiven() const {
        // The optionals are tested for having a value, so "--alt-port off" (an optional holding
        // false) still counts as a part of the record.
        return hostnameGiven_ || passwordStdin_ || options_.intervalMinutes || options_.altPort;
    }

    DnsdOptions& options_;
    std::string& problem_;
    bool hostnameGiven_ = false;
    bool passwordStdin_ = false;
};

}  // namespace

bool ParseDnsdOptions(const std::vector<std::string>& arguments, DnsdOptions& options,
                      std::string& problem) {
    // Resetting first means nothing from an earlier parse, such as an option or recordGiven,
    // carries over.
    options = DnsdOptions{};
    ConfigureArguments configure(options, problem);
    bool modeGiven = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // A mode may come anywhere among the settings arguments, but only once.
        if (const std::optional<DnsdMode> mode = ModeOf(argument)) {
            if (modeGiven) {
                problem = "only one of --once, --configure, --show, --help (-h) and --version";
                return false;
            }
            options.mode = *mode;
            modeGiven = true;
        } else if (!configure.Take(arguments, index)) {
            return false;
        }
    }
    // Settings arguments without a mode also fail here, since the default mode is Service.
    if (configure.Any() && options.mode != DnsdMode::Configure) {
        problem =
            "--hostname, --password-stdin, --interval, --alt-port, --network-updates, "
            "--address-family and --interface go with --configure";
        return false;
    }
    if (options.mode == DnsdMode::Configure && !configure.Complete()) {
        problem =
            "--configure needs --hostname NAME and --password-stdin (or --network-updates, "
            "--address-family or --interface alone)";
        return false;
    }
    // Set only after all checks pass, from whether both host name and --password-stdin were given.
    options.recordGiven = configure.RecordGiven();
    return true;
}

}  // namespace lumafort
