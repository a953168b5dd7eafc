// The command line of lumafort-dnsd.
#include "platform/linux/daemon/dnsd_options.h"

#include <charconv>

namespace lumafort {

namespace {

struct ModeName {
    const char* name;
    DnsdMode mode;
};

// The lookup is an exact, case-sensitive match, and both --help and -h select the help mode.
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

// Takes decimal digits only, with nothing after them. A leading minus is accepted by the parse but
// then fails the positive test. With a step of 15, "45" passes while "40", "45m" and "" fail.
// `minutes` may be written even when false is returned.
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

// Only the lowercase words are accepted; "ON", "1" or "yes" are refused with the option's name in
// the problem.
bool ParseOnOff(const std::string& option, const std::string& text, bool& on,
                std::string& problem) {
    if (text == "on" || text == "off") {
        on = text == "on";
        return true;
    }
    problem = option + " takes on or off (\"" + text + "\" is neither)";
    return false;
}

// The settings arguments of --configure; false when `argument` is none of them.
class ConfigureArguments {
  public:
    // Keeps references to the caller's options and problem text, so both must outlive this object.
    ConfigureArguments(DnsdOptions& options, std::string& problem)
        : options_(options), problem_(problem) {}

    // Takes `argument` and, for an option with a value, the next argument at `index` + 1.
    // Returns false with the problem set when the option is unknown or its value is bad.
    bool Take(const std::vector<std::string>& arguments, std::size_t& index) {
        // The one option without a value: it only records that the password will come on standard
        // input.
        const std::string& argument = arguments[index];
        if (argument == "--password-stdin") {
            passwordStdin_ = true;
            return true;
        }
        if (argument != "--hostname" && argument != "--interval" && argument != "--alt-port" &&
            argument != "--network-updates") {
            problem_ = "unknown argument \"" + argument + "\"";
            return false;
        }
        // An option given last on the line has no value to take.
        if (index + 1 >= arguments.size()) {
            problem_ = argument + " needs a value";
            return false;
        }
        // Advancing `index` here makes the caller's loop skip the value. Any next argument, even
        // one such as "--once", is taken as the value.
        const std::string& value = arguments[++index];
        if (argument == "--hostname") {
            options_.hostname = value;
            hostnameGiven_ = true;
            return true;
        }
        if (argument == "--interval") {
            int minutes = 0;
            if (!ParseInterval(value, minutes, problem_)) {
                return false;
            }
            options_.intervalMinutes = minutes;
            return true;
        }
        // Only --alt-port and --network-updates remain here; both take on or off.
        bool on = false;
        if (!ParseOnOff(argument, value, on, problem_)) {
            return false;
        }
        (argument == "--alt-port" ? options_.altPort : options_.networkUpdates) = on;
        return true;
    }

    // Used after the whole line is read, to refuse settings options given with a mode other than
    // --configure.
    bool Any() const { return RecordPartGiven() || options_.networkUpdates; }
    // Complete means either a whole record (host name and password from standard input, with
    // interval, alt-port and network-updates optional) or --network-updates alone. For example,
    // "--configure --interval 30" with no host name is incomplete.
    bool Complete() const {
        return (hostnameGiven_ && passwordStdin_) ||
               (!RecordPartGiven() && options_.networkUpdates.has_value());
    }
    bool RecordGiven() const { return hostnameGiven_ && passwordStdin_; }

  private:
    // The interval and alt-port optionals count here only when they hold a value.
    bool RecordPartGiven() const {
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
    // Options are reset first, so nothing from an earlier parse into the same object survives a
    // new one.
    options = DnsdOptions{};
    ConfigureArguments configure(options, problem);
    bool modeGiven = false;
    // Modes and settings options may come in any order; one pass routes each argument to one or
    // the other.
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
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
    // Checked only after every argument is read, so "--hostname x --configure" is judged the same
    // as "--configure --hostname x".
    if (configure.Any() && options.mode != DnsdMode::Configure) {
        problem =
            "--hostname, --password-stdin, --interval, --alt-port and --network-updates go with "
            "--configure";
        return false;
    }
    if (options.mode == DnsdMode::Configure && !configure.Complete()) {
        problem =
            "--configure needs --hostname NAME and --password-stdin (or --network-updates "
            "alone)";
        return false;
    }
    // Tells the caller whether a password line is to be read from standard input.
    options.recordGiven = configure.RecordGiven();
    return true;
}

// The text lists the exit statuses and option rules by hand, so it must be kept in step with the
// checks above and the program's exit codes.
std::string DnsdUsageText() {
    return "Usage: lumafort-dnsd [--once | --show | --help | -h | --version]\n"
           "       lumafort-dnsd --configure --hostname NAME --password-stdin\n"
           "                     [--interval MINUTES] [--alt-port on|off]\n"
           "                     [--network-updates on|off]\n"
           "       lumafort-dnsd --configure --network-updates on|off\n"
           "\n"
           "Keeps one host name of the Lumafort dynamic DNS service pointed at this machine.\n"
           "\n"
           "  (no option)   run as a service: update about a second after start, then once\n"
           "                every interval and soon after a network change, until SIGTERM or\n"
           "                SIGINT. SIGUSR1 updates at once;\n"
           "                SIGHUP reloads the stored settings. One service runs per user.\n"
           "  --once        run one update with the stored settings and exit.\n"
           "  --configure   store the settings; the password is read as one line from\n"
           "                standard input. The interval is a multiple of 15 minutes.\n"
           "                --network-updates on (the default) updates a few seconds after\n"
           "                the machine's addresses or routes change or it wakes from\n"
           "                sleep; off leaves only the interval. Given alone, it changes\n"
           "                just that switch; a running service reads it on SIGHUP.\n"
           "  --show        print the stored host name, interval, alternative-port flag and\n"
           "                network-updates switch.\n"
           "\n"
           "The settings live in $XDG_CONFIG_HOME/lumafort/dynamic-dns-service.reg\n"
           "(~/.config/... when unset); the service's lock in $XDG_RUNTIME_DIR.\n"
           "\n"
           "Exit status: 0 success; 1 update or settings failed; 2 no settings stored;\n"
           "3 the service already runs; 4 the stored password cannot be decrypted on this\n"
           "machine (its network adapters changed: store it again with --configure);\n"
           "64 command line not understood.\n";
}

}  // namespace lumafort
