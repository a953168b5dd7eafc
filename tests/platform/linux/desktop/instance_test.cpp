// One client per user: lumafort-dns and lumafort-dnsd share the single-instance lock; a second
// start of the desktop program brings the first one forward and ends; a start while the service
// runs says so and ends. And --version needs no display.
#include <stdlib.h>

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <optional>

#include "app/about_form.h"
#include "app/dnsd_options.h"
#include "build_config.h"
#include "child_process.h"
#include "desktop_fixture.h"
#include "platform/linux/desktop/desktop_startup.h"

namespace lumafort::test {
namespace {

constexpr int kProcessBoundMs = 30'000;

// The windows of a process with this title, by xdotool (so through the display, as a user sees).
std::vector<std::string> WindowsOf(pid_t pid, const char* title) {
    QProcess xdotool;
    xdotool.start("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                              "--name", QString("^%1$").arg(title)});
    xdotool.waitForFinished(kProcessBoundMs);
    std::vector<std::string> ids;
    for (const QByteArray& line : xdotool.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty()) {
            ids.push_back(line.toStdString());
        }
    }
    return ids;
}

std::string FocusedWindow() {
    QProcess xdotool;
    xdotool.start("xdotool", {"getwindowfocus"});
    xdotool.waitForFinished(kProcessBoundMs);
    return xdotool.readAllStandardOutput().trimmed().toStdString();
}

class OneClientPerUser : public DesktopFixture {
  protected:
    OneClientPerUser() {
        std::filesystem::create_directories(home_ / "run");
        std::filesystem::permissions(home_ / "run", std::filesystem::perms::owner_all);
    }
    ~OneClientPerUser() override {
        if (savedRuntime_) {
            setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
    }

    std::vector<std::string> Environment() const {
        return {"XDG_CONFIG_HOME=" + (home_ / "config").string(),
                "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
                "STATE_DIRECTORY=" + (home_ / "state").string(),
                "XDG_STATE_HOME=" + (home_ / "state").string(),
                "LUMAFORT_TEST_UPDATE_PORT=" + std::to_string(server_.ports().port),
                "LUMAFORT_TEST_ALT_PORT=" + std::to_string(server_.ports().alternativePort)};
    }

    // This process as a start of the program in the same user's runtime folder.
    void UseTheChildrensRuntimeFolder() {
        if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime != nullptr) {
            savedRuntime_ = runtime;
        }
        setenv("XDG_RUNTIME_DIR", (home_ / "run").c_str(), 1);
    }

    std::optional<std::string> savedRuntime_;
};

TEST_F(OneClientPerUser, VersionNeedsNoDisplay) {
    const ProgramRun run = RunProgramToEnd(LUMAFORT_DNS_TEST_PROGRAM, {"--version"},
                                           {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string("lumafort-dns ") + kProgramVersion + "\n");
}

TEST_F(OneClientPerUser, SecondStartBringsTheFirstWindowForwardAndEnds) {
    ChildProcess first(LUMAFORT_DNS_TEST_PROGRAM, {}, Environment());
    std::vector<std::string> windows;
    ASSERT_TRUE(WaitUntil([&] {
        windows = WindowsOf(first.Pid(), kApplicationTitle);
        return !windows.empty() && WindowsOf(first.Pid(), kAboutTitle).empty();
    })) << "the first start shows no window: "
        << windows.size() << " " << WindowsOf(first.Pid(), kAboutTitle).size();
    // Another window takes the keyboard; the second start must give it back to the first.
    QWidget other;
    other.setWindowTitle("other");
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, kWaitBoundMs));
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kWaitBoundMs));
    ASSERT_NE(FocusedWindow(), windows.front());

    const ProgramRun second = RunProgramToEnd(LUMAFORT_DNS_TEST_PROGRAM, {}, Environment());
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.err, "");
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == windows.front(); }))
        << "the first window did not come forward";
    EXPECT_EQ(WindowsOf(first.Pid(), kApplicationTitle), windows);

    // The service refuses to run beside it.
    const ProgramRun service = RunProgramToEnd(LUMAFORT_DNSD_TEST_PROGRAM, {}, Environment());
    EXPECT_EQ(service.exitCode, kExitAlreadyRunning) << service.err;

    // The session's end (SIGTERM) runs Exit: the program ends with 0 and lets the lock go.
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(kProcessBoundMs), 0);
    EXPECT_TRUE(WindowsOf(first.Pid(), kApplicationTitle).empty());
}

TEST_F(OneClientPerUser, StartWhileTheServiceRunsSaysSoAndEnds) {
    ChildProcess service(LUMAFORT_DNSD_TEST_PROGRAM, {}, Environment());
    ASSERT_TRUE(service.WaitForOutput(" has been started.", kProcessBoundMs)) << service.Err();

    UseTheChildrensRuntimeFolder();
    boxes_.Expect({kApplicationTitle, kServiceRunningText, QMessageBox::Ok});
    DesktopStartup startup(environment_, {});
    EXPECT_EQ(RunProgram(startup), 0);
    EXPECT_TRUE(boxes_.AllAnswered());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(dynamic_cast<MainWindow*>(widget), nullptr) << "a window was built";
    }
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(kProcessBoundMs), 0);
}

TEST_F(OneClientPerUser, AnUnansweredKnockEndsSilentlyWhenNoServiceHoldsTheLock) {
    // A window program that could not listen holds the lock: here, this test's own process.
    UseTheChildrensRuntimeFolder();
    InstanceLock holder;
    ASSERT_EQ(holder.Acquire(home_ / "run", kInstanceMarkerName), InstanceLock::State::Created);
    DesktopStartup startup(environment_, {});
    EXPECT_EQ(RunProgram(startup), 0);
    EXPECT_TRUE(boxes_.Seen().empty()) << boxes_.Seen().front();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(dynamic_cast<MainWindow*>(widget), nullptr) << "a window was built";
    }
}

TEST(InstanceChannel, AKnockReachesTheListenerAndNothingAnswersAnEmptyPath) {
    const std::string path =
        InstanceSocketPath(std::filesystem::temp_directory_path(), "lumafort_channel_test");
    int knocks = 0;
    {
        InstanceListener listener;
        ASSERT_TRUE(listener.Listen(path, [&knocks] { ++knocks; }));
        EXPECT_TRUE(KnockAtRunningInstance(path));
        EXPECT_TRUE(WaitUntil([&knocks] { return knocks == 1; }));
    }
    EXPECT_FALSE(KnockAtRunningInstance(path));
}

}  // namespace
}  // namespace lumafort::test
