// The desktop window in the test process: start-up, the buttons' looks under the pointer,
// dragging, the fields, the status box, the tray icon and its menu, the web links and the
// start-hidden switch.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "desktop_fixture.h"
#include "platform/linux/desktop/about_dialog.h"
#include "platform/linux/desktop/skin.h"
#include "platform/linux/desktop/tray_status.h"
#include "ui/client_state.h"
#include "ui/notification_area.h"

namespace lumafort::test {
namespace {

// The picture as PicturePixmap renders it at the part's size. Tests compare it with the part's
// current pixmap; a null pixmap there means the part shows the bare background.
QImage Look(Picture picture, QWidget* part) {
    return PicturePixmap(picture, part->size()).toImage();
}

// The centre in integer window pixels: {10, 20, 31, 11} gives (25, 25).
QPoint CentreOf(const ElementRect& rect) {
    return {rect.left + rect.width / 2, rect.top + rect.height / 2};
}

// A point of the background that no element covers (the left rail).
constexpr QPoint kBackgroundPoint = {20, 160};

// The lines written at a start with no stored settings, in this order. The tests wait for this
// count before acting, and the later tests count their messages from it.
const std::vector<std::string> kStartUpLines = {
    "Lumafort Dynamic DNS Service has been started.",
    "Registry values were not present, using defaults.",
    "Please set initial settings, and click accept to save.",
};

class DesktopWindow : public DesktopFixture {
  protected:
    // Starts shown and waits for the splash and the start-up lines.
    // Enter closes the splash, as a user in a hurry does.
    void StartShown() {
        Start();
        ASSERT_TRUE(WaitForSplashToPass(true));
        // Waiting for the start-up lines makes sure start-up is over before a test touches the
        // window.
        ASSERT_TRUE(WaitForMessages(kStartUpLines.size()));
    }

    // Runs `whileOpen` once the about window (not the splash) is open, then presses its OK.
    void OnAboutWindow(std::function<void(AboutDialog&)> whileOpen) {
        // The checks run from the event loop while the about window is open; the test resumes only
        // after the click that opened it returns. Parenting to the window deletes the timer with
        // it if it never fires.
        auto* poll = new QTimer(&Window());
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, whileOpen] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* about = dynamic_cast<AboutDialog*>(widget);
                // The splash is an AboutDialog too, so SplashOpen() being null is what tells the
                // about window apart from it.
                if (about != nullptr && about->isVisible() && SplashOpen() == nullptr) {
                    // The timer is stopped before whileOpen, so a later timeout cannot run the
                    // checks again while whileOpen is still working.
                    poll->stop();
                    whileOpen(*about);
                    // Pressing OK closes the about window, which ends the click that opened it.
                    about->findChild<QPushButton*>()->click();
                    // deleteLater, since the timer is still inside its own timeout slot here.
                    poll->deleteLater();
                    return;
                }
            }
        });
        poll->start();
    }
};

// Checks a default shown start: the window's size, flags and place, its title, the start-up lines,
// the default user name and the tray items shown for a visible window.
TEST_F(DesktopWindow, StartsCentredFramelessOffTheTaskBarWithSplashAndStartUpLines) {
    StartShown();
    MainWindow& window = Window();
    EXPECT_EQ(window.size(), QSize(kMainClientWidthPx, kMainClientHeightPx));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::Tool));  // no task-bar entry
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The centre is compared with the screen's available area, which excludes panels, not with its
    // full geometry.
    EXPECT_EQ(window.geometry().center(), screen.center());
    EXPECT_EQ(window.windowTitle().toStdString(), kApplicationTitle);
    EXPECT_EQ(Messages(), kStartUpLines);
    EXPECT_EQ(window.Label(WindowLabel::LastUpdateTime)->text(), "No update sent.");
    // The field with the focus while the window is active (no window manager activates it here).
    EXPECT_EQ(window.focusWidget(), window.Field(EditField::Username));
    EXPECT_EQ(window.Field(EditField::Username)->text().toStdString(), "yourname.nodara.example");
    EXPECT_TRUE(window.TrayIcon().isVisible());
    EXPECT_TRUE(window.TrayAction(TrayMenuItem::Hide)->isVisible());
    EXPECT_TRUE(window.TrayAction(TrayMenuItem::Line2)->isVisible());
    // The status lines show the start-up lines as wrapped by the model.
    const std::deque<std::string>& stored = window.Form().Log().StatusMessages();
    ASSERT_GE(stored.size(), 3u);
    EXPECT_EQ(window.StatusLine(1)->Text().toStdString(), window.Form().Log().StatusLine(1));
    EXPECT_EQ(window.StatusLine(1)->Text().toStdString(), kStartUpLines[0]);
}

