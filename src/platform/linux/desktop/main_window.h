// The main window of lumafort-dns: a frameless Qt window drawn from the skin and the element
// tables, with the tray icon, the timers, message boxes and the about window. It owns the window's
// model, TMainAppForm, turns every toolkit event into a call on it (behind the event boundary)
// and draws what the model says.
#pragma once

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/event_boundary.h"
#include "platform/linux/desktop/desktop_environment.h"
#include "platform/linux/desktop/tray_status.h"
#include "platform/linux/desktop/window_parts.h"
#include "platform/linux/network_watch.h"
#include "platform/linux/state_keeping.h"
#include "ui/main_app_form.h"
#include "ui/window_accessibility.h"
#include "ui/window_layout.h"

class QLabel;

namespace lumafort {

class MainWindow : public QWidget, private MainWindowView {
  public:
    explicit MainWindow(DesktopEnvironment& environment);
    ~MainWindow() override;

    // Creates the window's model with the program's parameters (without the program name):
    // the tray icon, the window shown unless started hidden, the timers. An error escapes.
    void Create(const std::vector<std::string>& parameters);

    // Runs one event behind the event boundary: an escaping error shows in the error box.
    template <typename Event>
    void Run(Event&& event) {
        RunEvent(std::forward<Event>(event),
                 [this](const std::string& text) { form_.ShowEventError(text); });
    }

    // A second start of the program asks this one to come forward.
    void BringForward();
    // The session ends (SIGTERM, SIGHUP): the window's query, then Exit.
    void EndSession();

    bool EndRequested() const { return endRequested_; }
    // What ends the program once the model asks for it (the message loop's quit); the window
    // itself only hides.
    void SetEndHandler(std::function<void()> handler) { endHandler_ = std::move(handler); }

    // For the scenario tests: the model, the widgets, and every status message as it is logged.
    TMainAppForm& Form() { return form_; }
    QLineEdit* Field(EditField field) { return fields_[static_cast<int>(field)]; }
    PicturePart* Button(ImageButton button) { return buttons_[static_cast<int>(button)]; }
    PicturePart* SliderThumb() { return sliderThumb_; }
    StatusLinePart* StatusLine(int index) { return statusLines_[index - 1]; }
    QLabel* Label(WindowLabel label) { return labels_[static_cast<int>(label)]; }
    QMenu& TrayMenu() { return trayMenu_; }
    QMenu& StatusMenu() { return statusMenu_; }
    QAction* TrayAction(TrayMenuItem item) { return trayActions_[static_cast<int>(item)]; }
    QSystemTrayIcon& TrayIcon() { return tray_; }
    TrayStatus& TrayState() { return trayStatus_; }
    // Whether the desktop has a notification area to hide into; QSystemTrayIcon's answer unless
    // a test says otherwise.
    void SetTrayAvailableCheck(std::function<bool()> check) { trayAvailable_ = std::move(check); }
    void SetStatusMessageObserver(std::function<void(std::string_view)> observer) {
        statusObserver_ = std::move(observer);
    }
    // Whether the notification area is a StatusNotifierItem host; the session bus's answer
    // unless a test says otherwise.
    void SetStatusNotifierCheck(std::function<bool()> check) { statusNotifier_ = std::move(check); }

    // Where the window's events for screen readers go: QAccessible, unless a test listens (no
    // screen reader runs there, and QAccessible passes nothing on without one).
    void SetAccessibilityEventSink(std::function<void(QAccessibleEvent*)> sink) {
        accessibilityEvents_ = std::move(sink);
    }

    // The keyboard's and screen readers' view of an element, and its default action (behind the
    // event boundary).
    AccessibleElement Describe(WindowElementId id) const;
    void DoElementAction(WindowElementId id);
    // The widget that is the element (a part, a field, a label).
    QWidget* ElementWidget(WindowElementId id) const;
    // The focus mark shows: the keyboard has been used in the window.
    bool KeyboardCues() const { return keyboardCues_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // MainWindowView
    void SetFieldText(EditField field, const std::string& text) override;
    void FocusField(EditField field) override;
    void SetLabelText(WindowLabel label, const std::string& text) override;
    void SetButtonPicture(ImageButton button, Picture picture) override;
    void SetButtonEnabled(ImageButton button, bool enabled) override;
    void SetMenuItemVisible(TrayMenuItem item, bool visible) override;
    int ShowMessageBox(const std::string& text, const char* caption, unsigned style) override;
    void ShowAboutForm(AboutMode mode) override;
    void ShowWindow() override;
    void HideWindow() override;
    void OpenWindow() override;
    ScreenPoint WindowPosition() override;
    void MoveWindowTo(ScreenPoint topLeft) override;
    void SetTimerEnabled(WindowTimer timer, bool enabled) override;
    void StartTimer(WindowTimer timer, std::int64_t delayMs) override;
    void AddTrayIcon() override;
    void DeleteTrayIcon() override;
    bool TrackTrayMenu(TrayMenuItem& chosen) override;
    void RunCommandLine(const std::string& commandLine) override;
    void EndProgram() override;
    // StatusLogHost
    int MeasureTextWidth(std::string_view text) override;
    int PointerYInWindow() override;
    void RepaintWindow() override;
    void StatusLineChanged(int index, const std::string& text) override;
    void SliderThumbMoved(int top) override;
    void FollowLastEntryChanged(bool on) override;
    void StatusMessageAdded(std::string_view text) override;

    void BuildButtons();
    void BuildFields();
    void BuildLabels();
    void BuildStatusBox();
    void BuildTray();
    void BuildTimers();
    void BuildTabOrder();
    void OnTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void DrawFocusMark(QPainter& painter);
    void UpdateAround(const QRect& place);
    void WatchNetwork(bool on);
    // The countdown ticks every second while the window shows it; while hidden, only when the
    // interval's update is due, coarsely, and at least once a minute.
    void PaceCountdown();
    void WatchFocus();
    void WatchSessionEnd();
    void StayOpenWithoutTray();
    void CentreOnFirstShow();
    QWidget* DialogOwner();
    void TakeKeyboardBack();
    void KeepState();

    TMainAppForm form_;
    QImage background_;  // the 100 % background, whose colours the focus mark reads
    std::array<PicturePart*, kImageButtonCount> buttons_{};
    std::array<Picture, kImageButtonCount> pictures_{};
    std::array<PicturePart*, 2> links_{};
    StatusLinePart* statusArea_ = nullptr;
    std::array<QLineEdit*, 3> fields_{};
    std::array<QLabel*, 2> labels_{};
    std::array<StatusLinePart*, 4> statusLines_{};
    PicturePart* sliderThumb_ = nullptr;
    QMenu statusMenu_;
    QAction* followAction_ = nullptr;
    QSystemTrayIcon tray_;
    TrayStatus trayStatus_{tray_};
    QMenu trayMenu_;
    QMenu weblinksMenu_;
    std::array<QAction*, 11> trayActions_{};
    std::array<QTimer, 4> timers_;
    std::unique_ptr<NetworkWatch> network_;
    std::unique_ptr<QSocketNotifier> networkNotifier_;
    std::unique_ptr<StateKeeping> stateKeeping_;
    std::function<void(std::string_view)> statusObserver_;
    std::function<void()> endHandler_;
    std::function<bool()> trayAvailable_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    std::function<bool()> statusNotifier_;
    std::function<void(QAccessibleEvent*)> accessibilityEvents_ = [](QAccessibleEvent* event) {
        QAccessible::updateAccessibility(event);
    };
    bool keyboardCues_ = false;
    bool centred_ = false;
    bool endRequested_ = false;
};

}  // namespace lumafort
