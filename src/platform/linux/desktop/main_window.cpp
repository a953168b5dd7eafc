// The main window of lumafort-dns: building it from the element tables and drawing the model.
#include "platform/linux/desktop/main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSessionManager>
#include <QShowEvent>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/linux/core_text.h"
#include "platform/linux/desktop/about_dialog.h"
#include "platform/linux/desktop/element_accessible.h"
#include "platform/linux/desktop/message_box.h"
#include "platform/linux/desktop/skin.h"
#include "platform/linux/desktop/tray_kind.h"
#include "ui/countdown_pace.h"
#include "ui/notification_area.h"
#include "ui/skin_colours.h"
#include "ui/web_links.h"

namespace lumafort {

namespace {

// Texts over the skin take the skin's colours, whatever the user's scheme: the fields are white
// skin, and a high-contrast scheme's white text would vanish there.
constexpr const char* kEditFieldStyle =
    "QLineEdit { background: white; border: none; padding: 0px; "
    "lineedit-password-character: 42; color: #%1; }";
// The %1 in this style and in the edit field style takes the six hex digits that Hex gives, so the
// skin's text colour ends up after the '#'.
constexpr const char* kTransparentLabelStyle = "background: transparent; color: #%1;";
// The focus mark: a ring this many layout units wide, just outside the element.
constexpr qreal kFocusMarkWidth = 2;
// Corner radius of the focus ring in layout units, used for both corner axes of drawRoundedRect.
constexpr qreal kFocusMarkRadius = 3;

// Copies the table's left, top, width and height directly into QRect's (x, y, width, height) form,
// with no change of units.
QRect ToQRect(const ElementRect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

// Zero-padded to at least six hex digits, so 0x00FF00 gives "00ff00". A value above 0xFFFFFF would
// give more than six.
QString Hex(unsigned rgb) {
    return QString("%1").arg(rgb, 6, 16, QChar('0'));
}

// Reads each byte as one Latin-1 character. The explicit size means the view needs no terminating
// null.
QString ToQString(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The reverse of ToQString. A typed character outside Latin-1 has no byte of its own and is not
// kept as typed.
std::string ToText(const QString& text) {
    return text.toLatin1().toStdString();
}

ScreenPoint ToScreenPoint(QPoint point) {
    return {point.x(), point.y()};
}

}  // namespace

// A frameless window with no parent, drawn wholly from the skin. The model receives this window as
// its view, together with the environment's services, and the tray icon is a child of the window.
MainWindow::MainWindow(DesktopEnvironment& environment)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      form_(MainAppFormServices{*this, environment.transport, environment.clock,
                                environment.registry, environment.interfaceTable}),
      tray_(this) {
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    setWindowIcon(ProgramIcon());
    setFont(WindowFont());
    setFixedSize(kMainClientWidthPx, kMainClientHeightPx);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Kept at the window's fixed size so that DrawFocusMark can read the colour under an element
    // directly by its layout coordinates.
    background_ = SkinPixmap(kBackgroundPictureName, size()).toImage();
    BuildStatusBox();
    BuildButtons();
    BuildFields();
    BuildLabels();
    BuildTray();
    // Must come after every builder: until a widget exists, ElementWidget returns the null pointer
    // that its array slot starts with.
    BuildTabOrder();
    // The model reports its status through the tray icon's state holder, which wraps tray_.
    form_.SetStatusSink(trayStatus_);
    KeepState();
    // Timers are only configured here. The model starts and stops them through SetTimerEnabled and
    // StartTimer.
    BuildTimers();
    InstallElementAccessibleFactory();
    // Application-wide, so eventFilter sees key presses sent to any widget. It acts only on those
    // sent to this window.
    qApp->installEventFilter(this);
    WatchNetwork(environment.watchNetwork);
    WatchFocus();
    WatchSessionEnd();
}

MainWindow::~MainWindow() {
    // Closing the window as QWidget's destructor does moves the focus: by then this object is no
    // longer a MainWindow, so nothing of it may still watch the application.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // Pairs with installEventFilter in the constructor, so eventFilter is no longer called while
    // the base class tears down.
    qApp->removeEventFilter(this);
}

void MainWindow::Create(const std::vector<std::string>& parameters) {
    form_.FormCreate(parameters);
    // A model that asks to start hidden on a desktop with no notification area is opened anyway.
    // endRequested_ is checked first, so a model that already ended during FormCreate stays ended.
    if (form_.StartHidden() && !endRequested_ && !trayAvailable_()) {
        StayOpenWithoutTray();
    }
}

void MainWindow::BringForward() {
    // A window hidden in the notification area stays there, as the running program chose.
    if (form_.WindowShown() && isVisible()) {
        // Raises the window and also hands it the keyboard.
        raise();
        activateWindow();
    }
}

void MainWindow::EndSession() {
    // As a session's end goes on Windows: the query, the close request it asks (Hide, with its
    // question about pending edits), then Exit.
    Run([this] { form_.HandleMessage(kWmQueryEndSession, 0, 0); });
    // The close query's answer is not used here: Exit follows whatever it returns.
    Run([this] { form_.FormCloseQuery(); });
    Run([this] { form_.HandleMessage(kWmEndSession, 1, 0); });
}

// Creates one PicturePart per image button in the table. Its pointer handlers pass the button and
// the pointer's screen position to the model, always through Run.
void MainWindow::BuildButtons() {
    for (const ImageButtonElement& element : kImageButtonElements) {
        // Copied out of the table entry so that each lambda captures the button by value.
        const ImageButton button = element.button;
        PartHandlers handlers;
        handlers.move = [this, button](const PartPointerEvent& event) {
            Run([&] { form_.ButtonMouseMove(button, ToScreenPoint(event.global)); });
        };
        handlers.press = [this, button](const PartPointerEvent& event) {
            Run([&] {
                form_.ButtonMouseDown(button, event.button, event.doubleClick,
                                      ToScreenPoint(event.global));
            });
        };
        handlers.release = [this, button](const PartPointerEvent& event) {
            Run([&] {
                form_.ButtonMouseUp(button, event.button, event.inside,
                                    ToScreenPoint(event.global));
            });
        };
        // Activation from the keyboard or a screen reader takes the element's default action, not
        // the mouse handlers.
        handlers.activate = [this, button] { DoElementAction(ElementOf(button)); };
        auto* part = new PicturePart(this, ToQRect(element.rect), element.hint, handlers);
        part->setObjectName(QString::fromLatin1(element.name));
        MarkElement(part, ElementOf(button));
        // Indexed by the enum's value. buttons_ has kImageButtonCount slots, so each table entry's
        // button must be below that.
        buttons_[static_cast<int>(button)] = part;
    }
    for (const WebLinkElement& link : kMainWebLinkElements) {
        PartHandlers handlers;
        handlers.release = [this, link](const PartPointerEvent& event) {
            // Only a left release inside the link opens it. Dragging off the link before releasing
            // therefore cancels it.
            if (event.button != MouseButton::Left || !event.inside) {
                return;
            }
            Run([&] {
                // Any link other than WebLink::Maker takes the other action.
                if (link.link == WebLink::Maker) {
                    form_.Action_GotoLumafort();
                } else {
                    form_.Action_GotoNodara();
                }
            });
        };
        handlers.activate = [this, link] { DoElementAction(ElementOf(link.link)); };
        // The link's address serves as its hint.
        auto* area = new PicturePart(this, ToQRect(link.rect), link.address, handlers);
        area->setObjectName(QString::fromLatin1(link.name));
        area->setCursor(Qt::PointingHandCursor);
        MarkElement(area, ElementOf(link.link));
        links_[static_cast<int>(link.link)] = area;
    }
}

void MainWindow::BuildFields() {
    for (const EditFieldElement& element : kEditFieldElements) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(element.name));
        edit->setGeometry(ToQRect(element.rect));
        edit->setFrame(false);
        // The skin's text colour fills the style's %1.
        edit->setStyleSheet(QString(kEditFieldStyle).arg(Hex(kSkinTextRgb)));
        edit->setToolTip(QString::fromLatin1(element.hint));
        const EditField field = element.field;
        // The name and description come from the same Describe used for screen readers, measured
        // with this window's font.
        const AccessibleElement described = Describe(ElementOf(field));
        edit->setAccessibleName(QString::fromLatin1(described.name.c_str()));
        edit->setAccessibleDescription(QString::fromLatin1(described.description.c_str()));
        if (field == EditField::Password) {
            edit->setEchoMode(QLineEdit::Password);
        }
        if (field == EditField::UpdateInterval) {
            // Read-only: the interval changes only through the model's up and down actions, and
            // the field shows what the model sets.
            edit->setReadOnly(true);
            // Up and Down step the interval, as its arrows do.
            edit->installEventFilter(this);
        }
        // textEdited fires only for user edits, not for setText, so texts set through SetFieldText
        // do not loop back into the model.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
            Run([&] { form_.EditTextChanged(field, ToText(text)); });
        });
        fields_[static_cast<int>(field)] = edit;
    }
}

