// The help text of the Linux lumafort-dnsd.
#include "platform/linux/daemon/dnsd_usage.h"

namespace lumafort {

// Adjacent string literals join into one at compile time, and each call returns a fresh
// std::string copy of that text. Nothing links the text to the code, so it must be edited by hand
// whenever behaviour changes.
std::string DnsdUsageText() {
    // These lines repeat facts that the code settles elsewhere. SIGUSR1 means refresh and SIGHUP
    // means reload in RunCommandSignal, and SIGTERM and SIGINT stop the loop in IsStopSignal. The
    // "about a second after start" matches the 1000 ms InitialUpdate timer period. The four
    // LUMAFORT_ variables are the ones StoreSettingsFromEnvironment reads. Changing a signal, a
    // period, an option name, a variable or an exit constant means updating the matching line
    // here, including the exit statuses listed at the end.
    return "Usage: lumafort-dnsd [--once | --show | --help | -h | --version]\n"
           "       lumafort-dnsd --configure --hostname NAME --password-stdin\n"
           "                     [--interval MINUTES] [--alt-port on|off]\n"
           "                     [--network-updates on|off]\n"
           "       lumafort-dnsd --configure --network-updates on|off\n"
           "       lumafort-dnsd --settings-from-environment [--once]\n"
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
           "  --settings-from-environment\n"
           "                store the settings first, as --configure would, from\n"
           "                LUMAFORT_HOSTNAME, LUMAFORT_PASSWORD_FILE (a file holding the\n"
           "                password), LUMAFORT_INTERVAL and LUMAFORT_ALT_PORT; then run the\n"
           "                service, or --once. For containers: exit status 64 when a\n"
           "                setting is missing or refused.\n"
           "\n"
           "The settings live in $XDG_CONFIG_HOME/lumafort/dynamic-dns-service.reg\n"
           "(~/.config/... when unset); the service's lock in $XDG_RUNTIME_DIR.\n"
           "\n"
           "Exit status: 0 success; 1 update or settings failed; 2 no settings stored;\n"
           "3 the service already runs; 4 the stored password cannot be used on this\n"
           "machine (damaged, or its network adapters changed: store it again with\n"
           "--configure);\n"
           "64 command line not understood.\n";
}

}  // namespace lumafort
