// The window for every user: the keyboard alone reaches and presses every element, screen readers
// find each element's role, name and action, the texts stay legible in a white-on-black scheme,
// and a click on a StatusNotifierItem icon opens the window.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>

#include "build_config.h"
#include "desktop_fixture.h"
#include "platform/linux/core_text.h"
#include "platform/linux/desktop/about_dialog.h"
#include "platform/linux/desktop/skin.h"
#include "settings/client_settings.h"
#include "settings/fixed_values.h"
#include "ui/skin_colours.h"
#include "ui/window_accessibility.h"

namespace lumafort::test {
namespace {

// Host name and password typed into the form; the tests read the host back from the registry and
// compare it with this value.
constexpr const char* kHost = "home.lumafort.example";
constexpr const char* kPassword = "correct-horse-battery";
// Status lines present once start-up is done: the three lines that the status box check below
// expects, from "has been started" to "click accept to save".
constexpr std::size_t kStartUpLineCount = 3;

// The form's element names are stored as core text, so they pass through CoreTextToUtf8 before
// they are compared with the names Qt reports.
QString ToQString(const std::string& text) {
    return QString::fromStdString(CoreTextToUtf8(text));
}

// Maps the form's roles onto Qt's roles; status boxes and labels both read as static text.
QAccessible::Role RoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Edit:
            return QAccessible::EditableText;
        case AccessibleRole::PushButton:
            return QAccessible::Button;
        case AccessibleRole::CheckBox:
            return QAccessible::CheckBox;
        case AccessibleRole::Link:
            return QAccessible::Link;
        case AccessibleRole::StatusBox:
        case AccessibleRole::Label:
            return QAccessible::StaticText;
    }
    // Reached only by a value outside the enum, which then fails any role comparison.
    return QAccessible::NoRole;
}

class WindowForEveryUser : public DesktopFixture {
  protected:
    // Order matters: the splash is passed with Enter, the three start-up lines are awaited, and
    // only then is the window activated, so that Focused() has a focus widget for the key helpers.
    void StartShown(const std::vector<std::string>& parameters = {}) {
        Start(parameters);
        ASSERT_TRUE(WaitForSplashToPass(true));
        ASSERT_TRUE(WaitForMessages(kStartUpLineCount));
        Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window(), kWaitBoundMs));
    }
    QWidget* Focused() { return QApplication::focusWidget(); }
    QWidget* Widget(WindowElementId id) { return Window().ElementWidget(id); }
    // Keys go to whichever widget holds the focus, as a real keyboard would send them, so a
    // missing focus widget fails here instead of sending to null.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(Focused(), nullptr);
        QTest::keyClick(Focused(), key, modifiers);
    }
    // Tabs until `id` has the focus; false after a whole round without it.
    bool TabTo(WindowElementId id) {
        // At most kTabOrder.size() + 1 presses, so a table of 10 entries gives 11 Tabs: a whole
        // round plus one before giving up.
        for (std::size_t i = 0; i <= kTabOrder.size() && Focused() != Widget(id); ++i) {
            QTest::keyClick(Focused(), Qt::Key_Tab);
        }
        return Focused() == Widget(id);
    }
    // Ctrl+A selects the field's whole text so that the typed text replaces it instead of being
    // appended.
    void TypeWithKeys(const char* text) {
        QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focused(), text);
    }
    QAccessibleInterface* Accessible(WindowElementId id) {
        return QAccessible::queryAccessibleInterface(Widget(id));
    }
};