void MainWindow::BuildLabels() {
    for (const LabelElement& element : kLabelElements) {
        auto* label = new InertLabel(this);
        label->setObjectName(QString::fromLatin1(element.name));
        label->setStyleSheet(QString(kTransparentLabelStyle).arg(Hex(kSkinTextRgb)));
        label->setToolTip(QString::fromLatin1(element.hint));
        label->setAccessibleDescription(QString::fromLatin1(element.hint));
        label->move(element.left, element.top);
        // Starts as initialBlanks spaces so that adjustSize gives the label a width before any
        // text arrives. For example, 10 blanks give the width of ten spaces in the window font.
        label->setText(QString(element.initialBlanks, QChar(' ')));
        label->adjustSize();
        // adjustSize also sets the height. Fixing the height afterwards keeps every label at
        // kLabelHeightPx whatever the font.
        label->setFixedHeight(kLabelHeightPx);
        labels_[static_cast<int>(element.label)] = label;
    }
}

void MainWindow::BuildStatusBox() {
    connect(statusMenu_.addAction(QString::fromLatin1(kClearMessagesCaption)), &QAction::triggered,
            this, [this] { Run([this] { form_.Log().Action_ClearStatusArea(); }); });
    // Kept as a member so that FollowLastEntryChanged can update its check later.
    followAction_ = statusMenu_.addAction(QString::fromLatin1(kFollowLastEntryCaption));
    followAction_->setCheckable(true);
    // Starts out matching the log's own setting.
    followAction_->setChecked(form_.Log().FollowLastEntry());
    connect(followAction_, &QAction::triggered, this, [this] {
        Run([this] { form_.Log().Action_FollowLastEntry(); });
        // Re-read after the action, because triggering has already toggled the check and the log's
        // answer decides.
        followAction_->setChecked(form_.Log().FollowLastEntry());
    });

    // Moves over the box and its lines are moves over the background; presses there start no
    // drag, and a right click opens the box's menu.
    PartHandlers boxHandlers;
    boxHandlers.move = [this](const PartPointerEvent& event) {
        Run([&] { form_.BackgroundMouseMove(ToScreenPoint(event.global)); });
    };
    auto* area = new StatusLinePart(this, ToQRect(kStatusAreaRect), kStatusAreaHint, boxHandlers,
                                    &statusMenu_);
    area->setObjectName("Image_StatusArea");
    // The box as a whole takes tab focus, so keyboard users reach it in the tab order.
    area->setFocusPolicy(Qt::TabFocus);
    MarkElement(area, kStatusBoxElement);
    statusArea_ = area;
    for (int index = 1; index <= kVisibleStatusLines; ++index) {
        auto* line = new StatusLinePart(this, ToQRect(StatusLineRect(index)), kStatusAreaHint,
                                        boxHandlers, &statusMenu_);
        line->setObjectName(QString("Label_StatusLine%1").arg(index));
        statusLines_[index - 1] = line;
    }

    PartHandlers trackHandlers;
    trackHandlers.press = [this](const PartPointerEvent& event) {
        // The press passes its y within the track to the log.
        Run([&] { form_.Log().Image_SliderAreaMouseDown(event.local.y()); });
    };
    auto* track = new PicturePart(this, ToQRect(kSliderAreaRect), kSliderHint, trackHandlers);
    track->setObjectName("Image_SliderArea");
    track->setAccessibleName(QString::fromLatin1(kSliderHint));

    PartHandlers thumbHandlers;
    thumbHandlers.press = [this](const PartPointerEvent& event) {
        Run([&] { form_.Log().Image_SliderMouseDown(event.button); });
    };
    // While dragging, each move passes the pointer's y within the thumb to the log, between the
    // press and the release.
    thumbHandlers.move = [this](const PartPointerEvent& event) {
        Run([&] { form_.Log().Image_SliderMouseMove(event.local.y()); });
    };
    thumbHandlers.release = [this](const PartPointerEvent& event) {
        Run([&] { form_.Log().Image_SliderMouseUp(event.button); });
    };
    // Placed at the log's current thumb top. SliderThumbMoved moves it from then on.
    sliderThumb_ = new PicturePart(
        this, {kSliderLeftPx, form_.Log().SliderThumbTop(), kSliderSizePx, kSliderSizePx},
        kSliderHint, thumbHandlers);
    sliderThumb_->setObjectName("Image_Slider");
    sliderThumb_->setAccessibleName(QString::fromLatin1(kSliderHint));
    // The thumb part gets its own picture. paintEvent also draws the thumb picture onto the window
    // at the same place.
    sliderThumb_->SetPixmap(SkinPixmap(kSliderPictureName, sliderThumb_->size()));
}

