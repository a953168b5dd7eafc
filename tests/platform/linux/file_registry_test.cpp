// The registry file through the registry seam: round trips, damage, modes, failures, and
// durability when the writer is killed at any moment.
#include "platform/linux/file_registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace lumafort {
namespace {

namespace fs = std::filesystem;

// The key path the tests store values under; lookups later pass it in other letter cases.
const std::string kKeyPath = "SOFTWARE\\Lumafort\\Dynamic DNS Service";

// A fresh folder made by mkdtemp under the test temp dir, removed with all its contents on
// destruction.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = testing::TempDir() + "file_registry_XXXXXX";
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Masking with 07777 keeps the permission and special bits and drops the file type bits.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The error starts at 0xffffffff, so a CreateKey that never sets it fails the check.
std::unique_ptr<RegistryKey> Create(FileRegistry& registry, const std::string& path = kKeyPath) {
    std::uint32_t error = 0xffffffff;
    auto key = registry.CreateKey(path, error);
    EXPECT_EQ(error, kRegistrySuccess);
    return key;
}

// Runs `body` in a child process and returns its exit status, for what must not touch the test
// process itself (resource limits, another user id).
int RunInChild(const std::function<int()>& body) {
    // The child leaves with _exit and the body's result, so no test teardown or exit handlers run
    // there. The result is the exit status, or -1 if the child was ended by a signal.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Member order matters: temp, then a path inside it whose folders do not exist yet, then the
// registry on that path.
class FileRegistryTest : public testing::Test {
  protected:
    TempFolder temp;
    fs::path file = temp.path() / "config" / "lumafort" / "dynamic-dns-service.reg";
    FileRegistry registry{file};
};

TEST_F(FileRegistryTest, StoresEachTypeAndReadsItBackInANewInstance) {
    // Covers bytes outside ASCII, a quote, a backslash, embedded and trailing zeros, an empty
    // value and a type number with no enumerator, each of which must come back unchanged.
    const std::vector<std::pair<std::string, RegistryValue>> values = {
        {"Hostname", {RegistryType::String, {'h', 0xe9, 0x80, 0xff, '"', '\\', 0}}},
        {"Password", {RegistryType::Binary, {0, 1, 2, 0xfe, 0xff, 0, 0, 0}}},
        {"UseAltPort", {RegistryType::Dword, {2, 0, 0, 0}}},
        {"Qword", {static_cast<RegistryType>(11), {1, 2, 3, 4, 5, 6, 7, 8}}},
        {"Odd text", {RegistryType::String, {'a', 0, 'b'}}},
        {"Empty", {RegistryType::Binary, {}}},
    };
    auto key = Create(registry);
    ASSERT_NE(key, nullptr);
    for (const auto& [name, value] : values) {
        EXPECT_EQ(key->SetValue(name, value.type, value.data), kRegistrySuccess) << name;
    }
    // Closes the writing key before a second instance reads the file.
    key.reset();

    FileRegistry reopened(file);
    std::uint32_t error = 0xffffffff;
    // The key is opened with the path in different letter case, so key lookup ignores case.
    auto readKey =
        reopened.OpenKey("software\\LUMAFORT\\dynamic dns service", RegistryAccess::Read, error);
    ASSERT_NE(readKey, nullptr);
    for (const auto& [name, value] : values) {
        RegistryValue read;
        ASSERT_EQ(readKey->QueryValue(name, read), kRegistrySuccess) << name;
        EXPECT_EQ(read.type, value.type) << name;
        EXPECT_EQ(read.data, value.data) << name;
    }
    RegistryValue missing;
    EXPECT_EQ(readKey->QueryValue("Key", missing), kRegistryNotFound);
    // A key opened for reading refuses writes with access denied.
    EXPECT_EQ(readKey->SetValue("Key", RegistryType::Binary, {1}), kRegistryAccessDenied);
    EXPECT_EQ(ReadText(file).rfind("Windows Registry Editor Version 5.00\n\n", 0), 0u);
}

TEST_F(FileRegistryTest, OpensOnlyExistingKeys) {
    std::uint32_t error = kRegistrySuccess;
    EXPECT_EQ(registry.OpenKey(kKeyPath, RegistryAccess::ReadWrite, error), nullptr);
    EXPECT_EQ(error, kRegistryNotFound);
    // A failed open leaves no file behind.
    EXPECT_FALSE(fs::exists(file));

    Create(registry, kKeyPath);
    // Creating a key also makes its parent open. A partial name or a subkey that was never created
    // does not open.
    EXPECT_NE(registry.OpenKey("SOFTWARE\\Lumafort", RegistryAccess::Read, error), nullptr);
    EXPECT_EQ(registry.OpenKey("SOFTWARE\\Lumafort\\Dynamic", RegistryAccess::Read, error),
              nullptr);
    EXPECT_EQ(error, kRegistryNotFound);
    EXPECT_EQ(registry.OpenKey("SOFTWARE\\Lumafort\\Dynamic DNS Service\\Sub", RegistryAccess::Read,
                               error),
              nullptr);
    EXPECT_EQ(error, kRegistryNotFound);

    // An empty path part (two backslashes) and a newline in a value name are both bad arguments.
    EXPECT_EQ(registry.CreateKey("SOFTWARE\\\\Bad", error), nullptr);
    EXPECT_EQ(error, kRegistryBadArgument);
    auto key = Create(registry);
    EXPECT_EQ(key->SetValue("Line\nbreak", RegistryType::Dword, {0, 0, 0, 0}),
              kRegistryBadArgument);
}

// A batch is one replacement of the file: all its values, or none when one cannot be written.
TEST_F(FileRegistryTest, ABatchIsWrittenWholeOrNotAtAll) {
    RegistryValues values;
    EXPECT_EQ(registry.ReadValues(kKeyPath, {"A"}, values), kRegistryNotFound);
    // 99 is a sentinel; after the failing batch, failed holds the index 1 of the bad second value.
    std::size_t failed = 99;
    ASSERT_EQ(
        registry.WriteValues(
            kKeyPath, {{"A", RegistryType::Binary, {1}}, {"B", RegistryType::Dword, {2, 0, 0, 0}}},
            failed),
        kRegistrySuccess);
    const std::string written = ReadText(file);

    EXPECT_EQ(
        registry.WriteValues(
            kKeyPath,
            {{"A", RegistryType::Binary, {9}}, {"Line\nbreak", RegistryType::Binary, {9}}}, failed),
        kRegistryBadArgument);
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(registry.WriteValues("SOFTWARE\\\\Bad", {{"A", RegistryType::Binary, {9}}}, failed),
              kRegistryBadArgument);
    EXPECT_EQ(failed, 1u);
    // Neither failing batch changed a byte of the file.
    EXPECT_EQ(ReadText(file), written);

    // Value names match regardless of case ("a" finds A), and names that are absent are left out,
    // so two values come back.
    ASSERT_EQ(registry.ReadValues(kKeyPath, {"a", "B", "Absent"}, values), kRegistrySuccess);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values["A"].data, std::vector<std::uint8_t>{1});
    EXPECT_EQ(values["B"].type, RegistryType::Dword);
    // The parent key exists but holds none of the values, which is success with an empty result.
    EXPECT_EQ(registry.ReadValues("SOFTWARE\\Lumafort", {"A"}, values), kRegistrySuccess);
    EXPECT_TRUE(values.empty());
}

TEST_F(FileRegistryTest, CreatesThePrivateFileAndFolders) {
    auto key = Create(registry);
    // File 0600, and both folders the registry created, lumafort and config, 0700.
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    EXPECT_EQ(ModeOf(file.parent_path().parent_path()), 0700u);

    // A write puts the file back to 0600 even after it was loosened.
    fs::permissions(file, fs::perms(0644));
    EXPECT_EQ(key->SetValue("UseAltPort", RegistryType::Dword, {1, 0, 0, 0}), kRegistrySuccess);
    EXPECT_EQ(ModeOf(file), 0600u);
    // Only the settings file remains in its folder, so no temporary file is left after a write.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(FileRegistryTest, DamagedFileIsReportedAndNeverOverwritten) {
    auto key = Create(registry);
    ASSERT_EQ(key->SetValue("UseAltPort", RegistryType::Dword, {1, 0, 0, 0}), kRegistrySuccess);
    const std::string damaged = ReadText(file) + "\"Key\"=hex:zz\n";
    WriteText(file, damaged);

    const std::string expected = "The settings file " + file.string() + " is damaged (line 6): ";
    auto expectDamaged = [&](const std::function<void()>& operation) {
        try {
            operation();
            ADD_FAILURE() << "no error for the damaged file";
        } catch (const RegistryStoreDamaged& error) {
            EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected)
                << error.what();
        }
        EXPECT_EQ(ReadText(file), damaged);
    };
    std::uint32_t error = kRegistrySuccess;
    RegistryValue value;
    expectDamaged([&] { registry.OpenKey(kKeyPath, RegistryAccess::ReadWrite, error); });
    expectDamaged([&] { registry.CreateKey(kKeyPath, error); });
    expectDamaged([&] { registry.CreateKey("SOFTWARE\\Other", error); });
    expectDamaged([&] { key->QueryValue("UseAltPort", value); });
    expectDamaged([&] { key->SetValue("Key", RegistryType::Binary, {1, 2}); });

