// The main window's model, TMainAppForm: it owns the run-time state of the client (the settings
// in force and the edited copy, the adapter address, the status log, the schedule and the pointer
// state) and implements every command, timer handler, pointer rule and message of the window.
// A view (MainWindowView) draws it and feeds it events; each event runs to completion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/adapter_address.h"
#include "adapter/interface_table.h"
#include "protocol/http_transport.h"
#include "protocol/local_clock.h"
#include "protocol/update_cycle.h"
#include "settings/client_settings.h"
#include "settings/random_source.h"
#include "settings/registry.h"
#include "settings/settings_store.h"
#include "ui/client_state.h"
#include "ui/main_window_view.h"
#include "ui/state_observer.h"
#include "ui/status_log.h"
#include "ui/status_sink.h"
#include "ui/update_trigger.h"

namespace lumafort {

// The platform services the window's model works with; all must outlive the model.
struct MainAppFormServices {
    MainWindowView& view;
    HttpTransport& transport;
    LocalClock& clock;
    Registry& registry;
    InterfaceTable& interfaceTable;
};

// The last-update label while no update has been sent since the settings were loaded.
inline constexpr const char* kNoUpdateSentText = "No update sent.";

// Window messages the model's hook handles, with the platform's numbers.
inline constexpr std::uint32_t kTrayCallbackMessage = 1125;
inline constexpr std::uint32_t kWmLButtonDblClk = 515;
inline constexpr std::uint32_t kWmRButtonDown = 516;
inline constexpr std::uint32_t kWmQueryEndSession = 17;
inline constexpr std::uint32_t kWmEndSession = 22;

class TMainAppForm : private UpdateCycleHost {
  public:
    explicit TMainAppForm(const MainAppFormServices& services);

    // Window creation, in its fixed order; `parameters` are the program's command-line
    // parameters without the program name.
    void FormCreate(const std::vector<std::string>& parameters);

    // Commands.
    void Action_Open();
    void Action_Hide();
    void Action_Exit();
    void Action_About();
    void Action_Splash();
    void Action_Refresh();
    void Action_GotoLumafort();
    void Action_GotoNodara();
    void Action_IntervalUp();
    void Action_IntervalDown();
    void Action_Changed();
    void Action_AcceptChanges();
    void Action_AltPortToggle();
    void Action_LoadSettings();
    void Action_SaveSettings();

    // What shows the client's state outside the window; it must outlive the model. Shown the
    // current state at once.
    void SetStatusSink(StatusSink& sink);

    // Another keeper of the state (the state record, the heartbeat); it must outlive the model.
    // Observers are told every change in the order they were added.
    void AddStateObserver(StateObserver& observer);

    // Where the data key of each save comes from: the system's generator unless a test gives
    // another source, which must outlive the model.
    void SetRandomSource(RandomSource& random);

    // Timers.
    void Timer_SplashTimer();
    void Timer_InitialUpdateTimer();
    void Timer_UpdateTimeTimer();
    void Timer_UpdateSoonTimer();
    // Runs the handler of a timer: what every body calls when one of the window's timers fires.
    void RunTimer(WindowTimer timer);

    // Asks for an update soon because the network changed or the machine woke up. It starts once
    // the events have settled, within the spacing of event-driven updates, and only when settings
    // are stored, the start-up update has run and the stored switch allows it.
    void RequestUpdateSoon(UpdateCause cause);
    // How long until the interval's next update is due (zero or less: due now); empty before the
    // start-up update. A body that shows no countdown sleeps this long instead of ticking. Like
    // the countdown's tick, it restarts the countdown when it finds the clock set back past the
    // last attempt.
    std::optional<std::int64_t> MillisecondsToNextUpdate();
    // The body cannot watch the network for changes (`error`: the platform's error number), so
    // updates come on the interval and on Refresh only. The status box says so once, after the
    // start-up message (at once when that has been shown).
    void NetworkWatchFailed(std::uint32_t error);

    // Edit fields: the user changed a text; the focus left a field. `representable` is false
    // when the text holds a character that the system's character set cannot hold: `text` then
    // has a stand-in for it, and Accept refuses the field rather than store the stand-in.
    void EditTextChanged(EditField field, const std::string& text, bool representable = true);
    void Edit_UsernameExit();
    void Edit_PasswordExit();

    // Image buttons and the background; positions are the pointer's screen position.
    void ButtonMouseMove(ImageButton button, ScreenPoint pointer);
    void ButtonMouseDown(ImageButton button, MouseButton mouseButton, bool doubleClick,
                         ScreenPoint pointer);
    void ButtonMouseUp(ImageButton button, MouseButton mouseButton, bool pointerInside,
                       ScreenPoint pointer);
    void BackgroundMouseDown(MouseButton mouseButton);
    void BackgroundMouseUp(MouseButton mouseButton);
    void BackgroundMouseMove(ScreenPoint pointer);
    void ResetButtonImages();

    // Runs the command of a tray menu item (separators and the submenu do nothing).
    void RunCommand(TrayMenuItem item);

    // Answers a request to close the window: hides it, and allows the close only on the way out.
    bool FormCloseQuery();
    // Runs every message to the window first; returns true when the message was handled here
    // and must not be passed on.
    bool HandleMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    // Shows an error that escaped an event in the error box.
    void ShowEventError(const std::string& text);