void MainWindow::BuildTray() {
    tray_.setIcon(ProgramIcon());
    tray_.setToolTip(QString::fromLatin1(kApplicationTitle));
    weblinksMenu_.setTitle("Weblinks");
    for (const TrayMenuEntry& entry : kTrayMenuEntries) {
        QMenu& menu = entry.inWeblinks ? weblinksMenu_ : trayMenu_;
        QAction* action = nullptr;
        // The Weblinks entry is the submenu itself: its caption replaces the submenu's initial
        // title.
        if (entry.item == TrayMenuItem::Weblinks) {
            weblinksMenu_.setTitle(QString::fromLatin1(entry.caption));
            action = trayMenu_.addMenu(&weblinksMenu_);
        } else if (entry.caption == nullptr) {
            // A null caption marks a separator.
            action = menu.addSeparator();
        } else {
            action = menu.addAction(QString::fromLatin1(entry.caption));
            const TrayMenuItem item = entry.item;
            connect(action, &QAction::triggered, this,
                    [this, item] { Run([this, item] { form_.RunCommand(item); }); });
        }
        action->setObjectName(QString::fromLatin1(entry.name));
        // Every entry gets a slot, separators and the submenu included, so that SetMenuItemVisible
        // and TrackTrayMenu can find it. trayActions_ has 11 slots.
        trayActions_[static_cast<int>(entry.item)] = action;
    }
    // Hide and Line2 start hidden. The model can show them through SetMenuItemVisible.
    SetMenuItemVisible(TrayMenuItem::Hide, false);
    SetMenuItemVisible(TrayMenuItem::Line2, false);
    tray_.setContextMenu(&trayMenu_);
    connect(&tray_, &QSystemTrayIcon::activated, this, &MainWindow::OnTrayActivated);
}

