// The single-instance lock file and the runtime folder it lives in.
#include "platform/linux/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace lumafort {
namespace {

namespace fs = std::filesystem;

// Creates a unique folder under the system temp directory for one test, and the destructor deletes
// it with everything inside. mkdtemp makes the folder with mode 0700.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        // mkdtemp rewrites the trailing six X's in place, so the pattern must be a writable,
        // NUL-terminated buffer. std::string::data() gives one since C++17.
        std::string pattern = (fs::temp_directory_path() / "lumafort-lock-XXXXXX").string();
        // The pointer mkdtemp returns points into `pattern`, so it is copied into path_ before
        // `pattern` goes away.
        path_ = mkdtemp(pattern.data());
    }
    ~TemporaryFolder() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Sets an environment variable (or removes it) for the life of the object.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The old value is copied into a std::string because the pointer getenv returns may not
        // survive the setenv below.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value != nullptr ? setenv(name, value, 1) : unsetenv(name);
    }
    // A variable that was unset before is removed again rather than set to an empty string.
    ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

  private:
    // Only the pointer is kept, so the name must outlive the object. The tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A second lock object in the same process contends for the same name. The lock file is the folder
// joined with the name plus ".lock".
TEST(InstanceLock, OneHolderAtATimeAndFreeAgainAfterRelease) {
    TemporaryFolder folder;
    InstanceLock first;
    ASSERT_EQ(first.Acquire(folder.Path(), "Lumafort_DNS_Ping"), InstanceLock::State::Created);
    EXPECT_EQ(first.Path(), folder.Path() / "Lumafort_DNS_Ping.lock");

    InstanceLock second;
    EXPECT_EQ(second.Acquire(folder.Path(), "Lumafort_DNS_Ping"), InstanceLock::State::AlreadyHeld);
    first.Release();
    // The object that got AlreadyHeld can try again and succeed once the holder releases.
    EXPECT_EQ(second.Acquire(folder.Path(), "Lumafort_DNS_Ping"), InstanceLock::State::Created);
}

TEST(InstanceLock, TheFileIsPrivateAndNamesTheHolder) {
    TemporaryFolder folder;
    InstanceLock lock;
    ASSERT_EQ(lock.Acquire(folder.Path(), "Lumafort_DNS_Ping"), InstanceLock::State::Created);
    struct stat status {};
    ASSERT_EQ(stat(lock.Path().c_str(), &status), 0);
    // Masking with 0777 keeps the permission bits and drops the file-type bits. 0600 is read and
    // write for the owner only.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::ifstream file(lock.Path());
    pid_t pid = 0;
    // The file holds the holder's process id as decimal text.
    file >> pid;
    EXPECT_EQ(pid, getpid());
}

TEST(InstanceLock, FailsWithAReasonWhenTheFolderIsMissing) {
    TemporaryFolder folder;
    InstanceLock lock;
    // Acquire does not create a missing folder; it fails.
    EXPECT_EQ(lock.Acquire(folder.Path() / "missing", "Lumafort_DNS_Ping"),
              InstanceLock::State::Failed);
    EXPECT_NE(lock.Problem().find("missing"), std::string::npos) << lock.Problem();
}

TEST(InstanceLock, RuntimeFolderIsXdgRuntimeDirOrAPrivateFolderInTmp) {
    std::string problem;
    {
        const ScopedVariable runtime("XDG_RUNTIME_DIR", "/run/user/4242");
        // The variable's absolute value is expected back unchanged.
        EXPECT_EQ(RuntimeFolder(problem), fs::path("/run/user/4242"));
    }
    // Unset (nullptr makes ScopedVariable call unsetenv), empty and relative values all fall back
    // to a per-user folder in /tmp.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        const ScopedVariable runtime("XDG_RUNTIME_DIR", unusable);
        const fs::path folder = RuntimeFolder(problem);
        EXPECT_EQ(folder, fs::path("/tmp/lumafort-" + std::to_string(getuid()))) << problem;
        struct stat status {};
        // lstat rather than stat, so a symlink at that path is seen as a link and fails S_ISDIR
        // instead of being followed.
        ASSERT_EQ(lstat(folder.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        // 022 masks the group and other write bits; both must be clear.
        EXPECT_EQ(status.st_mode & 022, 0u);
    }
}

}  // namespace
}  // namespace lumafort
