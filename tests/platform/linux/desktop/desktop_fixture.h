// The desktop window in the test process: real platform services (libcurl against the reference
// update server on loopback, the registry file in a temporary folder, the machine's interfaces
// and clock), message boxes answered as they open, and waits bounded on a condition.
#pragma once

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPoint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/curl_transport.h"
#include "platform/linux/desktop/main_window.h"
#include "platform/linux/file_registry.h"
#include "platform/linux/linux_interface_table.h"
#include "platform/linux/posix_local_clock.h"
#include "platform/linux/update_server_process.h"
#include "url_recorder.h"

namespace lumafort::test {

// A bound, never a speed: slow machines and Xvfb under load take their time.
inline constexpr int kWaitBoundMs = 30'000;

// Polls `condition` while handling events, until it holds (true) or `timeoutMs` passes.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitBoundMs);

// Runs xdotool against the test's display; its exit code, -1 when it did not end normally.
int RunXdotool(const std::vector<std::string>& arguments);

// The splash (the about window without its frame), when it is open.
QWidget* SplashOpen();

// A message box the test expects, and the answer it gives.
struct ExpectedBox {
    std::string caption;
    std::string text;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

// Answers message boxes as they open, in the order announced; records what it saw.
class BoxAnswerer {
  public:
    BoxAnswerer();
    ~BoxAnswerer();
    void Expect(const ExpectedBox& box) { expected_.push_back(box); }
    void CloseSplashWithEnter() { closeSplash_ = true; }
    bool AllAnswered() const { return expected_.empty(); }
    // Boxes that opened: caption, a line break, text.
    const std::vector<std::string>& Seen() const { return seen_; }
    bool SplashSeen() const { return splashSeen_; }

  private:
    void Poll();

    std::deque<ExpectedBox> expected_;
    std::vector<std::string> seen_;
    bool splashSeen_ = false;
    bool closeSplash_ = false;
    QTimer timer_;
};

class DesktopFixture : public testing::Test {
  protected:
    DesktopFixture();
    ~DesktopFixture() override;

    // Builds the window (not yet created); the environment is fixed from then on.
    MainWindow& Window();
    // Creates the window with these parameters, as the program does at start.
    void Start(const std::vector<std::string>& parameters = {});
    // Waits until the splash has opened and closed by itself, or closes it with Enter.
    bool WaitForSplashToPass(bool pressEnter = false);

    // Left click at `point` of the main window, as a user does (press and release there).
    void ClickAt(QPoint point);
    void ClickCentreOf(QWidget* widget);
    void MovePointerTo(QPoint point);
    // Clicks into the field, selects its whole text and types `text` over it.
    void TypeInto(EditField field, const std::string& text);

    // Opens the tray icon's menu with a right click on the icon (a real pointer event through the
    // display, for the tray host to pass on) and chooses the item with a click on it. Without a
    // notification area the item is triggered directly.
    void ChooseTrayItem(TrayMenuItem item);
    // The tray icon's place on the screen; empty without a notification area.
    QRect TrayIconPlace();
    // A right click at the icon's place through the display; true once it opened the menu.
    bool RightClickTrayIcon();

    std::uint32_t QueryStored(const std::string& name, RegistryValue& value);

    const std::vector<std::string>& Messages() const { return messages_; }
    bool WaitForMessages(std::size_t count);

    std::filesystem::path home_;
    UpdateServerProcess server_;
    CurlTransport transport_;
    PosixLocalClock clock_;
    FileRegistry registry_;
    LinuxInterfaceTable interfaceTable_;
    DesktopEnvironment environment_;
    BoxAnswerer boxes_;
    std::unique_ptr<MainWindow> window_;
    std::vector<std::string> messages_;
    bool ended_ = false;
    // Right presses the tray icon was given (each opens its menu).
    int trayPresses_ = 0;
    UrlRecorder urls_;
};

}  // namespace lumafort::test
