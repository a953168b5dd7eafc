// lumafort-dnsd following the machine's addresses: the service (its loopback test copy) against
// the reference update server, in a private network namespace with a veth pair whose addresses
// the test changes. Runs only inside such a namespace (ctest's dnsd_network_events, as root).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace lumafort {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::ProgramRun;
using test::RunProgramToEnd;

// Bounds each process start-up, each `--configure` or one-shot run and each shutdown wait.
constexpr int kProcessTimeoutMs = 30'000;
// The quiet period, a round trip and a loaded machine's slack.
constexpr int kEventUpdateBoundMs = 20'000;
// The minute's spacing of event-driven updates and the same slack.
constexpr int kSpacedUpdateBoundMs = 90'000;
// The least time the test accepts between the first address change and the next event-driven
// update that follows it.
constexpr long kSpacingMs = 60'000;
// How long the test waits for an update that must not come: several quiet periods.
constexpr int kNothingComesMs = 8'000;
constexpr const char* kHost = "home.lumafort.example";
// Given to the server as the one account `host:password` and piped to `--configure`, so both sides
// hold the same credentials.
constexpr const char* kPassword = "correct horse";
// Counted to tell updates apart: the start-up update's acknowledgement is the first occurrence.
constexpr const char* kRegistered = "has been registered with IP address";
constexpr const char* kNetworkChange = "Network change detected; updating.";

// Runs through the shell, so `arguments` is split on spaces. An ASSERT in this void helper returns
// only from the helper, and the calling test goes on.
void Ip(const std::string& arguments) {
    const std::string command = "ip " + arguments;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class DnsdNetworkEvents : public testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("LUMAFORT_TEST_PRIVATE_NETNS") == nullptr) {
            GTEST_SKIP() << "changes addresses: runs only in a private network namespace "
                            "(ctest -R dnsd_network_events, as root)";
        }
        std::string pattern = (fs::temp_directory_path() / "lumafort-netns-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so it needs the writable buffer of `pattern`.
        home_ = mkdtemp(pattern.data());
        fs::create_directories(home_ / "run");
        Ip("link add ve0 type veth peer name ve1");
        Ip("link set ve0 up");
        Ip("link set ve1 up");
        Ip("addr add 10.200.0.1/24 dev ve0");
        StartServer();
    }
    // Stops the service before the server. An empty `home_` means SetUp skipped or failed early,
    // so there is nothing to delete. Deleting ve0 also removes its peer ve1.
    void TearDown() override {
        service_.reset();
        server_.reset();
        if (!home_.empty()) {
            std::system("ip link del ve0 2>/dev/null");
            fs::remove_all(home_);
        }
    }

    // Port 0 lets the server choose its port, which it reports on its first output line, for
    // example `listening on 41234`. stoul stops at the first non-digit.
    void StartServer() {
        server_ = std::make_unique<ChildProcess>(
            LUMAFORT_UPDATE_SERVER_PROGRAM,
            std::vector<std::string>{"--port", "0", "--lifetime-s", "300", "--account",
                                     std::string(kHost) + ":" + kPassword},
            std::vector<std::string>{});
        ASSERT_TRUE(server_->WaitForOutput("\n", kProcessTimeoutMs)) << server_->Err();
        const std::string listening = "listening on ";
        ASSERT_EQ(server_->Out().rfind(listening, 0), 0u) << server_->Out();
        port_ = std::stoul(server_->Out().substr(listening.size()));
    }

    // Puts every config, runtime and state folder of the service under the temporary home, and
    // points both test port variables at this test's server.
    std::vector<std::string> Environment() const {
        return {"XDG_CONFIG_HOME=" + (home_ / "config").string(),
                "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
                "STATE_DIRECTORY=" + (home_ / "state").string(),
                "XDG_STATE_HOME=" + (home_ / "state").string(),
                "LUMAFORT_TEST_UPDATE_PORT=" + std::to_string(port_),
                "LUMAFORT_TEST_ALT_PORT=" + std::to_string(port_),
                "LUMAFORT_TEST_SYS_CLASS_NET=/sys/class/net",
                "LC_ALL=C"};
    }

    ProgramRun Dnsd(const std::vector<std::string>& arguments, const std::string& input = "") {
        return RunProgramToEnd(LUMAFORT_DNSD_TEST_PROGRAM, arguments, Environment(), input,
                               kProcessTimeoutMs);
    }

    // Any `more` options follow the hostname and password options. The password arrives on stdin
    // with a trailing newline.
    void Configure(const std::vector<std::string>& more = {}) {
        std::vector<std::string> arguments = {"--configure", "--hostname", kHost,
                                              "--password-stdin"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const ProgramRun run = Dnsd(arguments, std::string(kPassword) + "\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // Starts the service and waits for the start-up update's acknowledgement.
    void StartService() {
        service_ = std::make_unique<ChildProcess>(LUMAFORT_DNSD_TEST_PROGRAM,
                                                  std::vector<std::string>{}, Environment());
        ASSERT_TRUE(service_->WaitForOutput(kRegistered, kProcessTimeoutMs))
            << service_->Out() << service_->Err();
    }

    // `times` is a total that includes the start-up update, so 2 means one update after it.
    bool WaitForUpdates(int times, int timeoutMs) {
        return service_->WaitForOutput(kRegistered, timeoutMs, times);
    }

    fs::path home_;
    unsigned port_ = 0;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> service_;
};

TEST_F(DnsdNetworkEvents, AnAddressChangeBringsAnUpdateAndAnotherAfterTheMinutesSpacing) {
    Configure();
    StartService();
    ASSERT_EQ(test::Occurrences(service_->Out(), kRegistered), 1);

    // Link-local addresses and their routes never reach the server: noise.
    Ip("addr add 169.254.7.7/16 dev ve0");
    // These link-local addresses must bring no network-change line within `kNothingComesMs`.
    Ip("-6 addr add fe80::7/64 dev ve0");
    EXPECT_FALSE(service_->WaitForOutput(kNetworkChange, kNothingComesMs)) << service_->Out();

    // Taken just before the first real change, so the spacing is measured from the event that
    // started the first event-driven update.
    const auto firstChange = std::chrono::steady_clock::now();
    Ip("addr add 10.200.1.1/24 dev ve0");
    ASSERT_TRUE(WaitForUpdates(2, kEventUpdateBoundMs)) << service_->Out() << service_->Err();
    EXPECT_EQ(test::Occurrences(service_->Out(), kNetworkChange), 1) << service_->Out();
    // The change line must come before the last sent message, so that update followed the
    // detection.
    EXPECT_LT(service_->Out().find(kNetworkChange), service_->Out().rfind("DNS msg sent at: "));

    // A change inside the minute folds into one update at its end.
    Ip("addr add 10.200.2.1/24 dev ve0");
    // nodad skips duplicate detection, so the address counts at once, within the same minute.
    Ip("-6 addr add 2001:db8:200::1/64 dev ve0 nodad");
    ASSERT_TRUE(WaitForUpdates(3, kSpacedUpdateBoundMs)) << service_->Out() << service_->Err();
    const long sinceFirstMs =
        static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - firstChange)
                              .count());
    // Only one change line is added for both changes, and the update waits out the spacing.
    EXPECT_GE(sinceFirstMs, kSpacingMs) << "the second event-driven update came too early";
    EXPECT_EQ(test::Occurrences(service_->Out(), kNetworkChange), 2) << service_->Out();

    service_->Signal(SIGTERM);
    EXPECT_EQ(service_->Wait(kProcessTimeoutMs), 0) << service_->Err();
}

