// The settings from the environment, with the one-line complaints of a container's start.
#include "platform/linux/daemon/environment_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dnsd_commands.h"
#include "app/dnsd_options.h"
#include "platform/linux/daemon/password_input.h"

namespace lumafort {

namespace {

// An unset variable and one set to the empty string both come back as "", so every caller treats a
// blank variable as not given.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Every refusal writes exactly one prefixed line and ends with kExitUsage, so callers can return
// its result directly.
int Refuse(DnsdEnvironment& environment, const std::string& problem) {
    std::fprintf(environment.err, "lumafort-dnsd: %s\n", problem.c_str());
    return kExitUsage;
}

// A folder of its own in a volume or tmpfs that may belong to root (mode 1777) or to us.
bool MakeFolder(DnsdEnvironment& environment, const char* variable) {
    // An unset variable passes, since there is nothing to create. mkdir with mode 0700 makes only
    // the last component, and an existing entry is accepted as it is.
    const std::string folder = Variable(variable);
    if (folder.empty() || ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        return true;
    }
    // The message names the process's own UID, so the container's operator knows which user needs
    // write access to the mount.
    Refuse(environment, "cannot create " + folder + ": mount a volume or tmpfs writable by UID " +
                            std::to_string(::getuid()) + " on its folder");
    return false;
}

// The first line of the file, or the exit status after a complaint.
int ReadPasswordFile(DnsdEnvironment& environment, const std::string& path, std::string& password) {
    // O_CLOEXEC keeps the descriptor from children, and O_NOCTTY keeps a terminal device from
    // becoming the controlling terminal. The fstat check then refuses a folder, FIFO or device
    // with the same message as a missing file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return Refuse(environment,
                      "the password file " + path + " does not exist or cannot be read");
    }
    // A zero-length regular file, such as an empty mounted secret, is refused before any read.
    if (status.st_size == 0) {
        ::close(fd);
        return Refuse(environment, "the password file " + path + " is empty");
    }
    std::string problem;
    // The descriptor is closed whether or not the line was read, and then the result is turned
    // into a status.
    const bool read = ReadPasswordLine(fd, password, problem);
    ::close(fd);
    return read ? kExitSuccess : Refuse(environment, "the password file " + path + ": " + problem);
}

}  // namespace

// The order of checks matters. Both variables are checked and the options parsed before the
// password file is opened, so a bad setting is refused while no password is in memory. Once read,
// the password is wiped before every return.
int StoreSettingsFromEnvironment(DnsdEnvironment& environment) {
    const std::string hostname = Variable("LUMAFORT_HOSTNAME");
    if (hostname.empty()) {
        return Refuse(environment, "LUMAFORT_HOSTNAME is not set: give the host name to update");
    }
    const std::string passwordFile = Variable("LUMAFORT_PASSWORD_FILE");
    if (passwordFile.empty()) {
        return Refuse(environment,
                      "LUMAFORT_PASSWORD_FILE is not set: give the file that holds the password "
                      "(a secret)");
    }
    // The arguments that --configure would be given, so that their values are checked alike.
    std::vector<std::string> arguments{"--configure", "--hostname", hostname, "--password-stdin"};
    // An optional setting adds its option only when it is non-empty, so an unset interval or port
    // flag leaves the parser's default in place.
    if (const std::string interval = Variable("LUMAFORT_INTERVAL"); !interval.empty()) {
        arguments.insert(arguments.end(), {"--interval", interval});
    }
    if (const std::string altPort = Variable("LUMAFORT_ALT_PORT"); !altPort.empty()) {
        arguments.insert(arguments.end(), {"--alt-port", altPort});
    }
    DnsdOptions options;
    if (std::string problem; !ParseDnsdOptions(arguments, options, problem)) {
        return Refuse(environment, "the environment's settings: " + problem);
    }
    std::string password;
    if (const int status = ReadPasswordFile(environment, passwordFile, password);
        status != kExitSuccess) {
        return status;
    }
    // This stays kExitUsage when a folder cannot be made. The && means XDG_RUNTIME_DIR is only
    // tried after XDG_CONFIG_HOME succeeded.
    int status = kExitUsage;
    if (MakeFolder(environment, "XDG_CONFIG_HOME") && MakeFolder(environment, "XDG_RUNTIME_DIR")) {
        status = RunConfigure(environment, options, password);
    }
    // The password is wiped whether the folders were made or not and whatever RunConfigure
    // returned.
    WipeText(password);
    return status;
}

}  // namespace lumafort
