// The desktop window's test fixture.
#include "desktop_fixture.h"

#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include "platform/linux/desktop/about_dialog.h"
#include "settings/fixed_values.h"

namespace lumafort::test {

// The server's contract comes with the server's header; these tests only run the server.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UpdateServerContract);

namespace {

constexpr int kPollMs = 10;
constexpr int kBoxPollMs = 20;

std::filesystem::path MakeHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumafort-dns-test-XXXXXX").string();
    return mkdtemp(pattern.data());
}

QMessageBox* OpenMessageBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

}  // namespace

QWidget* SplashOpen() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<AboutDialog*>(widget) != nullptr && widget->isVisible() &&
            widget->windowFlags().testFlag(Qt::FramelessWindowHint)) {
            return widget;
        }
    }
    return nullptr;
}

int RunXdotool(const std::vector<std::string>& arguments) {
    QProcess xdotool;
    QStringList list;
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
    }
    xdotool.start("xdotool", list);
    if (!xdotool.waitForFinished(kWaitBoundMs)) {
        return -1;
    }
    return xdotool.exitStatus() == QProcess::NormalExit ? xdotool.exitCode() : -1;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(kPollMs);
    }
    return true;
}

BoxAnswerer::BoxAnswerer() {
    timer_.setInterval(kBoxPollMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

BoxAnswerer::~BoxAnswerer() = default;

void BoxAnswerer::Poll() {
    if (QWidget* splash = SplashOpen(); splash != nullptr) {
        splashSeen_ = true;
        if (closeSplash_) {
            closeSplash_ = false;
            QTest::keyClick(splash, Qt::Key_Return);
        }
    }
    QMessageBox* box = OpenMessageBox();
    if (box == nullptr || box->property("answered").toBool()) {
        return;
    }
    box->setProperty("answered", true);
    const std::string caption = box->windowTitle().toStdString();
    const std::string text = box->text().toStdString();
    seen_.push_back(caption + "\n" + text);
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    if (expected_.empty()) {
        ADD_FAILURE() << "unexpected message box: " << caption << ": " << text;
    } else {
        EXPECT_EQ(caption, expected_.front().caption);
        EXPECT_EQ(text, expected_.front().text);
        answer = expected_.front().answer;
        expected_.pop_front();
    }
    QAbstractButton* button = box->button(answer);
    if (button == nullptr) {
        ADD_FAILURE() << "the box has no such button: " << text;
        button = box->buttons().front();
    }
    // Clicked from the next turn of the box's own loop, as a user's click arrives.
    QTimer::singleShot(0, button, &QAbstractButton::click);
}

DesktopFixture::DesktopFixture()
    : home_(MakeHome()),
      transport_("127.0.0.1", server_.ports().port, server_.ports().alternativePort),
      registry_(home_ / "config/lumafort/dynamic-dns-service.reg"),
      environment_{transport_, clock_, registry_, interfaceTable_, false} {}

DesktopFixture::~DesktopFixture() {
    window_.reset();
    std::filesystem::remove_all(home_);
}

MainWindow& DesktopFixture::Window() {
    if (window_ == nullptr) {
        window_ = std::make_unique<MainWindow>(environment_);
        window_->SetStatusMessageObserver(
            [this](std::string_view text) { messages_.emplace_back(text); });
        window_->SetEndHandler([this] { ended_ = true; });
        QObject::connect(&window_->TrayIcon(), &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             trayPresses_ += reason == QSystemTrayIcon::Context ? 1 : 0;
                         });
    }
    return *window_;
}

void DesktopFixture::Start(const std::vector<std::string>& parameters) {
    ASSERT_NE(server_.ports().port, 0u) << "the reference update server did not start";
    Window().Run([&] { Window().Create(parameters); });
    if (Window().isVisible()) {
        Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window(), kWaitBoundMs));
    }
}

bool DesktopFixture::WaitForSplashToPass(bool pressEnter) {
    if (pressEnter) {
        boxes_.CloseSplashWithEnter();
    }
    // The splash runs its own loop: the answerer's timer sees it open from inside that loop.
    return WaitUntil([this] { return boxes_.SplashSeen() && SplashOpen() == nullptr; });
}

void DesktopFixture::MovePointerTo(QPoint point) {
    QTest::mouseMove(window_->windowHandle(), point);
    QTest::qWait(kPollMs);
}

void DesktopFixture::ClickAt(QPoint point) {
    MovePointerTo(point);
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
}

void DesktopFixture::ClickCentreOf(QWidget* widget) {
    ClickAt(widget->mapTo(window_.get(), widget->rect().center()));
}

void DesktopFixture::TypeInto(EditField field, const std::string& text) {
    QLineEdit* edit = window_->Field(field);
    // A click into an inactive window activates it first, as the window manager does.
    if (!window_->isActiveWindow()) {
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get(), kWaitBoundMs));
    }
    ClickCentreOf(edit);
    ASSERT_TRUE(WaitUntil([edit] { return edit->hasFocus(); }));
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.empty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(edit, QString::fromLatin1(text.c_str()));
    }
}

QRect DesktopFixture::TrayIconPlace() {
    QRect place;
    WaitUntil([&] {
        place = window_->TrayIcon().geometry();
        return place.isValid() && !place.isEmpty();
    });
    return place;
}

bool DesktopFixture::RightClickTrayIcon() {
    const int pressesBefore = trayPresses_;
    const QPoint centre = TrayIconPlace().center();
    if (RunXdotool({"mousemove", std::to_string(centre.x()), std::to_string(centre.y()), "click",
                    "3"}) != 0) {
        return false;
    }
    // xdotool has waited for the display to take the click; a round trip to the display after
    // it brings the press here if the icon was given it, and the press opens the menu.
    QGuiApplication::sync();
    return trayPresses_ > pressesBefore && window_->TrayMenu().isVisible();
}

void DesktopFixture::ChooseTrayItem(TrayMenuItem item) {
    QAction* action = window_->TrayAction(item);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isVisible());
    const QRect place = TrayIconPlace();
    if (place.isEmpty()) {
        action->trigger();
        return;
    }
    QMenu* menu = &window_->TrayMenu();
    // The notification area lays its icons out anew as other icons come and go, and a click
    // aimed at the place the icon had just before misses it; under load a menu opened by the
    // press was also seen closed at once. The click is given again only then.
    ASSERT_TRUE(WaitUntil([this, menu] { return menu->isVisible() || RightClickTrayIcon(); }))
        << "the tray icon's menu did not open on a right click";
    const QPoint at = menu->actionGeometry(action).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
}

std::uint32_t DesktopFixture::QueryStored(const std::string& name, RegistryValue& value) {
    std::uint32_t error = kRegistrySuccess;
    const auto key = registry_.OpenKey(kSettingsKeyPath, RegistryAccess::Read, error);
    return key == nullptr ? error : key->QueryValue(name, value);
}

bool DesktopFixture::WaitForMessages(std::size_t count) {
    return WaitUntil([&] { return messages_.size() >= count; });
}

}  // namespace lumafort::test
