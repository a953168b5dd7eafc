// Command-line parsing of the reference update server.
#include "server_options.h"

#include "text_codes.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <type_traits>

namespace lumafort::server {
namespace {

// Turns argv into ServerOptions. Two flags are matched by name, and every other option finds a
// handler in a map built over the options being filled; each handler consumes the following
// argument. Numbers pass one range check whose limits are these constants. Scalars keep the last
// value given and lists accumulate. The default address is added only when no --address or --bind
// appeared.
constexpr long kMaxPort = 65535;
constexpr long kMaxMilliseconds = 3'600'000;
constexpr long kMaxLifetimeS = 86'400;
constexpr long kMaxBodyBytes = 64L * 1024 * 1024;
constexpr long kMaxStatus = 999;
constexpr char kDefaultAddress[] = "127.0.0.1";

// The text must be fully consumed and within [low, high]. "80x" stops at x and is refused, empty
// text is refused, and an overflow clamps to LONG_MAX and then fails the range check.
bool ParseNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && value >= low && value <= high;
}

using ValueHandler = std::function<bool(const char*)>;

std::map<std::string, ValueHandler> ValueOptions(ServerOptions& o) {
    // Makes a range-checked handler for an integer field of any type, casting the long; for
    // example, --delay-ms 250 stores 250 in faults.delayMs.
    auto number = [](long low, long high, auto& target) {
        return [low, high, &target](const char* text) {
            long value = 0;
            if (!ParseNumber(text, low, high, value)) {
                return false;
            }
            target = static_cast<std::remove_reference_t<decltype(target)>>(value);
            return true;
        };
    };
    // --lifetime-s and --drip-ms reject 0, the value that turns them off; --register-as refuses an
    // empty address.
    return {
        {"--bind", [&o](const char* t) { return (o.addresses.push_back(t), true); }},
        {"--address", [&o](const char* t) { return (o.addresses.push_back(t), true); }},
        {"--register-as",
         [&o](const char* t) { return (o.registerAs = t, !o.registerAs.empty()); }},
        {"--port", number(0, kMaxPort, o.port)},
        {"--alt-port",
         [&o](const char* t) {
             // alternativePort is optional, so number() cannot fill it; --alt-port 0 still sets it
             // and asks for a second free port.
             long value = 0;
             return ParseNumber(t, 0, kMaxPort, value) &&
                    (o.alternativePort = static_cast<int>(value), true);
         }},
        {"--accounts", [&o](const char* t) { return (o.accountFiles.push_back(t), true); }},
        {"--account", [&o](const char* t) { return (o.accountArgs.push_back(t), true); }},
        {"--lifetime-s", number(1, kMaxLifetimeS, o.lifetimeS)},
        {"--status", number(100, kMaxStatus, o.faults.fixedStatus)},
        {"--body",
         [&o](const char* t) { return (o.faults.fixedBody = UnescapeBackslashes(t), true); }},
        {"--body-size", number(0, kMaxBodyBytes, o.faults.bodySize)},
        {"--delay-ms", number(0, kMaxMilliseconds, o.faults.delayMs)},
        {"--drip-ms", number(1, kMaxMilliseconds, o.faults.dripMs)},
    };
}

}  // namespace

const char* UsageText() {
    return "usage: lumafort-update-server [--address ADDRESS]... [--port N] [--alt-port N]\n"
           "         [--register-as ADDRESS]\n"
           "         [--accounts FILE]... [--account HOST:PASSWORD]... [--lifetime-s N]\n"
           "         [--status N] [--body TEXT] [--body-size N] [--delay-ms N]\n"
           "         [--truncate] [--drip-ms N] [--never-answer]\n"
           "An accounts file holds one account a line: the host name, a blank, the password\n"
           "(the password is the text after the last blank; lines starting with # are skipped).\n"
           "Each --address (IPv4 or IPv6; 127.0.0.1 when none is given) listens on the same\n"
           "port. An acknowledgement names the address the request came from, or the\n"
           "--register-as address.\n";
}

bool ParseServerOptions(int argc, char** argv, ServerOptions& options, std::string& error) {
    const std::map<std::string, ValueHandler> valueOptions = ValueOptions(options);
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--truncate") {
            options.faults.truncate = true;
            continue;
        }
        if (name == "--never-answer") {
            options.faults.neverAnswer = true;
            continue;
        }
        const auto handler = valueOptions.find(name);
        if (handler == valueOptions.end()) {
            error = "unknown argument: " + name;
            return false;
        }
        // A value option given last has no value to read and fails here.
        if (i + 1 == argc || !handler->second(argv[i + 1])) {
            error = "bad or missing value for " + name;
            return false;
        }
        ++i;
    }
    if (options.addresses.empty()) {
        options.addresses.push_back(kDefaultAddress);
    }
    return true;
}

}  // namespace lumafort::server