TEST_F(WindowForEveryUser, EveryElementTellsScreenReadersItsRoleNameAndAction) {
    StartShown();
    // The text measure counts bytes; only names, roles, states and actions are compared here.
    for (const AccessibleElement& element : AccessibleElements(
             Window().Form(), [](std::string_view text) { return int(text.size()); })) {
        SCOPED_TRACE(element.elementName);
        QAccessibleInterface* accessible = Accessible(element.id);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), RoleOf(element.role));
        EXPECT_EQ(accessible->text(QAccessible::Name), ToQString(element.name));
        // Only a label may have an empty or blank name.
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty() &&
                     element.role != AccessibleRole::Label);
        EXPECT_EQ(accessible->state().disabled, element.unavailable);
        QAccessibleActionInterface* actions = accessible->actionInterface();
        ASSERT_NE(actions, nullptr);
        const QStringList names = actions->actionNames();
        // A toggle counts as a press, which the check box exposes; either one must be present
        // exactly when the element has a default action and is available.
        const bool presses = names.contains(QAccessibleActionInterface::pressAction()) ||
                             names.contains(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(presses, element.action != DefaultAction::None && !element.unavailable);
    }
    // The hints name the buttons; the words beside them name the fields and the check box.
    EXPECT_EQ(Accessible(ElementOf(ImageButton::Refresh))->text(QAccessible::Name),
              "Send a DNS ping update now");
    EXPECT_EQ(Accessible(ElementOf(EditField::Password))->text(QAccessible::Name), "Password");
    EXPECT_EQ(Accessible(ElementOf(ImageButton::AltPort))->text(QAccessible::Name),
              "Alternate port");
    EXPECT_EQ(Accessible(ElementOf(WebLink::Maker))->text(QAccessible::Name),
              "www.lumafort.example");
    EXPECT_EQ(Accessible(ElementOf(WindowLabel::LastUpdateTime))->text(QAccessible::Name),
              "No update sent.");
    EXPECT_TRUE(Accessible(ElementOf(ImageButton::Accept))->state().disabled)
        << "a resting Accept is unavailable";
    // The status box's value is its lines joined with line breaks, here the three start-up lines.
    EXPECT_EQ(Accessible(kStatusBoxElement)->text(QAccessible::Value).toStdString(),
              "Lumafort Dynamic DNS Service has been started.\n"
              "Registry values were not present, using defaults.\n"
              "Please set initial settings, and click accept to save.");
}

TEST_F(WindowForEveryUser, PressActionsRunAndNewStatusLinesAreAnnounced) {
    // What the window tells screen readers (no screen reader runs here to listen).
    std::vector<std::pair<QObject*, QString>> changes;
    // Collects each ValueChanged event with its object and new value, the events a screen reader
    // would receive.
    Window().SetAccessibilityEventSink([&](QAccessibleEvent* event) {
        if (event->type() == QAccessible::ValueChanged) {
            changes.emplace_back(
                event->object(),
                static_cast<QAccessibleValueChangeEvent*>(event)->value().toString());
        }
    });
    StartShown();
    TypeInto(EditField::Username, kHost);
    TypeInto(EditField::Password, kPassword);
    // The alternate port check box is toggled twice through its accessible action: on, which the
    // form sees as edited, then off again.
    QAccessibleInterface* box = Accessible(ElementOf(ImageButton::AltPort));
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(Window().Form().EditedUseAltPort());
    EXPECT_TRUE(box->state().checked);
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(box->state().checked);

    // Host and password were typed, so Accept is available; once pressed it saves and becomes
    // unavailable again.
    QAccessibleInterface* accept = Accessible(ElementOf(ImageButton::Accept));
    EXPECT_FALSE(accept->state().disabled);
    accept->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(WaitForMessages(kStartUpLineCount + 1));
    EXPECT_EQ(Messages().back(), "Settings successfully saved to registry.");
    EXPECT_TRUE(accept->state().disabled);

    // Only lines after this index are searched, so a match cannot come from older lines; rfind
    // with position 0 is a prefix test.
    const std::size_t before = Messages().size();
    Accessible(ElementOf(ImageButton::Refresh))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(WaitUntil([&] {
        return std::any_of(Messages().begin() + before, Messages().end(),
                           [](const std::string& line) {
                               return line.rfind("DNS msg ack received at: ", 0) == 0;
                           });
    })) << "no acknowledged update";

    // Each new message told screen readers the status box's new lines.
    ASSERT_GE(changes.size(), Messages().size());
    // The last change must name the status box and carry exactly the text it now shows.
    const QString shown = Accessible(kStatusBoxElement)->text(QAccessible::Value);
    EXPECT_EQ(changes.back().first, Widget(kStatusBoxElement));
    EXPECT_EQ(changes.back().second, shown);
    EXPECT_TRUE(shown.contains(QString::fromStdString(Messages().back())));
    // The sink captures `changes` by reference, so it is replaced before that vector leaves scope.
    Window().SetAccessibilityEventSink([](QAccessibleEvent*) {});
}

