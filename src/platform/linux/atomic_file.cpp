// Whole-file reads and atomic replacement of a file with POSIX calls.
#include "platform/linux/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "settings/registry.h"

namespace lumafort {
namespace {

// Folders and files are created for the owner only.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr std::size_t kReadChunkBytes = 4096;
// The temporary file sits in the same folder as its target, so the renameat in ReplaceFile
// replaces the target within one directory.
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::uint32_t kLockViolation = 33;  // ERROR_LOCK_VIOLATION
// Another writer holds the lock only for one small file write; wait for it, but not forever.
constexpr int kLockAttempts = 500;
// 500 attempts 10 ms apart wait at least about five seconds before giving up with kLockViolation.
constexpr std::chrono::milliseconds kLockRetryDelayMs{10};

// Owns a descriptor and closes it on destruction unless it was released. -1 means nothing is
// owned.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    // Closes now, so that a failing close (a delayed write error) is seen.
    int Close() { return ::close(release()); }

  private:
    int fd_;
};

// Must be called straight after the failing call, before anything else can change errno.
std::uint32_t LastError() {
    return Win32ErrorFromErrno(errno);
}

// The search starts at index 1, so the leading "/" of an absolute path does not give mkdir("").
// For example, "/home/u/.cfg" makes "/home", then "/home/u", then "/home/u/.cfg", and an existing
// folder is not an error.
std::uint32_t MakeFolders(const std::string& folder) {
    // Each folder on the way, then the whole.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        if (::mkdir(folder.substr(0, slash).c_str(), kFolderMode) != 0 && errno != EEXIST) {
            return LastError();
        }
    }
    if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        return LastError();
    }
    return kRegistrySuccess;
}

// The lock is non-blocking and retried. A lock held elsewhere (EWOULDBLOCK) or an interrupted call
// is tried again, while any other error is mapped and returned at once.
std::uint32_t LockExclusively(int fd) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return kRegistrySuccess;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return LastError();
        }
        std::this_thread::sleep_for(kLockRetryDelayMs);
    }
    return kLockViolation;
}

// Partial writes are continued and interrupted writes repeated. A write of zero bytes sets ENOSPC,
// so LastError reports a full disk.
bool WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// O_TRUNC overwrites a temporary file left by an earlier failed run, and O_NOFOLLOW refuses a
// symbolic link at its name. fchmod sets 0600 even on a file that already existed, and the fsync
// and checked close come before the rename.
std::uint32_t WriteTemporary(int folderFd, const std::string& name, std::string_view contents) {
    FileDescriptor file(::openat(folderFd, name.c_str(),
                                 O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kFileMode));
    if (file.get() < 0) {
        return LastError();
    }
    if (::fchmod(file.get(), kFileMode) != 0 || !WriteAll(file.get(), contents) ||
        ::fsync(file.get()) != 0 || file.Close() != 0) {
        return LastError();
    }
    return kRegistrySuccess;
}

}  // namespace

// Any errno not listed maps to kRegistryIoFailed.
std::uint32_t Win32ErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return kRegistrySuccess;
        case ENOENT:
        case ENOTDIR:
            return kRegistryNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return kRegistryAccessDenied;
        case ENOMEM:
            return kRegistryOutOfMemory;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kRegistryDiskFull;
        default:
            return kRegistryIoFailed;
    }
}

// A missing file, or a path component that is not a folder, is a success with `exists` false.
// Reading stops once the contents exceed maxBytes, and they are trimmed to maxBytes + 1, so the
// caller can tell a file that is too long. For example, with maxBytes 10, a 4096-byte chunk is cut
// to 11 bytes.
std::uint32_t ReadWholeFile(const std::string& file, std::size_t maxBytes, std::string& contents,
                            bool& exists) {
    contents.clear();
    exists = false;
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return errno == ENOENT || errno == ENOTDIR ? kRegistrySuccess : LastError();
    }
    exists = true;
    char chunk[kReadChunkBytes];
    while (contents.size() <= maxBytes) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return LastError();
        }
        if (got == 0) {
            break;
        }
        contents.append(chunk, static_cast<std::size_t>(got));
    }
    if (contents.size() > maxBytes + 1) {
        contents.resize(maxBytes + 1);
    }
    return kRegistrySuccess;
}

// The exclusive flock on the folder's own descriptor lasts as long as the returned object, because
// its destructor closes the descriptor. On failure the result is null with `error` set, and
// FileDescriptor closes any open descriptor.
std::unique_ptr<FolderWriteLock> FolderWriteLock::Acquire(const std::string& folder,
                                                          std::uint32_t& error) {
    error = MakeFolders(folder);
    if (error != kRegistrySuccess) {
        return nullptr;
    }
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = LastError();
        return nullptr;
    }
    error = LockExclusively(fd.get());
    if (error != kRegistrySuccess) {
        return nullptr;
    }
    // Released so that FileDescriptor's destructor does not close the locked descriptor.
    return std::unique_ptr<FolderWriteLock>(new FolderWriteLock(fd.release()));
}

FolderWriteLock::~FolderWriteLock() {
    ::close(folderFd_);
}

// Writes the temporary file, then renames it over `name`. On any failure the temporary file is
// removed and the target is left as it was.
std::uint32_t FolderWriteLock::ReplaceFile(const std::string& name, std::string_view contents,
                                           int& folderSyncErrno) const {
    folderSyncErrno = 0;
    const std::string temporary = name + std::string(kTemporarySuffix);
    std::uint32_t error = WriteTemporary(folderFd_, temporary, contents);
    if (error == kRegistrySuccess &&
        ::renameat(folderFd_, temporary.c_str(), folderFd_, name.c_str()) != 0) {
        error = LastError();
    }
    if (error != kRegistrySuccess) {
        ::unlinkat(folderFd_, temporary.c_str(), 0);
        return error;
    }
    // Syncing the folder makes the rename durable. A failure here is only reported through
    // folderSyncErrno, because the file has already been replaced.
    if (::fsync(folderFd_) != 0) {
        folderSyncErrno = errno;
    }
    return kRegistrySuccess;
}

}  // namespace lumafort