void MainWindow::OnTrayActivated(QSystemTrayIcon::ActivationReason reason) {
    // A StatusNotifierItem host reports a click on the icon as Trigger and has no double click of
    // its own: there, a click opens the window. An XEmbed tray reports both, and a single click
    // does nothing, as on Windows.
    if (reason == QSystemTrayIcon::Trigger && !statusNotifier_) {
        // The session-bus check is set on the first Trigger unless a test has already set one. The
        // check itself then runs again on every Trigger.
        statusNotifier_ = [] { return StatusNotifierHostRegistered(); };
    }
    const bool opens = reason == QSystemTrayIcon::DoubleClick ||
                       (reason == QSystemTrayIcon::Trigger && statusNotifier_());
    if (opens) {
        // Passed to the model as a tray callback carrying a left double click, the way the Windows
        // icon sends it.
        Run([this] { form_.HandleMessage(kTrayCallbackMessage, 0, kWmLButtonDblClk); });
    }
}

void MainWindow::BuildTabOrder() {
    QWidget* previous = nullptr;
    // Links each element in kTabOrder to the next one. The first element gets no predecessor.
    for (const WindowElementId id : kTabOrder) {
        QWidget* widget = ElementWidget(id);
        if (previous != nullptr) {
            setTabOrder(previous, widget);
        }
        previous = widget;
    }
}

// Uses the element's index into the array for its kind. The status box is a single widget, so its
// index is ignored.
QWidget* MainWindow::ElementWidget(WindowElementId id) const {
    switch (id.kind) {
        case ElementKind::Field:
            return fields_[id.index];
        case ElementKind::Button:
            return buttons_[id.index];
        case ElementKind::StatusBox:
            return statusArea_;
        case ElementKind::Link:
            return links_[id.index];
        case ElementKind::Label:
            return labels_[id.index];
    }
    // Reached only for a kind the switch does not list.
    return nullptr;
}

AccessibleElement MainWindow::Describe(WindowElementId id) const {
    // Measures with horizontalAdvance, unlike MeasureTextWidth, which measures a single line with
    // tabs expanded.
    return AccessibleElementOf(form_, id, [this](std::string_view text) {
        return fontMetrics().horizontalAdvance(ToQString(text));
    });
}