    // 2 << 20 bytes, 2,097,152 of 'x', are also reported as damage.
    WriteText(file, std::string(2 << 20, 'x'));
    EXPECT_THROW(registry.OpenKey(kKeyPath, RegistryAccess::Read, error), RegistryStoreDamaged);
}

TEST_F(FileRegistryTest, FullDiskLeavesTheOldFileWhole) {
    auto key = Create(registry);
    ASSERT_EQ(key->SetValue("Small", RegistryType::Binary, {1}), kRegistrySuccess);
    const std::string before = ReadText(file);
    const int result = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // A 1024-byte limit cannot hold the 4096-byte value, so SetValue must report a full disk
        // and leave the old file whole.
        const rlimit limit = {1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        return static_cast<int>(
            key->SetValue("Large", RegistryType::Binary, std::vector<std::uint8_t>(4096, 7)));
    });
    EXPECT_EQ(result, static_cast<int>(kRegistryDiskFull));
    EXPECT_EQ(ReadText(file), before);
}

TEST_F(FileRegistryTest, UnwritableFolderGivesAnError) {
    fs::create_directories(temp.path() / "blocked");
    // A plain file stands where the lumafort folder must go, so creating the key fails.
    WriteText(temp.path() / "blocked" / "lumafort", "a file where the folder should be");
    FileRegistry blocked(temp.path() / "blocked" / "lumafort" / "dynamic-dns-service.reg");
    std::uint32_t error = kRegistrySuccess;
    EXPECT_EQ(blocked.CreateKey(kKeyPath, error), nullptr);
    EXPECT_NE(error, kRegistrySuccess);

    // A folder that can be read but not written, for a user other than root.
    fs::create_directories(file.parent_path());
    // The upper folders are opened to 0755 so another user can reach the read-only 0555 folder.
    fs::permissions(temp.path(), fs::perms(0755));
    fs::permissions(file.parent_path().parent_path(), fs::perms(0755));
    fs::permissions(file.parent_path(), fs::perms(0555));
    const int result = RunInChild([&] {
        // Root ignores permission bits, so a root child first switches to uid 65534; 255 marks a
        // failed switch.
        if (::geteuid() == 0 && ::setuid(65534) != 0) {
            return 255;
        }
        std::uint32_t childError = kRegistrySuccess;
        return registry.CreateKey(kKeyPath, childError) == nullptr ? static_cast<int>(childError)
                                                                   : 0;
    });
    EXPECT_EQ(result, static_cast<int>(kRegistryAccessDenied));
    // Gives the folder its owner's write bit back.
    fs::permissions(file.parent_path(), fs::perms(0700));
}

