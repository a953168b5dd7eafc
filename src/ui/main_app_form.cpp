// Creation of the main window, its window-level commands, the close request and the message hook.
#include "ui/main_app_form.h"

#include <thread>

#include "ui/command_line.h"
#include "ui/web_links.h"
#include "ui/window_layout.h"

namespace lumafort {

namespace {
// Shown when the adapter binding cannot be found.
constexpr const char* kAdapterFailureText = "Failed to initialize DNS ping application.";
constexpr const char* kAdapterFailureCaption = "FAILED";
}  // namespace

TMainAppForm::TMainAppForm(const MainAppFormServices& services)
    : view_(services.view),
      transport_(services.transport),
      clock_(services.clock),
      registry_(services.registry),
      interfaceTable_(services.interfaceTable),
      statusLog_(services.view) {
    // Each label starts with its blanks, so LabelText has text before the model first writes it.
    for (const LabelElement& element : kLabelElements) {
        labelTexts_[static_cast<int>(element.label)].assign(element.initialBlanks, ' ');
    }
}

void TMainAppForm::FormCreate(const std::vector<std::string>& parameters) {
    // Without an adapter binding the user is told in a box, then the view is asked to end the
    // program.
    if (!QueryAdapterBinding(interfaceTable_, adapterBinding_)) {
        view_.ShowMessageBox(kAdapterFailureText, kAdapterFailureCaption, kMbOk);
        view_.EndProgram();
    }
    view_.AddTrayIcon();
    // The state is published once the tray icon exists, so the icon shows a state from the start.
    PublishState();
    startHidden_ = ScanStartHidden(parameters);
    // Each yield switch gives up the rest of the time slice once.
    for (int yields = ScanYieldSwitches(parameters); yields > 0; --yields) {
        std::this_thread::yield();
    }
    // The splash comes only when the window starts shown; started hidden, only the tray icon
    // appears.
    if (!startHidden_) {
        view_.ShowWindow();
        windowShown_ = true;
        view_.SetTimerEnabled(WindowTimer::Splash, true);
        SetHideItemsVisible(true);
    }
    view_.SetTimerEnabled(WindowTimer::InitialUpdate, true);
    view_.SetTimerEnabled(WindowTimer::UpdateTime, true);
    // The edited interval starts at zero and the interval in force at one step.
    lastUpdateStamp_ = 0;
    editedUpdateInterval_ = 0;
    clientSettings_.UpdateInterval = UpdateIntervalStep;
}

void TMainAppForm::Action_Open() {
    view_.OpenWindow();
    windowShown_ = true;
    SetHideItemsVisible(true);
}

// With edits not accepted the user is asked first: No keeps the window open, Yes reloads the
// stored settings, which drops the edits, and then hides it.
void TMainAppForm::Action_Hide() {
    if (unacceptedChanges_) {
        if (!AskToDropChanges(kMbYesNo | kMbIconExclamation)) {
            return;
        }
        Action_LoadSettings();
    }
    view_.HideWindow();
    windowShown_ = false;
    SetHideItemsVisible(false);
}

// mayClose_ is set before EndProgram so that FormCloseQuery then lets the window close.
void TMainAppForm::Action_Exit() {
    if (unacceptedChanges_ && !AskToDropChanges(kMbYesNo)) {
        return;
    }
    view_.DeleteTrayIcon();
    mayClose_ = true;
    view_.EndProgram();
}

void TMainAppForm::Action_About() {
    view_.ShowAboutForm(AboutMode::About);
}

void TMainAppForm::Action_Splash() {
    view_.ShowAboutForm(AboutMode::Splash);
}

void TMainAppForm::Action_Refresh() {
    RunUpdateCycleNow();
}

void TMainAppForm::Action_GotoLumafort() {
    view_.RunCommandLine(WebLinkCommandLine(kMakerWebAddress));
}

void TMainAppForm::Action_GotoNodara() {
    view_.RunCommandLine(WebLinkCommandLine(kServiceWebAddress));
}

void TMainAppForm::RunTimer(WindowTimer timer) {
    switch (timer) {
        case WindowTimer::Splash:
            return Timer_SplashTimer();
        case WindowTimer::InitialUpdate:
            return Timer_InitialUpdateTimer();
        case WindowTimer::UpdateTime:
            return Timer_UpdateTimeTimer();
        case WindowTimer::UpdateSoon:
            return Timer_UpdateSoonTimer();
    }
}

void TMainAppForm::Timer_SplashTimer() {
    view_.SetTimerEnabled(WindowTimer::Splash, false);
    Action_Splash();
}

// The guard clears answeringSessionEnd_ on every way out, an exception included. Closing the
// window only hides it unless Exit or a session-end query has set mayClose_.
bool TMainAppForm::FormCloseQuery() {
    struct AnswerGiven {
        bool& answering;
        ~AnswerGiven() { answering = false; }
    } answerGiven{answeringSessionEnd_};
    Action_Hide();
    return mayClose_;
}

bool TMainAppForm::HandleMessage(std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    switch (message) {
        case kTrayCallbackMessage:
            // The tray's callback carries the mouse message in lParam: a double-click opens the
            // window, a right press opens the menu.
            if (lParam == kWmLButtonDblClk) {
                Action_Open();
                return true;
            }
            if (lParam == kWmRButtonDown) {
                OpenTrayMenu();
                return true;
            }
            return false;
        case kWmEndSession:
            // A zero wParam says the end of the session was cancelled: the user stays logged
            // on, so the client must keep running. Otherwise the session ends as soon as this
            // returns, so a question could only hold it up: Exit drops the edits unasked.
            if (wParam != 0) {
                sessionEnded_ = true;
                Action_Exit();
            }
            return false;
        // Allows the close and marks the query as being answered; returning false passes the
        // message on.
        case kWmQueryEndSession:
            mayClose_ = true;
            answeringSessionEnd_ = true;
            return false;
        default:
            return false;
    }
}

void TMainAppForm::ShowEventError(const std::string& text) {
    view_.ShowMessageBox(text, kApplicationTitle, kMbIconStop);
}

// Nothing runs when the menu is left without a choice.
void TMainAppForm::OpenTrayMenu() {
    TrayMenuItem chosen;
    if (view_.TrackTrayMenu(chosen)) {
        RunCommand(chosen);
    }
}

void TMainAppForm::RunCommand(TrayMenuItem item) {
    switch (item) {
        case TrayMenuItem::Open:
            return Action_Open();
        case TrayMenuItem::Refresh:
            return Action_Refresh();
        case TrayMenuItem::GotoLumafort:
            return Action_GotoLumafort();
        case TrayMenuItem::GotoNodara:
            return Action_GotoNodara();
        case TrayMenuItem::About:
            return Action_About();
        case TrayMenuItem::Hide:
            return Action_Hide();
        case TrayMenuItem::Exit:
            return Action_Exit();
        // Separators and the submenu carry no command.
        case TrayMenuItem::Line3:
        case TrayMenuItem::Weblinks:
        case TrayMenuItem::Line1:
        case TrayMenuItem::Line2:
            return;
    }
}

// The Hide item and its separator are shown only while the window is shown.
void TMainAppForm::SetHideItemsVisible(bool visible) {
    view_.SetMenuItemVisible(TrayMenuItem::Hide, visible);
    view_.SetMenuItemVisible(TrayMenuItem::Line2, visible);
}

void TMainAppForm::AddStatusMessage(std::string_view text) {
    statusLog_.AddStatusMessage(text);
}

void TMainAppForm::SetLastUpdateLabel(std::string_view text) {
    SetLabelText(WindowLabel::LastUpdateTime, std::string(text));
}

// The model keeps its own copy, which LabelText returns, and passes that same text to the view.
void TMainAppForm::SetLabelText(WindowLabel label, std::string text) {
    labelTexts_[static_cast<int>(label)] = std::move(text);
    view_.SetLabelText(label, labelTexts_[static_cast<int>(label)]);
}

}  // namespace lumafort