void MainWindow::DoElementAction(WindowElementId id) {
    // Goes behind the event boundary, like every other call into the model.
    Run([this, id] { DoDefaultAction(form_, id); });
}

void MainWindow::BuildTimers() {
    // Only these four timers. timers_ has four slots, indexed by the enum's value.
    constexpr WindowTimer kTimers[] = {WindowTimer::Splash, WindowTimer::InitialUpdate,
                                       WindowTimer::UpdateTime, WindowTimer::UpdateSoon};
    for (const WindowTimer timer : kTimers) {
        QTimer& qtimer = timers_[static_cast<int>(timer)];
        // start() without a delay uses this period.
        qtimer.setInterval(TimerPeriodMs(timer));
        connect(&qtimer, &QTimer::timeout, this, [this, timer] {
            Run([this, timer] { form_.RunTimer(timer); });
            // After the model's tick, the countdown's next interval is chosen again, because it
            // depends on visibility and on the time left to the next update.
            if (timer == WindowTimer::UpdateTime) {
                PaceCountdown();
            }
        });
    }
}

void MainWindow::WatchNetwork(bool on) {
    // Does nothing when the environment has turned watching off.
    if (!on) {
        return;
    }
    network_ = std::make_unique<NetworkWatch>();
    // A negative descriptor means the watch could not be opened.
    if (network_->Fd() < 0) {
        // Only the event-driven updates are lost; the interval goes on.
        std::fprintf(stderr, "lumafort-dns: network changes are not watched (%s)\n",
                     network_->Problem().c_str());
        return;
    }
    networkNotifier_ =
        std::make_unique<QSocketNotifier>(network_->Fd(), QSocketNotifier::Read, this);
    connect(networkNotifier_.get(), &QSocketNotifier::activated, this, [this] {
        // Only when ReadChanges reports true does the model get asked for an early update.
        if (network_->ReadChanges()) {
            Run([this] { form_.RequestUpdateSoon(UpdateCause::NetworkChange); });
        }
    });
}

void MainWindow::PaceCountdown() {
    QTimer& tick = timers_[static_cast<int>(WindowTimer::UpdateTime)];
    // A stopped tick stays stopped: pacing only reshapes a running tick.
    if (!tick.isActive()) {
        return;
    }
    const bool shown = isVisible();
    // While hidden, the time left to the next update is passed so that the tick can fall due with
    // it. While shown, it is not needed.
    const std::int64_t nextMs =
        NextCountdownTickMs(shown, shown ? std::nullopt : form_.MillisecondsToNextUpdate());
    const Qt::TimerType type = shown ? Qt::CoarseTimer : Qt::VeryCoarseTimer;
    // Restarting a shown tick at every tick would put it off by the time the tick took.
    if (shown && tick.timerType() == type && tick.interval() == nextMs) {
        return;
    }
    tick.setTimerType(type);
    // start(ms) also stores ms as the interval, which the check above compares against on the next
    // call.
    tick.start(static_cast<int>(nextMs));
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing and hiding change the pace, so each event re-paces the countdown after the base
    // class has handled it.
    PaceCountdown();
}

void MainWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    PaceCountdown();
}

void MainWindow::WatchFocus() {
    // Leaving a field for another part of this window validates it; the focus going to a message
    // box or another program does not. The check runs once the focus change is complete.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The focus mark follows the focus.
        if (keyboardCues_) {
            // Repaints the whole window so the ring leaves the old widget and appears around the
            // new one.
            update();
        }
        // Focus going nowhere, or to another top-level window, does not count as leaving a field
        // within this window.
        if (now == nullptr || now->window() != this) {
            return;
        }
        // Only the username and password fields have exit checks.
        if (old == Field(EditField::Username)) {
            QTimer::singleShot(0, this, [this] { Run([this] { form_.Edit_UsernameExit(); }); });
        } else if (old == Field(EditField::Password)) {
            QTimer::singleShot(0, this, [this] { Run([this] { form_.Edit_PasswordExit(); }); });
        }
    });
}

void MainWindow::WatchSessionEnd() {
    // The session manager asks first (pending edits may still be kept by answering No), then
    // the program ends with Exit.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        Run([this] { form_.HandleMessage(kWmQueryEndSession, 0, 0); });
        // Starts false, so an error escaping FormCloseQuery cancels the session's end.
        bool mayClose = false;
        Run([&] { mayClose = form_.FormCloseQuery(); });
        if (!mayClose) {
            manager.cancel();
        }
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // The session manager quits the program without Exit: Exit runs now.
        if (!endRequested_) {
            Run([this] { form_.HandleMessage(kWmEndSession, 1, 0); });
        }
    });
}

