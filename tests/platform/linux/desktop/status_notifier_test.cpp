// The program under a StatusNotifierItem host: on a session bus of its own with a watcher that
// says a host is there, Qt shows the icon as a StatusNotifierItem, and the host's activation of
// the item (what a click on the icon sends) opens the window.
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>

#include "child_process.h"
#include "desktop_fixture.h"

namespace lumafort::test {

// The panel's side of the protocol, as much of it as an item needs to show itself.
class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)

  public:
    bool HostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList Items() const { return items_; }

  public slots:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        // An item names its service, or only its path on the caller's connection.
        items_ << (service.startsWith('/') ? message.service() : service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

  private:
    QStringList items_;
};

namespace {

constexpr int kProcessBoundMs = 30'000;

bool WindowShownBy(pid_t pid) {
    QProcess xdotool;
    xdotool.start("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                              "--name", QString("^%1$").arg(kApplicationTitle)});
    xdotool.waitForFinished(kProcessBoundMs);
    return !xdotool.readAllStandardOutput().trimmed().isEmpty();
}

class StatusNotifierHost : public DesktopFixture {};

constexpr const char* kBusDaemon = "/usr/bin/dbus-daemon";

TEST_F(StatusNotifierHost, AClickOnTheIconOpensTheWindow) {
    if (!std::filesystem::exists(kBusDaemon)) {
        GTEST_SKIP() << kBusDaemon
                     << " is missing (Debian's dbus-daemon): no session bus to test on";
    }
    ChildProcess bus(kBusDaemon, {"--session", "--nofork", "--print-address=1"}, {});
    ASSERT_TRUE(bus.WaitForOutput("\n", kProcessBoundMs)) << bus.Err();
    const std::string address = bus.Out().substr(0, bus.Out().find('\n'));
    QDBusConnection connection =
        QDBusConnection::connectToBus(QString::fromStdString(address), "status-notifier-host");
    ASSERT_TRUE(connection.isConnected());
    StatusNotifierWatcher watcher;
    ASSERT_TRUE(connection.registerObject(
        "/StatusNotifierWatcher", &watcher,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(connection.registerService("org.kde.StatusNotifierWatcher"));

    std::filesystem::create_directories(home_ / "run");
    ChildProcess program(
        LUMAFORT_DNS_TEST_PROGRAM, {"/h"},
        {"DBUS_SESSION_BUS_ADDRESS=" + address, "XDG_CONFIG_HOME=" + (home_ / "config").string(),
         "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
         "LUMAFORT_TEST_UPDATE_PORT=" + std::to_string(server_.ports().port),
         "LUMAFORT_TEST_ALT_PORT=" + std::to_string(server_.ports().alternativePort)});
    ASSERT_TRUE(WaitUntil([&] { return !watcher.Items().isEmpty(); }))
        << "the icon did not show as a StatusNotifierItem";
    EXPECT_FALSE(WindowShownBy(program.Pid()));

    // What a host sends when the icon is clicked.
    QDBusMessage activate = QDBusMessage::createMethodCall(
        watcher.Items().front(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
    activate << 0 << 0;
    ASSERT_TRUE(connection.send(activate));
    EXPECT_TRUE(WaitUntil([&] { return WindowShownBy(program.Pid()); }))
        << "the click did not open the window";

    // The host leaves first: the program's goodbye to it then fails at once, rather than waiting
    // on a host that is not listening while this test waits for the program.
    connection.unregisterService("org.kde.StatusNotifierWatcher");
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kProcessBoundMs), 0);
    QDBusConnection::disconnectFromBus("status-notifier-host");
    bus.Signal(SIGTERM);
    bus.Wait(kProcessBoundMs);
}

}  // namespace
}  // namespace lumafort::test

#include "status_notifier_test.moc"