// Checks the splash as it first shows: its picture size, no frame, the cover-up shown and no link
// cursor.
TEST_F(DesktopWindow, SplashIsFramelessPictureSizedWithLinksOffAndCoverUpShown) {
    bool checked = false;
    QTimer poll;
    poll.setInterval(5);
    // The poll starts before Start, so it catches the splash as soon as it shows. checked limits
    // the checks and the Enter press to the first sighting.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* splash = dynamic_cast<AboutDialog*>(widget);
            if (splash == nullptr || !splash->isVisible() || checked) {
                continue;
            }
            checked = true;
            EXPECT_EQ(splash->size(), QSize(kAboutPictureWidthPx, kAboutPictureHeightPx));
            EXPECT_TRUE(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
            EXPECT_TRUE(splash->findChild<QLabel*>("Image_Coverup")->isVisible());
            for (const WebLinkElement& link : kAboutWebLinkElements) {
                QWidget* area = splash->findChild<QWidget*>(link.name);
                EXPECT_EQ(area->cursor().shape(), Qt::ArrowCursor) << link.name;
            }
            // Enter closes it at once: the hidden OK button is the default.
            QTest::keyClick(splash, Qt::Key_Return);
        }
    });
    poll.start();
    QElapsedTimer elapsed;
    elapsed.start();
    Start();
    ASSERT_TRUE(WaitUntil([&] { return checked && !SplashOpen(); }));
    // Enter must close it sooner than the splash's own timer period would.
    EXPECT_LT(elapsed.elapsed(), kSplashTimerPeriodMs) << "Enter did not close the splash";
}

// The about window, opened from its button, must keep that button pressed, open both links and
// stay open after them.
TEST_F(DesktopWindow, AboutWindowKeepsItsButtonPressedAndItsLinksOpenTheSites) {
    StartShown();
    PicturePart* about = Window().Button(ImageButton::About);
    bool seen = false;
    OnAboutWindow([&](AboutDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.windowTitle().toStdString(), kAboutTitle);
        EXPECT_EQ(dialog.size(), QSize(kAboutClientWidthPx, kAboutClientHeightPx));
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        auto* ok = dialog.findChild<QPushButton*>();
        EXPECT_EQ(ok->geometry(), QRect(163, 304, 75, 25));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_FALSE(dialog.findChild<QLabel*>("Image_Coverup")->isVisible());
        // While the about window is open, the About button keeps its pressed look.
        EXPECT_EQ(about->Pixmap().toImage(), Look(Picture::AboutOn, about));
        for (const WebLinkElement& link : kAboutWebLinkElements) {
            QWidget* area = dialog.findChild<QWidget*>(link.name);
            EXPECT_EQ(area->cursor().shape(), Qt::PointingHandCursor);
            // Each click goes to the UrlRecorder; the order of the addresses is checked after the
            // window closes.
            QTest::mouseClick(area, Qt::LeftButton);
        }
        EXPECT_TRUE(dialog.isVisible()) << "a link closed the about window";
    });
    ClickCentreOf(about);
    EXPECT_TRUE(seen);
    // A null pixmap: the button shows the background again.
    EXPECT_TRUE(about->Pixmap().isNull()) << "the button rests after the about window";
    ASSERT_EQ(urls_.Opened().size(), 2u);
    EXPECT_EQ(urls_.Opened()[0], QUrl("http://www.nodara.example"));
    EXPECT_EQ(urls_.Opened()[1], QUrl("http://www.lumafort.example"));
}