void MainWindow::StayOpenWithoutTray() {
    // Hiding with no notification area would leave nothing on screen to reopen the window from.
    QTimer::singleShot(0, this, [this] {
        Run([this] {
            form_.Action_Open();
            form_.Log().AddStatusMessage(kNoNotificationAreaText);
        });
    });
}

void MainWindow::CentreOnFirstShow() {
    // Only the first show centres the window. Later shows keep wherever the user or MoveWindowTo
    // put it.
    if (centred_) {
        return;
    }
    centred_ = true;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Puts the window's centre on the centre of the available area. For example, a 400×300 window
    // has rect().center() (199,149), and available geometry 0,0,1920,1040 has centre (959,519), so
    // the window moves to (760,370).
    move(screen.center() - rect().center());
}

QWidget* MainWindow::DialogOwner() {
    // While the window is hidden, boxes get no owner.
    return isVisible() ? this : nullptr;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Sees key presses sent to any widget in the application.
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) {
        return false;
    }
    // As Windows shows focus cues: from the first key the window is given on.
    if (!keyboardCues_) {
        keyboardCues_ = true;
        update();
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only plain Up and Down count; with any modifier held, such as Shift+Up, the key passes on.
    if (watched == Field(EditField::UpdateInterval) && key->modifiers() == Qt::NoModifier &&
        (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        const bool up = key->key() == Qt::Key_Up;
        Run([this, up] { up ? form_.Action_IntervalUp() : form_.Action_IntervalDown(); });
        // Consumed, so the field does not also handle the key.
        return true;
    }
    return false;
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Pictures are picked for the screen's ratio, for example 2.0 on a doubled display, and drawn
    // into layout-unit rectangles.
    const qreal ratio = devicePixelRatioF();
    const ElementRect window{0, 0, kMainClientWidthPx, kMainClientHeightPx};
    DrawAtElement(painter, SetPixmap(kBackgroundPictureName, ratio, size()), window, ratio);
    // Button pictures are painted from pictures_. A button whose picture is None shows only the
    // background.
    for (const ImageButtonElement& element : kImageButtonElements) {
        const Picture picture = pictures_[static_cast<int>(element.button)];
        if (picture != Picture::None) {
            const QSize size(element.rect.width, element.rect.height);
            DrawAtElement(painter, SetPixmap(PictureName(picture), ratio, size), element.rect,
                          ratio);
        }
    }
    // Drawn at the log's current top, the same place SliderThumbMoved moves the thumb widget to.
    const ElementRect thumb{kSliderLeftPx, form_.Log().SliderThumbTop(), kSliderSizePx,
                            kSliderSizePx};
    DrawAtElement(painter, SetPixmap(kSliderPictureName, ratio, {kSliderSizePx, kSliderSizePx}),
                  thumb, ratio);
    // Drawn last, so the ring lies over the pictures.
    DrawFocusMark(painter);
}

void MainWindow::DrawFocusMark(QPainter& painter) {
    QWidget* focused = focusWidget();
    // hasFocus is false while the window is inactive, even though focusWidget still remembers the
    // last focused widget.
    if (!keyboardCues_ || focused == nullptr || !focused->hasFocus()) {
        return;
    }
    // Grows the rectangle by half the pen width on each side. With width 2 that is 1 unit, and a
    // pen centred on that line covers 0 to 2 units outside the element.
    const QRectF ring = QRectF(focused->geometry())
                            .adjusted(-kFocusMarkWidth / 2, -kFocusMarkWidth / 2,
                                      kFocusMarkWidth / 2, kFocusMarkWidth / 2);
    // Dark teal on the light body, light teal on the navy header.
    const QColor under =
        background_.pixelColor(std::clamp(focused->x(), 0, background_.width() - 1),
                               std::clamp(focused->y(), 0, background_.height() - 1));
    // A lightness below 128, on the 0–255 scale, counts as dark.
    const unsigned rgb = under.lightness() < 128 ? kFocusMarkOnDarkRgb : kFocusMarkOnLightRgb;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(SkinColour(rgb), kFocusMarkWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, kFocusMarkRadius, kFocusMarkRadius);
    painter.restore();
}

void MainWindow::UpdateAround(const QRect& place) {
    // Another scale's pictures may reach a pixel past the element's layout edges.
    update(place.adjusted(-1, -1, 1, 1));
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    // Moves over the bare background pass the global position, just as the parts' handlers do.
    Run([&] { form_.BackgroundMouseMove(ToScreenPoint(event->globalPosition().toPoint())); });
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    MouseButton button;
    // Buttons that ToMouseButton does not map are ignored.
    if (ToMouseButton(event->button(), button)) {
        Run([&] { form_.BackgroundMouseDown(button); });
    }
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
    MouseButton button;
    if (ToMouseButton(event->button(), button)) {
        Run([&] { form_.BackgroundMouseUp(button); });
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    bool mayClose = false;
    Run([&] { mayClose = form_.FormCloseQuery(); });
    // The close is accepted only when the model agrees. An error escaping the query leaves
    // mayClose false, so the window stays open.
    event->setAccepted(mayClose);
}

void MainWindow::SetFieldText(EditField field, const std::string& text) {
    QLineEdit* edit = Field(field);
    edit->setText(ToQString(text));
    // The start of a text set by the program shows, as in the platform's own edit fields.
    edit->setCursorPosition(0);
}

void MainWindow::FocusField(EditField field) {
    Field(field)->setFocus(Qt::OtherFocusReason);
}

void MainWindow::SetLabelText(WindowLabel label, const std::string& text) {
    QLabel* widget = Label(label);
    // The width follows the text. The height is fixed again afterwards because adjustSize changes
    // it.
    widget->setText(ToQString(text));
    widget->adjustSize();
    widget->setFixedHeight(kLabelHeightPx);
}

void MainWindow::SetButtonPicture(ImageButton button, Picture picture) {
    PicturePart* part = Button(button);
    part->SetPixmap(PicturePixmap(picture, part->size()));
    // pictures_ remembers the choice for paintEvent, which redraws it at the screen's ratio.
    pictures_[static_cast<int>(button)] = picture;
    UpdateAround(part->geometry());
}

void MainWindow::SetButtonEnabled(ImageButton button, bool enabled) {
    PicturePart* part = Button(button);
    // A disabled button stops taking the pointer.
    part->SetTakesPointer(enabled);
    // A disabled button is left out of the tab order; the focus it had moves on.
    if (!enabled && part->hasFocus()) {
        // Moves the focus forward to the next stop the shared tab logic picks, before the focus
        // policy drops.
        ElementWidget(NextTabStop(form_, ElementOf(button), true))->setFocus(Qt::TabFocusReason);
    }
    part->setFocusPolicy(enabled ? Qt::TabFocus : Qt::NoFocus);
}

void MainWindow::SetMenuItemVisible(TrayMenuItem item, bool visible) {
    TrayAction(item)->setVisible(visible);
}

int MainWindow::ShowMessageBox(const std::string& text, const char* caption, unsigned style) {
    // The box's answer goes back to the model unchanged.
    const int answer = ShowStyledMessageBox(DialogOwner(), text, caption, style);
    TakeKeyboardBack();
    return answer;
}

void MainWindow::ShowAboutForm(AboutMode mode) {
    // The dialog's own events go back through Run, behind the same event boundary.
    AboutDialog dialog(DialogOwner(), mode,
                       [this](const std::function<void()>& event) { Run(event); });
    dialog.exec();
    TakeKeyboardBack();
}

void MainWindow::TakeKeyboardBack() {
    // Where no window manager hands the keyboard back to the owner of a closed box, the window
    // takes it itself.
    if (isVisible()) {
        activateWindow();
    }
}

void MainWindow::ShowWindow() {
    CentreOnFirstShow();
    // Focus goes to the username field before show, so that field has the focus when the window
    // appears.
    Field(EditField::Username)->setFocus(Qt::OtherFocusReason);
    show();
}

void MainWindow::HideWindow() {
    // With no notification area, StayOpenWithoutTray queues an open that comes after the hide
    // below.
    if (!trayAvailable_()) {
        StayOpenWithoutTray();
    }
    hide();
}

void MainWindow::OpenWindow() {
    CentreOnFirstShow();
    // Unlike ShowWindow's show(), showNormal also restores a minimised window.
    showNormal();
    raise();
    activateWindow();
}

ScreenPoint MainWindow::WindowPosition() {
    return ToScreenPoint(pos());
}

void MainWindow::MoveWindowTo(ScreenPoint topLeft) {
    move(topLeft.x, topLeft.y);
}

void MainWindow::SetTimerEnabled(WindowTimer timer, bool enabled) {
    QTimer& qtimer = timers_[static_cast<int>(timer)];
    if (enabled) {
        // start() without a delay restarts the timer at its stored interval.
        qtimer.start();
    } else {
        qtimer.stop();
    }
    if (timer == WindowTimer::UpdateTime) {
        PaceCountdown();
    }
}

void MainWindow::StartTimer(WindowTimer timer, std::int64_t delayMs) {
    QTimer& qtimer = timers_[static_cast<int>(timer)];
    // Clamped because QTimer takes int milliseconds: a delay of 3000000000 ms starts at
    // 2147483647.
    qtimer.start(static_cast<int>(std::min<std::int64_t>(delayMs, INT_MAX)));
}

void MainWindow::AddTrayIcon() {
    tray_.show();
}

void MainWindow::DeleteTrayIcon() {
    // Hiding keeps the icon and its menu ready for a later AddTrayIcon.
    tray_.hide();
}

bool MainWindow::TrackTrayMenu(TrayMenuItem& chosen) {
    activateWindow();
    QCoreApplication::processEvents();
    // exec blocks until the menu closes. It opens at the pointer's position.
    const QAction* action = trayMenu_.exec(QCursor::pos());
    for (const TrayMenuEntry& entry : kTrayMenuEntries) {
        if (action != nullptr && TrayAction(entry.item) == action) {
            chosen = entry.item;
            return true;
        }
    }
    // Also reached when the menu closes without a choice, since the action is then null.
    return false;
}

void MainWindow::RunCommandLine(const std::string& commandLine) {
    const std::string url = WebLinkUrl(commandLine);
    // Only command lines that WebLinkUrl turns into a URL open anything. An empty result means the
    // line is ignored.
    if (!url.empty()) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
    }
}

void MainWindow::EndProgram() {
    // Set first, so the aboutToQuit handler and Create see that the end was asked for.
    endRequested_ = true;
    hide();
    // Without a handler, the window stays hidden and nothing more happens.
    if (endHandler_) {
        endHandler_();
    }
}

int MainWindow::MeasureTextWidth(std::string_view text) {
    // Measures a single line with tabs expanded.
    return fontMetrics().size(Qt::TextSingleLine | Qt::TextExpandTabs, ToQString(text)).width();
}

int MainWindow::PointerYInWindow() {
    // The pointer's y relative to the window's top: a pointer at screen y 500 over a window at y
    // 320 gives 180.
    return QCursor::pos().y() - mapToGlobal(QPoint(0, 0)).y();
}

void MainWindow::RepaintWindow() {
    // Only schedules a repaint; nothing is painted at once.
    update();
}

void MainWindow::StatusLineChanged(int index, const std::string& text) {
    // Indexes outside 1 to kVisibleStatusLines are ignored.
    if (index >= 1 && index <= kVisibleStatusLines) {
        StatusLine(index)->SetText(ToQString(text));
    }
}

void MainWindow::SliderThumbMoved(int top) {
    // Both the old and the new place are repainted; the old one so that the thumb drawn there by
    // paintEvent goes away.
    UpdateAround(sliderThumb_->geometry());
    sliderThumb_->move(kSliderLeftPx, top);
    UpdateAround(sliderThumb_->geometry());
}

void MainWindow::FollowLastEntryChanged(bool on) {
    // Ignored until BuildStatusBox has created the action.
    if (followAction_ != nullptr) {
        followAction_->setChecked(on);
    }
}

void MainWindow::StatusMessageAdded(std::string_view text) {
    // Screen readers hear the status box's new lines.
    if (statusArea_ != nullptr) {
        // Carries the box's value as the accessibility layer describes it, converted from core
        // text to UTF-8.
        QAccessibleValueChangeEvent changed(
            statusArea_, QString::fromStdString(CoreTextToUtf8(Describe(kStatusBoxElement).value)));
        accessibilityEvents_(&changed);
    }
    // The observer receives the message's own text, not the box's value.
    if (statusObserver_) {
        statusObserver_(text);
    }
}

// The state record beside the window (the user's, whoever runs it) and the heartbeat.
void MainWindow::KeepState() {
    // The record's problem lines go to stderr with the program's prefix.
    stateKeeping_ = std::make_unique<StateKeeping>(
        RecordWriter::Window, "lumafort-dns", UserStateFolder(), [](const std::string& line) {
            std::fputs(("lumafort-dns: " + line + "\n").c_str(), stderr);
        });
    // Registered on the model, so the model's state changes reach the record.
    form_.AddStateObserver(stateKeeping_->Recorder());
}

}  // namespace lumafort
