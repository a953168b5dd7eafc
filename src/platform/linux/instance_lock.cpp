// The single-instance lock file: flock on a file of the user's runtime folder.
#include "platform/linux/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/linux/path_text.h"

namespace lumafort {

namespace {

constexpr mode_t kLockFileMode = 0600;
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kGroupOrOtherWrite = S_IWGRP | S_IWOTH;
constexpr std::size_t kSmallFileBytes = 64;
constexpr int kDecimal = 10;

std::string ErrnoText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// The start of a small file (a process id, a command name); empty when it cannot be read. Plain
// reads: the service links the C++ library statically, and streams would double its size.
std::string SmallFileText(const std::string& path) {
    char text[kSmallFileBytes] = {};
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : std::string();
}

}  // namespace

std::string InstanceLockHolder(const std::string& path) {
    const long pid = std::strtol(SmallFileText(path).c_str(), nullptr, kDecimal);
    if (pid <= 0) {
        return {};
    }
    std::string name = SmallFileText("/proc/" + std::to_string(pid) + "/comm");
    return name.substr(0, name.find('\n'));
}

std::string RuntimeFolder(std::string& problem) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && *runtime == '/') {
        return runtime;
    }
    const std::string folder = "/tmp/lumafort-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        problem = ErrnoText("cannot create " + folder, errno);
        return {};
    }
    // /tmp is shared: a folder of that name made by someone else must not be trusted.
    struct stat status {};
    if (lstat(folder.c_str(), &status) != 0) {
        problem = ErrnoText("cannot examine " + folder, errno);
        return {};
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != getuid() ||
        (status.st_mode & kGroupOrOtherWrite) != 0) {
        problem = folder + " is not a private folder of this user";
        return {};
    }
    return folder;
}

InstanceLock::State InstanceLock::Acquire(const std::string& folder, const std::string& name) {
    Release();
    path_ = JoinPath(folder, name + ".lock");
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
    if (fd_ < 0) {
        return Fail(ErrnoText("cannot open " + path_, errno));
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd_);
        fd_ = -1;
        if (error == EWOULDBLOCK) {
            return State::AlreadyHeld;
        }
        return Fail(ErrnoText("cannot lock " + path_, error));
    }
    // The process id is only for people and scripts (kill -USR1 $(cat ...)); the lock decides.
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t written = pwrite(fd_, pid.data(), pid.size(), 0);
    }
    return State::Created;
}

void InstanceLock::Release() {
    // The file stays: removing it would let a start that had already opened the old file and a
    // start that creates a new one both take a lock.
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

InstanceLock::State InstanceLock::Fail(const std::string& problem) {
    problem_ = problem;
    return State::Failed;
}

}  // namespace lumafort