TEST_F(DesktopWindow, ButtonsShowTheirHoverLookAndRestOverTheBackground) {
    StartShown();
    // Every button except Accept, which rests in a disabled look of its own and is checked in the
    // next test.
    const ImageButton plain[] = {
        ImageButton::Refresh,    ImageButton::About,        ImageButton::Exit,
        ImageButton::Hide,       ImageButton::ScrollUp,     ImageButton::ScrollDown,
        ImageButton::IntervalUp, ImageButton::IntervalDown, ImageButton::AltPort};
    for (const ImageButton button : plain) {
        const ImageButtonElement& element = ImageButtonElementOf(button);
        SCOPED_TRACE(element.name);
        PicturePart* part = Window().Button(button);
        MovePointerTo(CentreOf(element.rect));
        // The hover look is whatever picture the form names for this button, and it must not be
        // None.
        EXPECT_EQ(part->Pixmap().toImage(), Look(Window().Form().ButtonPicture(button), part));
        EXPECT_NE(Window().Form().ButtonPicture(button), Picture::None);
        MovePointerTo(kBackgroundPoint);
        EXPECT_TRUE(part->Pixmap().isNull());
    }
}

TEST_F(DesktopWindow, AcceptRestsDisabledTakesNoPointerAndWakesOnAnEdit) {
    StartShown();
    PicturePart* accept = Window().Button(ImageButton::Accept);
    const QPoint centre = CentreOf(ImageButtonElementOf(ImageButton::Accept).rect);
    EXPECT_EQ(accept->Pixmap().toImage(), Look(Picture::AcceptDisabled, accept));
    MovePointerTo(centre);
    EXPECT_EQ(accept->Pixmap().toImage(), Look(Picture::AcceptDisabled, accept));
    // A click on the disabled Accept must add no message.
    ClickAt(centre);
    EXPECT_EQ(Messages().size(), kStartUpLines.size()) << "a disabled Accept ran";

    // An edit enables Accept: it rests on the background until a new move over it brings the hover
    // look.
    TypeInto(EditField::Username, "home.lumafort.example");
    EXPECT_TRUE(accept->Pixmap().isNull());
    MovePointerTo(centre);
    EXPECT_EQ(accept->Pixmap().toImage(), Look(Picture::AcceptOver, accept));
}

