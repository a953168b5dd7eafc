// Whole-file reads and atomic, durable replacement of a file, for the settings store. Failures
// are reported as Win32 error numbers, like every registry failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lumafort {

// The Win32 error number that stands for an errno value.
std::uint32_t Win32ErrorFromErrno(int error);

// Reads the file into `contents`, but never more than `maxBytes` + 1 bytes, so that a caller can
// tell a file that is too long. `exists` is false (and the result success) when the file or its
// folder does not exist.
std::uint32_t ReadWholeFile(const std::string& file, std::size_t maxBytes, std::string& contents,
                            bool& exists);

// The folder of a file, created (with its missing parents) with mode 0700 when absent, and
// locked against other writers for as long as this object lives, so that a read-change-write of
// a file in it is never interleaved with another one.
class FolderWriteLock {
  public:
    static std::unique_ptr<FolderWriteLock> Acquire(const std::string& folder,
                                                    std::uint32_t& error);
    ~FolderWriteLock();
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;

    // Replaces the file `name` of the folder by one of mode 0600 holding `contents`: a temporary
    // file in the folder is written and flushed to disk, renamed over the old one, and the folder
    // flushed. Any failure before the rename leaves the old file as it was. Once the rename is
    // done the new file is in place and the result is success; `folderSyncErrno` is then the
    // errno of a failed flush of the folder (the rename may not survive a power loss), else 0.
    std::uint32_t ReplaceFile(const std::string& name, std::string_view contents,
                              int& folderSyncErrno) const;

  private:
    explicit FolderWriteLock(int folderFd) : folderFd_(folderFd) {}
    int folderFd_;
};

}  // namespace lumafort
