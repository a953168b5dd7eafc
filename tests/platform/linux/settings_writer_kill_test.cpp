// A writer of whole settings records killed at random moments: the registry file must then hold
// the old record or the new one, whole, which both a load and an update against the reference
// update server confirm.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/linux/curl_transport.h"
#include "platform/linux/file_registry.h"
#include "platform/linux/posix_local_clock.h"
#include "platform/linux/update_server_process.h"
#include "protocol/update_cycle.h"
#include "settings/settings_store.h"

namespace lumafort::test {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 200;
constexpr int kTimedWrites = 5;
const std::uint8_t kAdapter[kAdapterAddressBytes] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};

class QuietHost : public UpdateCycleHost {
  public:
    void AddStatusMessage(std::string_view) override {}
    void SetLastUpdateLabel(std::string_view) override {}
};

bool Same(const ClientSettings& a, const ClientSettings& b) {
    return a.Hostname == b.Hostname && a.Password == b.Password &&
           a.UpdateInterval == b.UpdateInterval && a.UseAltPort == b.UseAltPort;
}

void Write(FileRegistry& registry, const ClientSettings& record) {
    if (WriteSettingsStore(registry, SystemRandomSource(), kAdapter, record) != kRegistrySuccess) {
        ::_exit(2);
    }
}

// Writes the records alternately, `first` first, forever; one byte on `progress` as each write
// starts. Never returns.
[[noreturn]] void WriteForever(FileRegistry& registry, const ClientSettings* records[2], int first,
                               int progress) {
    for (int next = first;; next = 1 - next) {
        if (::write(progress, "w", 1) != 1) {
            ::_exit(1);
        }
        Write(registry, *records[next]);
    }
}

// Reads until at least `wanted` bytes came; returns how many came (the child may be faster).
std::size_t AwaitStartedWrites(int fd, std::size_t wanted) {
    std::size_t got = 0;
    char buffer[64];
    while (got < wanted) {
        const ssize_t read = ::read(fd, buffer, sizeof buffer);
        if (read <= 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    return got;
}

std::size_t DrainStartedWrites(int fd) {
    std::size_t got = 0;
    char buffer[64];
    ssize_t read = 0;
    while ((read = ::read(fd, buffer, sizeof buffer)) > 0) {
        got += static_cast<std::size_t>(read);
    }
    return got;
}

TEST(SettingsWriterKilled, LeavesTheOldOrTheNewSettingsWhole) {
    const UpdateServerProcess server;
    ASSERT_NE(server.ports().port, 0u) << "the update server did not start";
    const auto accounts = ReadAccounts(kUpdateServerAccounts);
    ASSERT_GE(accounts.size(), 2u);
    const ClientSettings recordA{accounts[0].first, accounts[0].second, 2 * UpdateIntervalStep,
                                 false};
    const ClientSettings recordB{accounts[1].first, accounts[1].second, 4 * UpdateIntervalStep,
                                 true};
    const ClientSettings* records[2] = {&recordA, &recordB};

    std::string folder = testing::TempDir() + "settings_kill_XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const fs::path file = fs::path(folder) / "dynamic-dns-service.reg";
    FileRegistry registry(file);
    const auto started = std::chrono::steady_clock::now();
    for (int write = 0; write < kTimedWrites; ++write) {
        Write(registry, *records[write % 2]);
    }
    const auto writeTime = (std::chrono::steady_clock::now() - started) / kTimedWrites;
    int stored = (kTimedWrites - 1) % 2;

    CurlTransport transport("127.0.0.1", server.ports().port, server.ports().alternativePort);
    PosixLocalClock clock;
    QuietHost host;
    std::mt19937 random(20261212);
    std::uniform_int_distribution<long> delay(0, 2 * writeTime.count());
    int oldWhole = 0;
    int newWhole = 0;
    int torn = 0;
    int killedMidWrite = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            WriteForever(registry, records, 1 - stored, pipeFds[1]);
        }
        ::close(pipeFds[1]);
        // The kill comes at a random moment of the first two writes, however fast writes are here.
        std::size_t startedWrites = AwaitStartedWrites(pipeFds[0], 1);
        std::this_thread::sleep_for(decltype(writeTime)(delay(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        startedWrites += DrainStartedWrites(pipeFds[0]);
        ::close(pipeFds[0]);
        ASSERT_GT(startedWrites, 0u);
        killedMidWrite += fs::exists(file.string() + ".tmp") ? 1 : 0;

        // Write n (counted from 1) stores records[(stored + n) % 2]; the last one started may or
        // may not have been completed.
        const int before = static_cast<int>((stored + startedWrites - 1) % 2);
        const int after = 1 - before;
        StoredSettings loaded;
        ASSERT_EQ(ReadSettingsStore(registry, kAdapter, loaded), SettingsLoad::Loaded);
        if (Same(loaded.settings, *records[before])) {
            ++oldWhole;
            stored = before;
        } else if (Same(loaded.settings, *records[after])) {
            ++newWhole;
            stored = after;
        } else {
            ++torn;
            ADD_FAILURE() << "kill " << kill << ": a mix of two records was stored";
            Write(registry, recordA);
            stored = 0;
            continue;
        }
        std::int64_t lastUpdate = 0;
        const UpdateOutcome outcome =
            RunUpdateCycle(loaded.settings, transport, clock, host, lastUpdate);
        EXPECT_EQ(outcome.kind, UpdateOutcome::Kind::Acknowledged)
            << "kill " << kill << ": result " << outcome.result;
    }
    std::printf("kills %d, old whole %d, new whole %d, torn %d, killed mid-write %d\n", kKills,
                oldWhole, newWhole, torn, killedMidWrite);
    RecordProperty("old_whole", oldWhole);
    RecordProperty("new_whole", newWhole);
    RecordProperty("torn", torn);
    RecordProperty("killed_mid_write", killedMidWrite);
    EXPECT_EQ(torn, 0);
    // Kills that never landed inside a write, or always did, would show nothing.
    EXPECT_GT(oldWhole, 0);
    EXPECT_GT(newWhole, 0);
    EXPECT_GT(killedMidWrite, 0);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace lumafort::test