// A press on Exit held while the pointer leaves it, then released outside it.
TEST_F(DesktopWindow, PressedButtonKeepsItsLookOffTheButtonAndAReleaseOutsideRunsNothing) {
    StartShown();
    PicturePart* exit = Window().Button(ImageButton::Exit);
    const QPoint centre = CentreOf(ImageButtonElementOf(ImageButton::Exit).rect);
    MovePointerTo(centre);
    // QTest sends to the window handle in window coordinates, so the press lands on the Exit
    // button's centre.
    QTest::mousePress(Window().windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(exit->Pixmap().toImage(), Look(Picture::ExitOn, exit));
    // The press holds the pointer: moves and the release off the button still reach it.
    QTest::mouseMove(Window().windowHandle(), kBackgroundPoint);
    EXPECT_EQ(exit->Pixmap().toImage(), Look(Picture::ExitOn, exit));
    // A release off the button clears the look and runs nothing: the program has not ended and the
    // window stays shown.
    QTest::mouseRelease(Window().windowHandle(), Qt::LeftButton, Qt::NoModifier, kBackgroundPoint);
    EXPECT_TRUE(exit->Pixmap().isNull());
    EXPECT_FALSE(ended_);
    EXPECT_TRUE(Window().isVisible());
}

// Drags through the real pointer with xdotool: presses on status lines and labels must not move
// the window, and a background drag moves it as far as the pointer went.
TEST_F(DesktopWindow, DraggingTheBackgroundMovesTheWindowByThePointersTravel) {
    StartShown();
    const auto screenPoint = [this](QPoint local) { return Window().mapToGlobal(local); };
    const auto xdotool = [](std::vector<std::string> arguments) {
        ASSERT_EQ(RunXdotool(arguments), 0);
        // The pause lets the program handle the events each xdotool command caused before the next
        // one.
        QTest::qWait(50);
    };
    const auto moveTo = [&](QPoint global) {
        xdotool({"mousemove", std::to_string(global.x()), std::to_string(global.y())});
    };
    // A press on a status line or on one of the self-sizing labels starts no drag.
    const QPoint before = Window().pos();
    // Presses with 60 by 40 pixels of travel on each of these parts must leave the window where it
    // was.
    for (const QPoint& local : {CentreOf(StatusLineRect(2)),
                                Window().Label(WindowLabel::LastUpdateTime)->geometry().center(),
                                Window().Label(WindowLabel::TimeToUpdate)->geometry().center()}) {
        const QPoint pressed = screenPoint(local);
        moveTo(pressed);
        xdotool({"mousedown", "1"});
        moveTo(pressed + QPoint(30, 20));
        moveTo(pressed + QPoint(60, 40));
        xdotool({"mouseup", "1"});
        EXPECT_EQ(Window().pos(), before) << local.x() << "," << local.y();
    }

    // The first move of the first drag only arms it; every later move carries the window.
    const QPoint start = screenPoint(kBackgroundPoint);
    moveTo(start);
    xdotool({"mousedown", "1"});
    moveTo(start + QPoint(5, 5));
    // armed is the window's place once the first move has armed the drag. The two later moves add
    // (35,25)-(5,5) and then (45,45)-(35,25), which is (40,40) in all.
    const QPoint armed = Window().pos();
    moveTo(start + QPoint(35, 25));
    moveTo(start + QPoint(45, 45));
    xdotool({"mouseup", "1"});
    // Waits, since the window manager's move may land after the release.
    ASSERT_TRUE(WaitUntil([&] { return Window().pos() == armed + QPoint(40, 40); }))
        << "window at " << Window().pos().x() << "," << Window().pos().y();
}

// At session end the close request asks its question once; after it, Exit asks nothing more.
TEST_F(DesktopWindow, TheSessionsEndAsksTheCloseRequestOnceAndExitAsksNothingMore) {
    StartShown();
    // The edit leaves an unaccepted change, which is what makes the close request ask.
    TypeInto(EditField::Username, "home.lumafort.example");
    const std::string caption = "Changes not accepted";
    const std::string question = "You have not accepted the changes.\nContinue?";
    // The close request's question comes first; once the session ends for good, Exit leaves
    // without a second question that could only hold the end up.
    boxes_.Expect({caption, question, QMessageBox::No});
    // The session is ended even though the box was answered No. Exactly one box was seen.
    Window().EndSession();
    EXPECT_TRUE(boxes_.AllAnswered());
    EXPECT_EQ(boxes_.Seen().size(), 1u);
    EXPECT_TRUE(ended_);
}

TEST_F(DesktopWindow, FieldsMaskThePasswordKeepTheIntervalReadOnlyAndFollowTheTabOrder) {
    StartShown();
    QLineEdit* username = Window().Field(EditField::Username);
    QLineEdit* password = Window().Field(EditField::Password);
    QLineEdit* interval = Window().Field(EditField::UpdateInterval);
    // The stored default password shows as 8 mask characters.
    EXPECT_EQ(password->displayText(), QString(8, QChar(kPasswordMaskChar)));
    EXPECT_TRUE(interval->isReadOnly());
    EXPECT_EQ(interval->text(), "every 15 minutes");
    // Tab moves the focus only in an active window, so the window is activated and the wait makes
    // sure it is.
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window(), kWaitBoundMs));
    username->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(password->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(interval->hasFocus());
    // Each field sits exactly on its element's rectangle, in logical pixels.
    for (const EditFieldElement& element : kEditFieldElements) {
        EXPECT_EQ(
            Window().Field(element.field)->geometry(),
            QRect(element.rect.left, element.rect.top, element.rect.width, element.rect.height));
    }
}