TEST_F(WindowForEveryUser, TabVisitsEveryElementInTheTablesOrder) {
    StartShown();
    ASSERT_EQ(Focused(), Widget(ElementOf(EditField::Username)));
    EXPECT_FALSE(Window().KeyboardCues()) << "the focus mark shows before any key";
    std::vector<QWidget*> visited;
    // One Tab for each table entry, starting from the host name field.
    for (std::size_t i = 0; i < kTabOrder.size(); ++i) {
        Key(Qt::Key_Tab);
        visited.push_back(Focused());
    }
    std::vector<QWidget*> expected;
    for (const WindowElementId id : kTabOrder) {
        // Accept is unavailable while nothing is edited, so Tab skips it.
        if (id != ElementOf(ImageButton::Accept)) {  // nothing to accept: left out
            expected.push_back(Widget(id));
        }
    }
    // The focus starts on the host name, so the first Tab reaches the next element: [Username,
    // Password, …] becomes [Password, …, Username].
    std::rotate(expected.begin(), expected.begin() + 1, expected.end());  // from the password on
    // Accept is skipped, so the last of the kTabOrder.size() presses wraps one step past the round
    // and is dropped here.
    visited.resize(expected.size());
    EXPECT_EQ(visited, expected);
    EXPECT_TRUE(Window().KeyboardCues());

    // The focus mark goes with the focus, on the display: around the password field, and no
    // longer around the host name's.
    ASSERT_TRUE(TabTo(ElementOf(EditField::Password)));
    // Counts pixels of the focus mark colour inside the element's rectangle grown by 2 pixels on
    // each side.
    auto markPixels = [&](const QImage& shot, WindowElementId id) {
        const QRect around = Widget(id)->geometry().adjusted(-2, -2, 2, 2);
        int count = 0;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                count += QColor(shot.pixel(x, y)) == SkinColour(kFocusMarkOnLightRgb) ? 1 : 0;
            }
        }
        return count;
    };
    // The screen grab repeats until the repaint shows the mark: more than 100 mark pixels around
    // the password field and none around the host name field.
    EXPECT_TRUE(WaitUntil([&] {
        const QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(Window().winId()).toImage();
        return markPixels(shot, ElementOf(EditField::Password)) > 100 &&
               markPixels(shot, ElementOf(EditField::Username)) == 0;
    })) << "the focus mark did not follow the focus";

    // Backwards from the first field to the last link, and Accept joins the order once there is
    // something to accept.
    ASSERT_TRUE(TabTo(ElementOf(EditField::Username)));
    // Backtab from the first field wraps round to the last link.
    Key(Qt::Key_Backtab);
    EXPECT_EQ(Focused(), Widget(ElementOf(WebLink::Maker)));
    ASSERT_TRUE(TabTo(ElementOf(EditField::Username)));
    // Typing a host makes Accept available, and it then follows Refresh in the order.
    TypeWithKeys(kHost);
    ASSERT_TRUE(TabTo(ElementOf(ImageButton::Refresh)));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), Widget(ElementOf(ImageButton::Accept)));
}

// A timer polls every 20 ms because the Space press on About returns only after the about window
// closes, so the checks must run while it is open.
TEST_F(WindowForEveryUser, TheAboutWindowTellsItsVersionAndLinks) {
    StartShown();
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* about = dynamic_cast<AboutDialog*>(widget);
            // The same dialog class also serves as the splash, so it is skipped while SplashOpen
            // finds one; `seen` makes the checks run once.
            if (seen || about == nullptr || !about->isVisible() || SplashOpen() != nullptr) {
                continue;
            }
            seen = true;
            poll.stop();
            EXPECT_EQ(QAccessible::queryAccessibleInterface(about)->text(QAccessible::Description),
                      QString("Version ") + kProgramVersion);
            for (const WebLinkElement& link : kAboutWebLinkElements) {
                QWidget* area = about->findChild<QWidget*>(link.name);
                EXPECT_EQ(QAccessible::queryAccessibleInterface(area)->text(QAccessible::Name),
                          link.address);
            }
            // Its button closes the about window and lets the blocked key press return.
            about->findChild<QPushButton*>()->click();
        }
    });
    poll.start();
    ASSERT_TRUE(TabTo(ElementOf(ImageButton::About)));
    Key(Qt::Key_Space);  // returns once the about window has closed
    EXPECT_TRUE(seen);
}