    StatusLog& Log() { return statusLog_; }
    const StatusLog& Log() const { return statusLog_; }
    const ClientSettings& Settings() const { return clientSettings_; }
    const std::string& FieldText(EditField field) const {
        return fieldTexts_[static_cast<int>(field)];
    }
    std::int64_t EditedUpdateInterval() const { return editedUpdateInterval_; }
    bool EditedUseAltPort() const { return editedUseAltPort_; }
    bool UnacceptedChanges() const { return unacceptedChanges_; }
    bool SettingsLoaded() const { return settingsLoaded_; }
    // Settings were loaded from the store or saved to it since the window was created, with a
    // password that can be sent.
    bool SettingsStored() const { return settingsStored_; }
    bool UpdateOnNetworkChange() const { return updateOnNetworkChange_; }
    bool CycleRunning() const { return cycleRunning_; }
    // The last load found a stored password that no adapter of this machine decrypts: no update
    // is sent until new settings are accepted.
    bool PasswordUndecryptable() const { return passwordUndecryptable_; }
    // The last load found the stored password damaged: no update is sent until new settings are
    // accepted.
    bool PasswordDamaged() const { return passwordDamaged_; }
    bool MayClose() const { return mayClose_; }
    bool StartHidden() const { return startHidden_; }
    bool WindowShown() const { return windowShown_; }
    std::int64_t LastUpdateStamp() const { return lastUpdateStamp_; }
    // What a label shows: its blanks until the model first writes it.
    const std::string& LabelText(WindowLabel label) const {
        return labelTexts_[static_cast<int>(label)];
    }
    bool ButtonEnabled(ImageButton button) const;
    Picture ButtonPicture(ImageButton button) const;
    const ClientState& State() const { return clientState_; }
    // The stored switch lets state changes be announced.
    bool Notifications() const { return notifications_; }
    // The stored "HeartbeatUrl"; empty when none is stored.
    const std::string& HeartbeatUrl() const { return heartbeatUrl_; }
    // The stored family, source and interface preference that each update follows.
    const RoutePreference& Route() const { return route_; }
    // The outcome of the last update cycle; empty before the first one.
    const std::optional<UpdateOutcome>& LastOutcome() const { return lastOutcome_; }

  private:
    void AddStatusMessage(std::string_view text) override;
    void SetLastUpdateLabel(std::string_view text) override;
    void SetLabelText(WindowLabel label, std::string text);

    void RunUpdateCycleNow(bool triggered = false);
    void PublishState(StatusNotice notice = StatusNotice::None,
                      StateChange change = StateChange::Other);
    void ArmUpdateSoonTimer();
    void ShowNetworkWatchFailure();
    std::int64_t CurrentStamp();
    std::int64_t TimeToNextUpdate();
    bool AskToDropChanges(unsigned style);
    bool RefuseUnrepresentableField();
    std::string& Text(EditField field) { return fieldTexts_[static_cast<int>(field)]; }
    void SetFieldText(EditField field, const std::string& text);
    void ShowUpdateInterval(std::int64_t interval);
    void DisableAcceptButton();
    void ShowAltPortResting();
    void SetHideItemsVisible(bool visible);
    void OpenTrayMenu();

    void SetButtonPicture(ImageButton button, Picture picture);
    Picture RestingPicture(ImageButton button) const;
    Picture HoverPicture(ImageButton button) const;
    Picture PressedPicture(ImageButton button) const;
    void RunButtonCommand(ImageButton button);

    void TakeStored(const StoredSettings& stored);
    void TakeDefaults();
    bool PasswordUsable() const;
    // Sends nothing this time and restarts the countdown; logs `reason` unless `told`.
    void SkipUpdate(const char* reason, bool told);
    void SkipUpdateWithoutPassword();

    MainWindowView& view_;
    HttpTransport& transport_;
    LocalClock& clock_;
    Registry& registry_;
    InterfaceTable& interfaceTable_;

    StatusLog statusLog_;
    ClientSettings clientSettings_;
    std::string fieldTexts_[3];
    std::string labelTexts_[2];
    bool unrepresentable_[3] = {};
    std::int64_t editedUpdateInterval_ = 0;
    bool editedUseAltPort_ = false;
    bool unacceptedChanges_ = false;
    bool settingsLoaded_ = false;
    bool mayClose_ = false;
    // A session-end query is being answered: a question asked now holds the session's end.
    bool answeringSessionEnd_ = false;
    // The session ends whatever anyone answers: no question is asked any more.
    bool sessionEnded_ = false;
    bool questionOpen_ = false;
    bool startHidden_ = false;
    bool windowShown_ = false;
    bool startupUpdateDone_ = false;
    // An update cycle is running. Its tray changes are sends to another process, during which the
    // window takes sent messages (a clock change, a network report, a tray click): none of them
    // may start a second cycle inside the first.
    bool cycleRunning_ = false;
    bool settingsStored_ = false;
    bool updateOnNetworkChange_ = true;
    UpdateTrigger updateTrigger_;
    std::string networkWatchFailure_;
    std::int64_t lastUpdateStamp_ = 0;
    AdapterBinding adapterBinding_;
    bool passwordUndecryptable_ = false;
    bool passwordDamaged_ = false;
    // The load has just said why no update is sent; the first skipped update need not repeat it.
    bool unusablePasswordTold_ = false;
    RandomSource* random_ = &SystemRandomSource();
    std::optional<UpdateOutcome> lastOutcome_;
    ClientState clientState_;
    NullStatusSink nullSink_;
    StatusSink* statusSink_ = &nullSink_;
    bool notifications_ = true;
    std::vector<StateObserver*> stateObservers_;
    std::string heartbeatUrl_;
    RoutePreference route_;

    bool acceptEnabled_ = true;
    Picture pictures_[kImageButtonCount] = {};
    bool buttonHeld_ = false;
    bool suppressClick_ = false;
    bool dragging_ = false;
    bool dragArmed_ = false;
    int lastCursorX_ = 0;
    int lastCursorY_ = 0;
};

}  // namespace lumafort