// Leaving an emptied field opens the "cannot be empty" box, and the focus then goes to the host
// name field.
TEST_F(DesktopWindow, LeavingAnEmptyFieldAsksForItAndPutsTheFocusOnTheHostName) {
    StartShown();
    const ExpectedBox empty = {"Field cannot be empty",
                               "Username and password fields must have a length greater than zero.",
                               QMessageBox::Ok};
    struct Case {
        EditField emptied;
        EditField next;
    };
    // One case empties Password and moves to Username, the other the reverse. Either way the focus
    // must end on Username.
    for (const Case c : {Case{EditField::Password, EditField::Username},
                         Case{EditField::Username, EditField::Password}}) {
        TypeInto(c.emptied, "");
        boxes_.Expect(empty);
        ClickCentreOf(Window().Field(c.next));
        ASSERT_TRUE(WaitUntil([this] { return boxes_.AllAnswered(); }));
        EXPECT_TRUE(WaitUntil([this] { return Window().Field(EditField::Username)->hasFocus(); }));
        // Refilled, so the next case starts with both fields filled.
        TypeInto(c.emptied, "filled");
    }
}

TEST_F(DesktopWindow, EveryElementCarriesItsHint) {
    StartShown();
    for (const ImageButtonElement& element : kImageButtonElements) {
        // An element without a hint must have an empty tooltip.
        EXPECT_EQ(Window().findChild<QWidget*>(element.name)->toolTip().toStdString(),
                  element.hint == nullptr ? "" : element.hint)
            << element.name;
    }
    for (const WebLinkElement& link : kMainWebLinkElements) {
        QWidget* area = Window().findChild<QWidget*>(link.name);
        EXPECT_EQ(area->toolTip().toStdString(), link.address);
        EXPECT_EQ(area->cursor().shape(), Qt::PointingHandCursor);
    }
    for (const EditFieldElement& element : kEditFieldElements) {
        EXPECT_EQ(Window().Field(element.field)->toolTip().toStdString(), element.hint);
    }
    for (const LabelElement& element : kLabelElements) {
        EXPECT_EQ(Window().Label(element.label)->toolTip().toStdString(), element.hint);
    }
    // These status parts all carry the status area's one hint.
    const char* statusParts[] = {"Image_StatusArea", "Label_StatusLine1", "Label_StatusLine4"};
    for (const char* name : statusParts) {
        EXPECT_EQ(Window().findChild<QWidget*>(name)->toolTip().toStdString(), kStatusAreaHint);
    }
    EXPECT_EQ(Window().SliderThumb()->toolTip().toStdString(), kSliderHint);
    // The tray's tip: the title, then the client's state on a line of its own.
    EXPECT_EQ(
        Window().TrayIcon().toolTip().toStdString().rfind(std::string(kApplicationTitle) + "\n", 0),
        0u);
}

// Each main-window link opens its site as an http address.
TEST_F(DesktopWindow, MainWindowLinksOpenTheSitesWithTheWebScheme) {
    StartShown();
    for (const WebLinkElement& link : kMainWebLinkElements) {
        // The links are clicked in the order of kMainWebLinkElements, which the expected list
        // below follows.
        ClickAt(CentreOf(link.rect));
    }
    const std::vector<QUrl> expected = {QUrl("http://www.nodara.example"),
                                        QUrl("http://www.lumafort.example")};
    EXPECT_EQ(urls_.Opened(), expected);
}

// The status box's menu has Clear and Follow Last Entry: Clear empties the box, and the second
// item turns following off.
TEST_F(DesktopWindow, StatusBoxMenuClearsAndSwitchesFollowingOff) {
    StartShown();
    QMenu& menu = Window().StatusMenu();
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), "&Clear Messages");
    EXPECT_EQ(menu.actions()[1]->text(), "&Follow Last Entry");
    EXPECT_TRUE(menu.actions()[1]->isChecked());

    // The menu opens on a right click over a status line; Clear empties the box.
    StatusLinePart* line = Window().StatusLine(1);
    // Armed before the right click, so it fires while the menu is open. It clears the box and
    // closes the menu before the test checks the result.
    QTimer::singleShot(200, [&menu] {
        EXPECT_TRUE(menu.isVisible());
        menu.actions()[0]->trigger();
        menu.close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, line->rect().center(),
                            line->mapToGlobal(line->rect().center()));
    QApplication::sendEvent(line, &event);
    EXPECT_TRUE(WaitUntil([line] { return line->Text().isEmpty(); }));
    EXPECT_TRUE(Window().Form().Log().StatusMessages().empty());

    // The checkable item turns following off in the model as well as on the item.
    menu.actions()[1]->trigger();
    EXPECT_FALSE(menu.actions()[1]->isChecked());
    EXPECT_FALSE(Window().Form().Log().FollowLastEntry());
}