TEST_F(FileRegistryTest, DefaultPathFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/xdg/config", 1);
    EXPECT_EQ(FileRegistry::DefaultPath(), "/xdg/config/lumafort/dynamic-dns-service.reg");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    const fs::path fallback = FileRegistry::DefaultPath();
    EXPECT_EQ(fallback.filename(), "dynamic-dns-service.reg");
    EXPECT_EQ(fallback.parent_path().parent_path().filename(), ".config");
    // Restores the variable as it was, or removes it if it was unset.
    if (saved != nullptr) {
        ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

// A writer killed at any moment leaves a file that loads, holding either the old or the new
// value whole, next to everything written before. The kills are spread over about two writes
// from a given point of the child's writing, however fast writes are on this machine.
TEST_F(FileRegistryTest, KilledWriterLeavesOldOrNewFileWhole) {
    // Each kill forks a child that rewrites a 16 KiB value in a loop, then kills it at a random
    // moment and checks that the file still loads with a whole value.
    constexpr int kKills = 200;
    constexpr int kTimedWrites = 5;
    constexpr std::size_t kValueBytes = 16384;
    constexpr int kMaxCompletedWrites = 2;
    auto key = Create(registry);
    ASSERT_EQ(key->SetValue("Stable", RegistryType::String, {'k', 'e', 'e', 'p', 0}),
              kRegistrySuccess);
    const auto started = std::chrono::steady_clock::now();
    for (int write = 0; write < kTimedWrites; ++write) {
        ASSERT_EQ(key->SetValue("Generation", RegistryType::Binary,
                                std::vector<std::uint8_t>(kValueBytes, 0)),
                  kRegistrySuccess);
    }
    // The average time of one 16 KiB write on this machine, which scales the kill delays.
    const auto writeTime = (std::chrono::steady_clock::now() - started) / kTimedWrites;

    // A fixed seed makes the delays repeat from run to run.
    std::mt19937 random(20240607);
    // The delay is in writeTime's tick units, from none up to two average writes.
    std::uniform_int_distribution<long> delay(0, 2 * writeTime.count());
    std::set<int> generationsSeen;
    int killedMidWrite = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // One byte as the writing starts, then one after each completed write.
            for (std::uint8_t generation = 1;; ++generation) {
                if (::write(pipeFds[1], "w", 1) != 1) {
                    ::_exit(1);
                }
                key->SetValue("Generation", RegistryType::Binary,
                              std::vector<std::uint8_t>(kValueBytes, generation));
            }
        }
        // Let 0, 1 or 2 writes complete first, so that both old and new values are seen.
        char progress[kMaxCompletedWrites + 1];
        // awaited = 1 + kill % 3: kill 0 waits for the first byte (writing started), kill 1 for
        // two (one write done), kill 2 for three.
        const std::size_t awaited = 1 + static_cast<std::size_t>(kill % (kMaxCompletedWrites + 1));
        // read may return fewer bytes than asked, so it loops until all have arrived.
        for (std::size_t got = 0; got < awaited;) {
            const ssize_t read = ::read(pipeFds[0], progress, awaited - got);
            ASSERT_GT(read, 0);
            got += static_cast<std::size_t>(read);
        }
        std::this_thread::sleep_for(decltype(writeTime)(delay(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // A temporary file left beside the settings file shows the kill landed inside a write.
        killedMidWrite += fs::exists(file.string() + ".tmp") ? 1 : 0;

        RegistryValue stable;
        RegistryValue generation;
        // A damaged file would throw, so no throw means the killed write left a file that loads.
        ASSERT_NO_THROW({
            ASSERT_EQ(key->QueryValue("Stable", stable), kRegistrySuccess);
            ASSERT_EQ(key->QueryValue("Generation", generation), kRegistrySuccess);
        }) << "kill "
           << kill;
        ASSERT_EQ(generation.data.size(), kValueBytes) << "kill " << kill;
        // Every byte equals the first, so the value is one generation whole and never a mix of
        // two.
        ASSERT_EQ(std::count(generation.data.begin(), generation.data.end(), generation.data[0]),
                  static_cast<long>(kValueBytes))
            << "kill " << kill;
        generationsSeen.insert(generation.data[0]);
    }
    // More than one generation value shows that both old and new values survived kills.
    EXPECT_GT(generationsSeen.size(), 1u);
    // The kills must land inside writes, or this test shows nothing.
    EXPECT_GT(killedMidWrite, 0);
    // Puts the count of mid-write kills into the test report.
    RecordProperty("killed_mid_write", killedMidWrite);
    // After all the kills, a leftover temporary file does not prevent a later write.
    EXPECT_EQ(key->SetValue("Stable", RegistryType::String, {'n', 'e', 'w', 0}), kRegistrySuccess);
}

}  // namespace
}  // namespace lumafort
