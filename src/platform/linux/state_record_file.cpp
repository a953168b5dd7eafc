// The state record's file on Linux.
#include "platform/linux/state_record_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/linux/path_text.h"

namespace lumafort {

namespace {

// The folder made below the user's state folder, either $XDG_STATE_HOME or ~/.local/state.
constexpr const char* kStateFolderName = "lumafort-dns";
// mkdir is subject to the process's umask. The record's mode is set with fchmod after mkostemp,
// which creates the file for its owner alone.
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kRecordMode = 0644;

// $HOME counts only when it is an absolute path. Otherwise the password database's home of the
// real user id is used, and "/" when that is missing too.
std::string Home() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* user = ::getpwuid(::getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/";
}

std::string ErrnoText(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Creates each prefix that ends before a '/'. The search starts at 1 so a leading '/' gives no
// empty prefix; e.g. "/var/lib/x" tries "/var", "/var/lib", then "/var/lib/x". EEXIST is passed
// over; any other failure names the failing prefix in `problem`.
bool MakeFolders(const std::string& folder, std::string& problem) {
    // Each folder on the way, then the whole.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string partial = folder.substr(0, end);
        if (::mkdir(partial.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            problem = ErrnoText(partial.c_str(), errno);
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
    }
}

// write may take fewer bytes than asked, so it loops. An EINTR is retried, and a zero result is
// taken as failure so the loop cannot spin.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Reads up to one byte more than a record may hold, so that the parser can tell one too long.
bool ReadBounded(int fd, std::string& text) {
    char chunk[4096];
    // The bound is checked before each read, so the text may end up to one chunk past
    // kMaxStateRecordBytes.
    while (text.size() <= kMaxStateRecordBytes) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

}  // namespace

// Only the first folder of a colon-separated list is taken, and a value not starting with '/'
// counts as unset; e.g. "/var/lib/a:/var/lib/b" gives "/var/lib/a".
std::string StateDirectoryFolder() {
    const char* folders = std::getenv("STATE_DIRECTORY");
    if (folders == nullptr || folders[0] != '/') {
        return {};
    }
    const std::string text(folders);
    return text.substr(0, text.find(':'));
}

std::string UserStateFolder() {
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
        return JoinPath(xdg, kStateFolderName);
    }
    return JoinPath(JoinPath(Home(), ".local/state"), kStateFolderName);
}

// Without $STATE_DIRECTORY, the effective user id decides: root writes to the machine's folder.
std::string WriterStateFolder() {
    if (std::string folder = StateDirectoryFolder(); !folder.empty()) {
        return folder;
    }
    return ::geteuid() == 0 ? std::string(kMachineStateFolder) : UserStateFolder();
}

std::vector<std::string> StatusRecordPaths(bool userOnly) {
    std::vector<std::string> paths;
    if (!userOnly) {
        // $STATE_DIRECTORY names the service's folder in place of the default one.
        std::string folder = StateDirectoryFolder();
        if (folder.empty()) {
            folder = kMachineStateFolder;
        }
        paths.push_back(JoinPath(folder, kStateRecordFileName));
    }
    paths.push_back(JoinPath(UserStateFolder(), kStateRecordFileName));
    return paths;
}

// A path counts as absent only on ENOENT or ENOTDIR. Any other open failure, such as EACCES, ends
// the search at that path with the error as readProblem, so a later path is not read in its place.
FoundStateRecord FindStateRecord(const std::vector<std::string>& paths) {
    FoundStateRecord found;
    for (const std::string& path : paths) {
        // Never blocking: a FIFO or a device planted at the place is no record.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
            continue;
        }
        found.found = true;
        found.path = path;
        if (fd < 0) {
            found.readProblem = std::strerror(errno);
            return found;
        }
        struct stat status {};
        // fstat on the open descriptor checks the very file that was opened, not whatever the path
        // names by now.
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            found.readProblem = "not a regular file";
        } else if (!ReadBounded(fd, found.text)) {
            found.readProblem = std::strerror(errno);
        }
        ::close(fd);
        return found;
    }
    return found;
}

// Signal 0 only tests for the process, and EPERM means it exists under another user. Ids outside
// 1..INT32_MAX are refused: 0 and negative ids would address process groups in kill.
bool ProcessAlive(std::int64_t pid) {
    if (pid <= 0 || pid > INT32_MAX) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::int64_t UnixSecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// When localtime_r fails, the default LocalTime comes back. tm_year counts from 1900 and tm_mon
// from 0, hence the additions.
LocalTime LocalTimeOfUnixSeconds(std::int64_t unixSeconds) {
    const auto seconds = static_cast<std::time_t>(unixSeconds);
    std::tm fields{};
    LocalTime local;
    if (::localtime_r(&seconds, &fields) == nullptr) {
        return local;
    }
    local.year = fields.tm_year + 1900;
    local.month = fields.tm_mon + 1;
    local.day = fields.tm_mday;
    local.hour = fields.tm_hour;
    local.minute = fields.tm_min;
    local.second = fields.tm_sec;
    return local;
}

// The temporary file sits in the same folder, with mkostemp filling in the six X's, so rename
// replaces state.json in one step. A reader sees the old record or the new one, never part of one.
bool StateRecordFile::WriteStateRecord(const std::string& json, std::string& problem) {
    if (!MakeFolders(folder_, problem)) {
        return false;
    }
    std::string temporary = JoinPath(folder_, ".state.json.XXXXXX");
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        problem = ErrnoText(folder_.c_str(), errno);
        return false;
    }
    const bool written = ::fchmod(fd, kRecordMode) == 0 && WriteAll(fd, json);
    // errno is saved before close can overwrite it, so a failed fchmod or write reports its own
    // error and a failed close reports the close's.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        problem = ErrnoText(temporary.c_str(), written ? errno : writeError);
        ::unlink(temporary.c_str());
        return false;
    }
    // On each failure path the temporary file is unlinked, so none is left in the folder.
    if (::rename(temporary.c_str(), Path().c_str()) != 0) {
        problem = ErrnoText(Path().c_str(), errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace lumafort