TEST_F(DnsdNetworkEvents, SwitchedOffNothingComesUntilTheSwitchIsOnAndReloaded) {
    Configure({"--network-updates", "off"});
    StartService();
    Ip("addr add 10.200.1.1/24 dev ve0");
    // With network updates off, the change must bring no second update and no change line.
    EXPECT_FALSE(WaitForUpdates(2, kNothingComesMs)) << service_->Out();
    EXPECT_EQ(service_->Out().find(kNetworkChange), std::string::npos) << service_->Out();

    ASSERT_EQ(Dnsd({"--configure", "--network-updates", "on"}).exitCode, 0);
    service_->Signal(SIGHUP);
    // Asks for the second such line, the reload's, after the one printed at start-up.
    ASSERT_TRUE(service_->WaitForOutput("Settings successfully loaded from registry.",
                                        kProcessTimeoutMs, 2));
    // Removing an address counts as a change too, and now brings an update.
    Ip("addr del 10.200.1.1/24 dev ve0");
    ASSERT_TRUE(WaitForUpdates(2, kEventUpdateBoundMs)) << service_->Out() << service_->Err();
    EXPECT_NE(service_->Out().find(kNetworkChange), std::string::npos) << service_->Out();

    service_->Signal(SIGTERM);
    EXPECT_EQ(service_->Wait(kProcessTimeoutMs), 0) << service_->Err();
}

}  // namespace
}  // namespace lumafort
