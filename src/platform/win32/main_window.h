// The main window, MainAppForm: a borderless skinned window drawn from the element tables. It
// is the view of TMainAppForm: it draws what the model says and turns window messages, pointer
// input, edit notifications, timers and the tray icon's callback into calls on the model.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>

#include "platform/win32/address_change_watch.h"
#include "platform/win32/skin.h"
#include "platform/win32/transparent_label.h"
#include "platform/win32/tray_icon.h"
#include "platform/win32/tray_status.h"
#include "platform/win32/win32_window.h"
#include "platform/win32/window_accessible.h"
#include "platform/win32/window_font.h"
#include "ui/main_app_form.h"
#include "ui/main_window_view.h"
#include "ui/window_accessibility.h"

namespace lumafort {

RECT ToRect(const ElementRect& rect);

// Posted by the address-change watch from the system's thread; handled on the window's own.
inline constexpr UINT kAddressChangedMessage = WM_APP + 2;

// Tooltips of the elements: the buttons, the links, the status area and the slider come first.
inline constexpr UINT_PTR kFirstLabelToolId =
    1 + kImageButtonCount + kMainWebLinkElements.size() + 2;
UINT_PTR LabelToolId(WindowLabel label);

// Posted by the screen readers' object: run an element's default action (wParam: its kind,
// lParam: its index) once their call has returned.
inline constexpr UINT kDefaultActionMessage = WM_APP + 4;
// Posted when the status lines changed: tell screen readers of a new message.
inline constexpr UINT kAnnounceStatusMessage = WM_APP + 5;

class MainWindow : public Win32Window,
                   public MainWindowView,
                   public BackdropPainter,
                   public AccessibleHost {
  public:
    static void RegisterClass(HINSTANCE instance, HICON icon);

    // Builds the hidden window with its fields, labels and tooltips, owned by `owner`. `ender`
    // is the window whose closing ends the program. The skin must outlive the window.
    MainWindow(HINSTANCE instance, HWND owner, HWND ender, const Skin& skin);
    ~MainWindow() override;

    // The model this window shows; it must outlive the window's messages.
    void Attach(TMainAppForm& form) { form_ = &form; }
    // What adds the tray icon again, in its current look, when the shell restarts; it must
    // outlive the window's messages.
    void AttachTrayStatus(TrayStatus& status) { trayStatus_ = &status; }
    // Starts watching the network for changes, each of which asks the model for an update soon;
    // a failure is the model's to report. The watch ends with Exit or with the window.
    void WatchAddressChanges();

    // MainWindowView
    int MeasureTextWidth(std::string_view text) override;
    int PointerYInWindow() override;
    void RepaintWindow() override;
    void StatusLineChanged(int index, const std::string& text) override;
    void SliderThumbMoved(int top) override;
    void FollowLastEntryChanged(bool on) override;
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
    void SetSessionEndBlockReason(const std::string& reason) override;
    void AddTrayIcon() override;
    void DeleteTrayIcon() override;
    bool TrackTrayMenu(TrayMenuItem& chosen) override;
    void RunCommandLine(const std::string& commandLine) override;
    void EndProgram() override;

    // AccessibleHost
    HWND AccessibleWindow() override;
    std::vector<AccessibleElement> CurrentElements() override;
    std::optional<WindowElementId> CurrentFocus() override;
    RECT ScreenBounds(const ElementRect& rect) override;
    std::optional<WindowElementId> ElementAtScreen(POINT point) override;
    bool PostDefaultAction(WindowElementId element) override;
    void TakeFocus(WindowElementId element) override;

    // The object a screen reader asks an edit field for (WM_GETOBJECT); 0 for the system's own.
    LRESULT FieldObject(HWND field, WPARAM wParam);

  protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    // What lies under a point of the window, top-most first.
    enum class HitKind { Background, StatusArea, Button, Thumb, Track, Link, Label };
    struct Hit {
        HitKind kind = HitKind::Background;
        int index = 0;  // the button or link
    };

    void CreateFields(HINSTANCE instance);
    void CreateLabels(HINSTANCE instance);
    void CreateTooltips(HINSTANCE instance);
    void AddTooltip(const ElementRect& rect, const char* hint, UINT_PTR id);

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnColourField(HDC dc);
    void OnFieldExit(EditField field);
    void OnFieldChange(EditField field, HWND edit);
    void OnTaskbarCreated();
    LRESULT OnQueryEndSession();
    void OnTimer(WPARAM timerId);
    // Sets the countdown's next tick: every second while the window shows, when the update is due
    // (at least once a minute) while it is hidden.
    void PaceCountdown();
    // Network changes, wake-ups and clock changes; empty for any other message.
    std::optional<LRESULT> OnSystemEvent(UINT message, WPARAM wParam);

    Hit HitAt(POINT client) const;
    void OnPointerMove(POINT client);
    void OnPointerDown(POINT client, MouseButton button, bool doubleClick);
    void OnPointerUp(POINT client, MouseButton button);
    bool OnSetCursor();
    // Opens the status box's menu with its top-left corner at `at`, in screen pixels.
    void OpenStatusMenu(POINT at);

    // The keyboard (main_window_keyboard.cpp). A key for the window or one of its fields, before
    // the dialog manager sees it; true when it was handled.
    bool OnWindowKey(const MSG& key);
    bool OnArrowKey(const std::optional<WindowElementId>& focused, bool up);
    // The element with the keyboard focus: a field, or the drawn element the window holds it for.
    std::optional<WindowElementId> FocusedElement() const;
    void MoveFocus(WindowElementId from, bool forward);
    void FocusElement(WindowElementId element);
    void ShowFocusCues();
    bool FocusMarkShown() const;
    ElementRect ElementBounds(WindowElementId element) const;
    void InvalidateFocusMark();
    void PaintFocusMark(HDC dc, POINT offset);
    void OnKeyboardContextMenu();
    // Screen readers (main_window_accessible.cpp). Tells them where the focus went.
    void FocusAnnounced();
    void NameFields();
    void ForgetAccessibleObjects();
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
    LRESULT ObjectAnswer(std::size_t slot, std::optional<WindowElementId> only, WPARAM wParam);
    void StatusChangedForReaders();
    void AnnounceStatus();
    void RunPostedDefaultAction(WPARAM kind, LPARAM index);
    void ReleasePointer();

    void PaintBackdrop(HDC dc, POINT origin) override;
    void Paint();
    void InvalidateElement(const ElementRect& rect);

    HINSTANCE instance_;
    HWND ender_;
    const Skin& skin_;
    WindowFont font_;
    TMainAppForm* form_ = nullptr;

    std::array<HWND, 3> fields_{};
    bool settingFieldText_ = false;
    HWND lastFocusedField_ = nullptr;
    // The drawn element that has the focus while the window itself holds it.
    std::optional<WindowElementId> drawnFocus_;
    std::array<std::unique_ptr<TransparentLabel>, 4> statusLines_;
    std::array<std::unique_ptr<TransparentLabel>, 2> labels_;
    HWND tooltips_ = nullptr;

    std::array<Picture, kImageButtonCount> pictures_{};
    std::array<bool, kImageButtonCount> buttonEnabled_{};
    int sliderTop_ = kSliderTrackTopPx;
    bool followLastEntry_ = true;

    // The element that holds the pointer from a left press to its release.
    std::optional<Hit> captured_;

    bool countdownOn_ = false;
    std::int64_t countdownTickMs_ = 0;

    TrayIcon trayIcon_;
    TrayStatus* trayStatus_ = nullptr;
    bool trayIconAdded_ = false;
    UINT taskbarCreatedMessage_ = 0;
    TrayMenu trayMenu_;
    bool centred_ = false;

    AddressChangeWatch addressWatch_;

    // The window's object, then each field's; each held until the window goes.
    std::array<WindowAccessible*, 4> accessibleObjects_{};
    bool comReady_ = false;
    bool statusAnnouncePending_ = false;
    std::size_t announcedLineCount_ = 0;
    std::string announcedMessage_;
};

}  // namespace lumafort
