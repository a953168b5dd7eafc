// Creation of the main window, the tray, the window commands, the close request and the hook.
#include "support/main_form_fixture.h"

namespace lumafort {
namespace {

using WindowLifecycle = MainFormTest;

TEST_F(WindowLifecycle, ShownStartShowsTheWindowTheSplashAndTheHideItem) {
    // An empty argument list starts shown: the window, the tray icon, all three timers and the
    // Hide menu items. The interval starts at one step while the edited interval is still zero.
    Create({});
    EXPECT_TRUE(view.shown);
    EXPECT_TRUE(view.trayIcon);
    EXPECT_TRUE(view.timers[WindowTimer::Splash]);
    EXPECT_TRUE(view.timers[WindowTimer::InitialUpdate]);
    EXPECT_TRUE(view.timers[WindowTimer::UpdateTime]);
    EXPECT_TRUE(view.menuVisible[TrayMenuItem::Hide]);
    EXPECT_TRUE(view.menuVisible[TrayMenuItem::Line2]);
    EXPECT_EQ(form.Settings().UpdateInterval, UpdateIntervalStep);
    EXPECT_EQ(form.EditedUpdateInterval(), 0);

    // The splash timer fires once: it stops itself and opens the about form in splash mode.
    form.Timer_SplashTimer();
    EXPECT_FALSE(view.timers[WindowTimer::Splash]);
    EXPECT_EQ(view.aboutForms, (std::vector<AboutMode>{AboutMode::Splash}));
}

TEST_F(WindowLifecycle, HiddenStartShowsOnlyTheIcon) {
    // With "/h" among the arguments the start is hidden: only the icon appears, with no splash and
    // no Hide item, until Open shows the window and the item.
    Create({"x", "/h"});
    EXPECT_FALSE(view.shown);
    EXPECT_TRUE(view.trayIcon);
    EXPECT_FALSE(view.timers[WindowTimer::Splash]);
    EXPECT_FALSE(view.menuVisible[TrayMenuItem::Hide]);
    form.Action_Open();
    EXPECT_TRUE(view.shown);
    EXPECT_TRUE(view.menuVisible[TrayMenuItem::Hide]);
}

TEST_F(WindowLifecycle, NoAdapterEndsTheProgramWithTheFailureBox) {
    // With these rows in the fake table, creation fails: a single failure box appears, the program
    // ends and no status message is logged.
    table.rows = {{24, {2, 0, 0, 0, 0, 1}}, {53, {0, 0, 0, 0, 0, 0}}, {6, {1, 2, 3}}};
    Create();
    EXPECT_EQ(
        view.messageBoxes,
        (std::vector<std::string>{"Failed to initialize DNS ping application. | FAILED | 0"}));
    EXPECT_TRUE(view.ended);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(WindowLifecycle, TrayCallbacks) {
    Create();
    EXPECT_FALSE(form.HandleMessage(kTrayCallbackMessage, 0, 514));  // single click: nothing
    EXPECT_FALSE(view.shown);
    // A double click is handled, so HandleMessage returns true and the window opens.
    EXPECT_TRUE(form.HandleMessage(kTrayCallbackMessage, 0, kWmLButtonDblClk));
    EXPECT_TRUE(view.shown);

    // The fake tray menu returns the scripted choice, and a right button press shows the menu and
    // then runs that choice.
    view.trayChoiceMade = true;
    view.trayChoice = TrayMenuItem::Refresh;
    EXPECT_TRUE(form.HandleMessage(kTrayCallbackMessage, 0, kWmRButtonDown));
    EXPECT_EQ(view.calls.back(), "tray menu");
    // Refresh ran; before the start-up load no host name is in force, so nothing went out.
    EXPECT_EQ(view.labels[WindowLabel::LastUpdateTime], kNoUpdateSentText);
    EXPECT_TRUE(transport.objects.empty());

    // The menu's site items issue the same start commands as the window's web links.
    view.trayChoice = TrayMenuItem::GotoNodara;
    form.HandleMessage(kTrayCallbackMessage, 0, kWmRButtonDown);
    view.trayChoice = TrayMenuItem::GotoLumafort;
    form.HandleMessage(kTrayCallbackMessage, 0, kWmRButtonDown);
    EXPECT_EQ(view.commandLines,
              (std::vector<std::string>{"start www.nodara.example", "start www.lumafort.example"}));
}

// Each test begins with stored settings loaded, the window open and the username edited but not
// accepted, so Hide and Exit must ask before acting.
class HideAndExit : public MainFormTest {
  protected:
    void SetUp() override {
        StoreSettings("home.nodara.example", "secret");
        form.Action_Open();
        form.EditTextChanged(EditField::Username, "other.nodara.example");
    }
    // The question as the fake view records it, text and caption; each test appends the number
    // that follows the caption for its call.
    static constexpr const char* kQuestion =
        "You have not accepted the changes.\nContinue? | Changes not accepted | ";
};

TEST_F(HideAndExit, HideAnsweredNoKeepsWindowAndEdits) {
    view.messageBoxAnswers = {kIdNo};
    form.Action_Hide();
    EXPECT_EQ(view.messageBoxes.back(), std::string(kQuestion) + "52");
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(form.FieldText(EditField::Username), "other.nodara.example");
    EXPECT_TRUE(form.UnacceptedChanges());
}

// Yes discards the edits by reloading the stored settings, then hides the window and its menu
// item.
TEST_F(HideAndExit, HideAnsweredYesReloadsTheStoredSettingsAndHides) {
    view.messageBoxAnswers = {kIdYes};
    form.Action_Hide();
    EXPECT_FALSE(view.shown);
    EXPECT_FALSE(view.menuVisible[TrayMenuItem::Hide]);
    EXPECT_EQ(form.FieldText(EditField::Username), "home.nodara.example");
    EXPECT_FALSE(form.UnacceptedChanges());
}

TEST_F(HideAndExit, ExitAnsweredNoKeepsRunning) {
    view.messageBoxAnswers = {kIdNo};
    form.Action_Exit();
    EXPECT_EQ(view.messageBoxes.back(), std::string(kQuestion) + "4");
    EXPECT_FALSE(view.ended);
    EXPECT_TRUE(view.trayIcon);
}

// Yes ends the program and removes the icon without writing any registry value, so the edits are
// lost; afterwards MayClose allows the window to close.
TEST_F(HideAndExit, ExitAnsweredYesEndsWithoutSaving) {
    view.messageBoxAnswers = {kIdYes};
    const std::size_t writes = registry.writtenNames.size();
    form.Action_Exit();
    EXPECT_TRUE(view.ended);
    EXPECT_FALSE(view.trayIcon);
    EXPECT_TRUE(form.MayClose());
    EXPECT_EQ(registry.writtenNames.size(), writes);
}

// Without unaccepted changes Hide and Exit act at once and no box appears.
TEST_F(WindowLifecycle, HideAndExitWithoutEditsAskNothing) {
    Start();
    form.Action_Open();
    form.Action_Hide();
    EXPECT_FALSE(view.shown);
    form.Action_Exit();
    EXPECT_TRUE(view.ended);
    EXPECT_TRUE(view.messageBoxes.empty());
}

// Outside a session end a close request is refused and only hides the window. After the
// end-session query it is allowed; both session messages return false, which the test expects from
// HandleMessage, and a confirmed end removes the icon and ends the program.
TEST_F(WindowLifecycle, CloseRequestOnlyHidesUntilTheSessionEnds) {
    Start();
    form.Action_Open();
    EXPECT_FALSE(form.FormCloseQuery());
    EXPECT_FALSE(view.shown);
    EXPECT_FALSE(view.ended);

    form.Action_Open();
    EXPECT_FALSE(form.HandleMessage(kWmQueryEndSession, 0, 0));
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_FALSE(view.shown);
    EXPECT_FALSE(form.HandleMessage(kWmEndSession, 1, 0));
    EXPECT_FALSE(view.trayIcon);
    EXPECT_TRUE(view.ended);
}

// The session's end with edits pending, as Windows delivers it: the query (whose close request
// asks the question, and whose answer allows the end whatever the user says), then the end.
TEST_F(HideAndExit, SessionEndAsksOnceAndNamesTheReasonWhileAsking) {
    // Counted before both passes, so the last check shows that neither answer saved the edits.
    const std::size_t writes = registry.writtenNames.size();
    // Each pass asks once. Yes or No, the close query is allowed, and the icon stays until the end
    // itself arrives; only the No pass sends that end.
    for (const int answer : {kIdYes, kIdNo}) {
        SCOPED_TRACE(answer);
        view.messageBoxes.clear();
        view.blockReasons.clear();
        form.Action_Open();
        form.EditTextChanged(EditField::Username, "other.nodara.example");
        view.messageBoxAnswers = {answer};
        std::vector<std::string> reasonsWhileAsking;
        // Runs while the box is up, capturing the block reasons set at that moment; the reason is
        // cleared again after the answer, which is the trailing empty entry.
        view.onMessageBox = [&] { reasonsWhileAsking = view.blockReasons; };
        EXPECT_FALSE(form.HandleMessage(kWmQueryEndSession, 0, 0));
        EXPECT_TRUE(form.FormCloseQuery());
        EXPECT_EQ(reasonsWhileAsking, (std::vector<std::string>{"Unaccepted settings changes"}));
        EXPECT_EQ(view.blockReasons, (std::vector<std::string>{"Unaccepted settings changes", ""}));
        EXPECT_TRUE(view.trayIcon);
        if (answer == kIdNo) {
            form.HandleMessage(kWmEndSession, 1, 0);
        }
    }
    EXPECT_EQ(view.messageBoxes.size(), 1u);
    EXPECT_TRUE(view.ended);
    EXPECT_FALSE(view.trayIcon);
    EXPECT_EQ(registry.writtenNames.size(), writes);
}

// Hide, the close request and Exit each ask their own question, three boxes in all, and none of
// them sets a block reason.
TEST_F(HideAndExit, QuestionsOutsideASessionEndNameNoReason) {
    view.messageBoxAnswers = {kIdNo, kIdNo};
    form.Action_Hide();
    EXPECT_FALSE(form.FormCloseQuery());
    form.Action_Exit();
    EXPECT_EQ(view.messageBoxes.size(), 3u);
    EXPECT_TRUE(view.blockReasons.empty());
}

// Windows may deliver the session's end while a question's own message loop runs.
TEST_F(HideAndExit, ASessionEndDuringAQuestionEndsWithoutASecondQuestion) {
    // The session messages arrive while Exit's question is open. The close query is allowed
    // without a second box, and the end then finishes the program even though the question is
    // answered No.
    view.messageBoxAnswers = {kIdNo};
    view.onMessageBox = [this] {
        form.HandleMessage(kWmQueryEndSession, 0, 0);
        EXPECT_TRUE(form.FormCloseQuery());
        form.HandleMessage(kWmEndSession, 1, 0);
    };
    form.Action_Exit();
    EXPECT_EQ(view.messageBoxes.size(), 1u);
    EXPECT_TRUE(view.blockReasons.empty());
    EXPECT_TRUE(view.ended);
    EXPECT_FALSE(view.trayIcon);
}

// An end-session message with a zero flag means the end was cancelled, so the program keeps
// running with its icon.
TEST_F(WindowLifecycle, ACancelledSessionEndKeepsTheClientRunning) {
    Start();
    form.HandleMessage(kWmQueryEndSession, 0, 0);
    form.HandleMessage(kWmEndSession, 0, 0);
    EXPECT_FALSE(view.ended);
    EXPECT_TRUE(view.trayIcon);
}

// Event errors are shown in a box whose caption is the program's name.
TEST_F(WindowLifecycle, EventErrorsGoToTheErrorBox) {
    Create();
    form.ShowEventError("Invalid data type for 'Key'");
    EXPECT_EQ(view.messageBoxes.back(),
              "Invalid data type for 'Key' | Lumafort Dynamic DNS Service | 16");
}

}  // namespace
}  // namespace lumafort
