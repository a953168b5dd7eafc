// The single-instance marker on Linux: an exclusive lock on a file in the user's runtime folder,
// held for the life of the service and released by the kernel however the process ends.
#pragma once

#include <string>

namespace lumafort {

class InstanceLock {
  public:
    enum class State { Created, AlreadyHeld, Failed };

    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Locks `<folder>/<name>.lock`, creating the file with mode 0600, and writes this process's
    // id into it. The lock is never waited for. On Failed, Problem() tells why.
    State Acquire(const std::string& folder, const std::string& name);
    void Release();

    const std::string& Path() const { return path_; }
    const std::string& Problem() const { return problem_; }

  private:
    State Fail(const std::string& problem);

    int fd_ = -1;
    std::string path_;
    std::string problem_;
};

// The command name (as /proc shows it, at most 15 bytes) of the process whose id the lock file at
// `path` holds; empty when the file names no process this one can see.
std::string InstanceLockHolder(const std::string& path);

// $XDG_RUNTIME_DIR when it is set to an absolute path; otherwise /tmp/lumafort-<uid>, created
// with mode 0700 and refused (with `problem` set, and an empty path returned) when it is not a
// folder of this user's that no one else may write to.
std::string RuntimeFolder(std::string& problem);

}  // namespace lumafort