TEST_F(DesktopWindow, SliderThumbFollowsTheLogAndTheTrack) {
    StartShown();
    for (int i = 0; i < 20; ++i) {
        Window().Form().Log().AddStatusMessage("line " + std::to_string(i));
    }
    const int followed = Window().SliderThumb()->y();
    EXPECT_EQ(followed, Window().Form().Log().SliderThumbTop());
    EXPECT_GT(followed, kSliderTrackTopPx + kSliderTravelPx / 2);
    EXPECT_EQ(Window().StatusLine(4)->Text(), "line 19");
    ClickAt({kSliderAreaRect.left + 5, kSliderAreaRect.top + 2});
    EXPECT_EQ(Window().SliderThumb()->y(), Window().Form().Log().SliderThumbTop());
    EXPECT_LT(Window().SliderThumb()->y(), followed);
    EXPECT_NE(Window().StatusLine(4)->Text(), "line 19");
}

// The tray menu's items, its Weblinks submenu, and the Hide item shown only while the window is
// shown.
TEST_F(DesktopWindow, TrayMenuHoldsTheItemsWithWeblinksAndHideOnlyWhileShown) {
    StartShown();
    QMenu& menu = Window().TrayMenu();
    std::vector<std::string> captions;
    for (QAction* action : menu.actions()) {
        // Separators are written as "-" so the whole menu layout is compared in one vector.
        captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    const std::vector<std::string> expected = {"&Open", "&Refresh", "-", "Weblinks", "&About",
                                               "-",     "&Hide",    "-", "&Exit"};
    EXPECT_EQ(captions, expected);
    QMenu* weblinks = Window().TrayAction(TrayMenuItem::Weblinks)->menu();
    ASSERT_NE(weblinks, nullptr);
    ASSERT_EQ(weblinks->actions().size(), 2);
    EXPECT_EQ(weblinks->actions()[0]->text(), "www.lumafort.example");
    EXPECT_EQ(weblinks->actions()[1]->text(), "www.nodara.example");

    // Hiding also hides the Hide item and the Line2 item.
    ChooseTrayItem(TrayMenuItem::Hide);
    EXPECT_TRUE(WaitUntil([this] { return !Window().isVisible(); }));
    EXPECT_FALSE(Window().TrayAction(TrayMenuItem::Hide)->isVisible());
    EXPECT_FALSE(Window().TrayAction(TrayMenuItem::Line2)->isVisible());

    // A single click on the icon does nothing; a double-click opens the window.
    const QPoint icon = TrayIconPlace().center();
    // A null centre means TrayIconPlace found no icon to click.
    ASSERT_FALSE(icon.isNull()) << "no notification area";
    ASSERT_EQ(
        RunXdotool({"mousemove", std::to_string(icon.x()), std::to_string(icon.y()), "click", "1"}),
        0);
    // Gives a lone click time to act; the window must still be hidden after it.
    QTest::qWait(700);
    EXPECT_FALSE(Window().isVisible());
    // The pointer is still on the icon from the command before, so two clicks 50 ms apart land
    // there as a double click.
    ASSERT_EQ(RunXdotool({"click", "--repeat", "2", "--delay", "50", "1"}), 0);
    EXPECT_TRUE(WaitUntil([this] { return Window().isVisible(); }));
    EXPECT_TRUE(Window().TrayAction(TrayMenuItem::Hide)->isVisible());
}

// Notification servers that read markup would show a link a server wrote: the body is escaped.
TEST_F(DesktopWindow, NotificationBodiesAreTextNotMarkup) {
    std::vector<std::string> bodies;
    // The notifier takes the place of showing the notification, so the body can be checked as
    // text.
    Window().TrayState().SetNotifier(
        [&bodies](const QString&, const QString& text, QSystemTrayIcon::MessageIcon) {
            bodies.push_back(text.toStdString());
        });
    Window().TrayState().ShowNotification(
        StatusNotice::Failing, kApplicationTitle,
        "Update failed: <a href=\"http://example.net/\">here</a> & <b>more</b>");
    // <, >, " and & are each replaced by their entity, so no markup is left.
    EXPECT_EQ(bodies, (std::vector<std::string>{
                          "Update failed: &lt;a href=&quot;http://example.net/&quot;&gt;here&lt;/"
                          "a&gt; &amp; &lt;b&gt;more&lt;/b&gt;"}));
}

// Registered, with a warning: the attention look (a picture of its own), the warning as the tip's
// second line, and a notification with the warning icon.
TEST_F(DesktopWindow, TrayIconShowsAWarningAboutTheRegisteredAddressInTheAttentionLook) {
    std::vector<std::string> notices;
    Window().TrayState().SetNotifier(
        [&notices](const QString&, const QString& text, QSystemTrayIcon::MessageIcon icon) {
            notices.push_back(std::to_string(icon) + "|" + text.toStdString());
        });
    StartShown();
    const std::string warning =
        "Warning: 100.64.7.7 is shared by your provider, not reachable from the internet.";
    UpdateOutcome outcome;
    outcome.registeredAddress = "100.64.7.7";
    outcome.warnings = {warning};
    ClientState state;
    // The notice and the display come from the client model for a finished cycle with a warning,
    // as the program would produce them.
    const StatusNotice notice = state.CycleFinished(outcome, LocalTime{2026, 12, 13, 10}, true);
    const StatusDisplay display = DisplayOf(state, RegionalFormats{});
    Window().TrayState().ShowStatus(display);
    Window().TrayState().ShowNotification(notice, kApplicationTitle, display.line);

    QSystemTrayIcon& tray = Window().TrayIcon();
    const QIcon& attention = Window().TrayState().IconOf(TrayLook::Attention);
    EXPECT_FALSE(attention.availableSizes().isEmpty());
    // The attention look is a picture of its own: its icon's cache key differs from the Updating
    // one.
    EXPECT_NE(attention.cacheKey(), Window().TrayState().IconOf(TrayLook::Updating).cacheKey());
    EXPECT_EQ(tray.icon().cacheKey(), attention.cacheKey());
    EXPECT_EQ(tray.toolTip().toStdString(), std::string(kApplicationTitle) + "\n" + warning);
    // Exactly one notification, with the warning icon and the warning as its body.
    EXPECT_EQ(notices,
              (std::vector<std::string>{std::to_string(QSystemTrayIcon::Warning) + "|" + warning}));
}

// The tray's look and tip follow the client's state. Failures notify only while the window is
// hidden: once for failures in a row, and once for the way back.
TEST_F(DesktopWindow, TrayIconShowsTheStateAndAnnouncesTwoFailuresInARowAndTheWayBackOnce) {
    std::vector<std::string> notices;
    Window().TrayState().SetNotifier(
        [&notices](const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon) {
            notices.push_back(std::to_string(icon) + "|" + title.toStdString() + "|" +
                              text.toStdString());
        });
    QSystemTrayIcon& tray = Window().TrayIcon();
    // Looks are told apart by the cache key of the icon the tray state hands out for each look.
    const auto lookIs = [&](TrayLook look) {
        return tray.icon().cacheKey() == Window().TrayState().IconOf(look).cacheKey();
    };
    const std::string title = std::string(kApplicationTitle) + "\n";
    StartShown();
    // With no settings stored, the tip says so and the icon shows the failing look.
    EXPECT_EQ(tray.toolTip().toStdString(), title + "No settings stored");
    EXPECT_TRUE(lookIs(TrayLook::Failing));
    EXPECT_FALSE(Window().TrayState().IconOf(TrayLook::Failing).availableSizes().isEmpty());

    TMainAppForm& form = Window().Form();
    // Stores settings as a user would: both fields typed, then Accept.
    const auto store = [&form](const char* password) {
        form.EditTextChanged(EditField::Username, "home.lumafort.example");
        form.EditTextChanged(EditField::Password, password);
        form.Action_AcceptChanges();
    };
    store("correct-horse-battery");
    EXPECT_EQ(tray.toolTip().toStdString(), title + "No update sent yet");
    EXPECT_TRUE(lookIs(TrayLook::Updating));
    // While the window is shown, failures are in its status box: no notification.
    store("wrong");
    form.Action_Refresh();
    form.Action_Refresh();
    EXPECT_TRUE(lookIs(TrayLook::Failing));
    EXPECT_TRUE(notices.empty());

    // Hidden from here on, so failures and recoveries now notify.
    form.Action_Hide();
    store("correct-horse-battery");
    form.Action_Refresh();
    EXPECT_TRUE(lookIs(TrayLook::Registered));
    EXPECT_EQ(tray.toolTip().toStdString().rfind(title + "Registered 127.0.0.1 at ", 0), 0u)
        << tray.toolTip().toStdString();
    store("wrong");
    // Three failures in a row while hidden.
    for (int i = 0; i < 3; ++i) {
        form.Action_Refresh();
    }
    EXPECT_TRUE(lookIs(TrayLook::Failing));
    // Not the time that follows it: the tip is cut at its 127 characters, and hours of two digits
    // (from ten o'clock) in its two times push "Time: " past the cut.
    const std::string declined = "DNS Server has declined authorization.";
    EXPECT_NE(tray.toolTip().toStdString().find(declined), std::string::npos);
    store("correct-horse-battery");
    form.Action_Refresh();
    form.Action_Refresh();
    // Only two notices: one for the run of failures, not one per refresh, and one for the
    // recovery. The second good refresh adds none.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].rfind(std::to_string(QSystemTrayIcon::Warning) + "|" + kApplicationTitle +
                                   "|Update failed at ",
                               0),
              0u)
        << notices[0];
    EXPECT_NE(notices[0].find(declined), std::string::npos) << notices[0];
    EXPECT_EQ(notices[1].rfind(std::to_string(QSystemTrayIcon::Information) + "|" +
                                   kApplicationTitle + "|Registered 127.0.0.1 at ",
                               0),
              0u)
        << notices[1];
}