TEST_F(WindowForEveryUser, KeysAloneStoreTheSettingsAndSendAnUpdate) {
    StartShown();
    // Hostname, Tab, password, Tab, Up on the interval, Tab to Accept, Space.
    TypeWithKeys(kHost);
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), Widget(ElementOf(EditField::Password)));
    TypeWithKeys(kPassword);
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), Widget(ElementOf(EditField::UpdateInterval)));
    // Up, Up, Down leaves the interval one step above where it started; the text and the stored
    // value are then compared.
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Key(Qt::Key_Down);
    EXPECT_EQ(Window().Field(EditField::UpdateInterval)->text(), "every 30 minutes");
    ASSERT_TRUE(TabTo(ElementOf(ImageButton::Accept)));
    Key(Qt::Key_Space);
    ASSERT_TRUE(WaitForMessages(kStartUpLineCount + 1));
    EXPECT_EQ(Messages().back(), "Settings successfully saved to registry.");

    RegistryValue host;
    ASSERT_EQ(QueryStored("Hostname", host), kRegistrySuccess);
    // The stored bytes may end in a NUL, so the comparison takes the text before the first NUL, or
    // all of it when there is none.
    const std::string stored(host.data.begin(), host.data.end());
    EXPECT_EQ(stored.substr(0, stored.find('\0')), kHost);
    EXPECT_EQ(Window().Form().Settings().UpdateInterval, 2 * UpdateIntervalStep);
    // Accept is out of the order now; its focus moved on to the next element.
    EXPECT_EQ(Focused(), Widget(ElementOf(ImageButton::About)));

    // Shift+Tab back to Refresh, and Enter sends an update that is acknowledged.
    Key(Qt::Key_Backtab);
    // Accept left the order, so Backtab from About lands on Refresh, its predecessor.
    ASSERT_EQ(Focused(), Widget(ElementOf(ImageButton::Refresh)));
    const std::size_t before = Messages().size();
    Key(Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] {
        return std::any_of(Messages().begin() + before, Messages().end(),
                           [](const std::string& line) {
                               return line.rfind("DNS msg ack received at: ", 0) == 0;
                           });
    })) << "no acknowledged update";
}

TEST_F(WindowForEveryUser, TheMenuKeyAndShiftF10OpenTheStatusBoxsMenuAtTheBox) {
    StartShown();
    ASSERT_TRUE(TabTo(kStatusBoxElement));
    QWidget* box = Widget(kStatusBoxElement);
    QMenu& menu = Window().StatusMenu();
    for (const bool menuKey : {false, true}) {
        SCOPED_TRACE(menuKey ? "menu key" : "Shift+F10");
        QPoint openedAt;
        // Queued before the key, this runs from the event loop while the menu opens: it waits
        // until the menu is visible, records where it is and closes it, so each round starts with
        // the menu closed.
        QTimer::singleShot(0, &menu, [&] {
            ASSERT_TRUE(WaitUntil([&] { return menu.isVisible(); }));
            openedAt = menu.pos();
            menu.close();
        });
        if (menuKey) {
            // The display's menu key reaches the focused widget as a keyboard context menu.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, box->rect().center(),
                                    box->mapToGlobal(box->rect().center()));
            QApplication::sendEvent(box, &event);
        } else {
            Key(Qt::Key_F10, Qt::ShiftModifier);
        }
        // Both ways place the menu's corner at the box's top-left corner on the screen.
        EXPECT_EQ(openedAt, box->mapToGlobal(QPoint(0, 0)));
    }
}

TEST_F(WindowForEveryUser, TextsStayDarkOnTheSkinInAWhiteOnBlackScheme) {
    const QPalette saved = QApplication::palette();
    QPalette dark;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        dark.setColor(role, Qt::black);
    }
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(role, Qt::white);
    }
    // Black backgrounds with white text on the whole application, restored right after the
    // screenshot.
    QApplication::setPalette(dark);
    StartShown();
    const QImage shot = Window().grab().toImage();
    QApplication::setPalette(saved);
    // Every place where a text is written holds text darker than a third of white.
    auto darkPixels = [&](QRect place) {
        int count = 0;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x) {
                // 85 is a third of 255; at least 21 such pixels must appear in each place for it
                // to count as legible.
                count += qGray(shot.pixel(x, y)) < 85 ? 1 : 0;
            }
        }
        return count;
    };
    const QRect places[] = {Window().StatusLine(1)->geometry(),
                            Window().Field(EditField::Username)->geometry(),
                            Window().Label(WindowLabel::LastUpdateTime)->geometry()};
    for (const QRect& place : places) {
        EXPECT_GT(darkPixels(place), 20) << "no legible text at " << place.x() << "," << place.y();
    }
}

TEST_F(WindowForEveryUser, AClickOnAStatusNotifierItemOpensTheWindow) {
    // "/h" starts the window hidden: the start-up lines arrive, yet nothing is shown.
    Start({"/h"});
    ASSERT_TRUE(WaitForMessages(kStartUpLineCount));
    ASSERT_FALSE(Window().isVisible());
    // An XEmbed tray: a single click does nothing, as on Windows.
    Window().SetStatusNotifierCheck([] { return false; });
    emit Window().TrayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(Window().isVisible());
    // A StatusNotifierItem host: its click is the only activation it reports.
    Window().SetStatusNotifierCheck([] { return true; });
    emit Window().TrayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_TRUE(Window().Form().WindowShown());
}

}  // namespace
}  // namespace lumafort::test