// Both spellings of the start-hidden switch start with only the tray icon, no splash and no Hide
// item.
TEST_F(DesktopWindow, StartHiddenShowsOnlyTheIcon) {
    for (const char* parameter : {"/h", "-H"}) {
        SCOPED_TRACE(parameter);
        // Each start gets a fresh window and an empty message list, so the waits count from zero.
        window_.reset();
        messages_.clear();
        Start({"x", parameter});
        ASSERT_TRUE(WaitForMessages(kStartUpLines.size()));
        EXPECT_FALSE(Window().isVisible());
        EXPECT_FALSE(boxes_.SplashSeen());
        EXPECT_TRUE(Window().TrayIcon().isVisible());
        EXPECT_FALSE(Window().TrayAction(TrayMenuItem::Hide)->isVisible());
    }
    window_.reset();
    // A start given "/hide" shows the window, unlike the /h and -H starts above.
    Start({"/hide"});
    EXPECT_TRUE(Window().isVisible());
}

// Without a notification area, /h and the Hide button keep the window shown and write a message.
TEST_F(DesktopWindow, WithoutANotificationAreaTheWindowStaysOpenAndSaysSo) {
    // The check is replaced before Start, so the program sees no notification area at start-up.
    Window().SetTrayAvailableCheck([] { return false; });
    Start({"/h"});
    ASSERT_TRUE(WaitUntil([this] { return Window().isVisible(); }));
    EXPECT_TRUE(Window().Form().WindowShown());
    ASSERT_TRUE(WaitForMessages(1));
    // The no-area message comes first, before the start-up lines.
    EXPECT_EQ(Messages().front(), kNoNotificationAreaText);

    ASSERT_TRUE(WaitForMessages(1 + kStartUpLines.size()));
    // Hide then writes the message again instead of hiding; the window and its Hide item stay
    // shown.
    ClickAt(CentreOf(ImageButtonElementOf(ImageButton::Hide).rect));
    ASSERT_TRUE(WaitForMessages(2 + kStartUpLines.size()));
    EXPECT_EQ(Messages().back(), kNoNotificationAreaText);
    EXPECT_TRUE(Window().isVisible());
    EXPECT_TRUE(Window().TrayAction(TrayMenuItem::Hide)->isVisible());
}

}  // namespace
}  // namespace lumafort::test
