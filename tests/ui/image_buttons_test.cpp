// The looks of the image buttons under the pointer and dragging the window by its background.
#include "support/main_form_fixture.h"

namespace lumafort {
namespace {

// Fixture that starts the form before each test and wraps the button events. Look reads the
// picture the view last got for a button; in these tests Picture::None is what a button shows at
// rest.
class ImageButtons : public MainFormTest {
  protected:
    void SetUp() override { Start(); }
    Picture Look(ImageButton button) { return view.pictures[button]; }
    void Move(ImageButton button) { form.ButtonMouseMove(button, {}); }
    void Press(ImageButton button, bool doubleClick = false) {
        form.ButtonMouseDown(button, MouseButton::Left, doubleClick, {});
    }
    // inside false stands for a release with the pointer off the button, which must not run the
    // button's command.
    void Release(ImageButton button, bool inside = true) {
        form.ButtonMouseUp(button, MouseButton::Left, inside, {});
    }
};

TEST_F(ImageButtons, PlainButtonGoesThroughHoverPressedAndBackToRest) {
    Move(ImageButton::Refresh);
    EXPECT_EQ(Look(ImageButton::Refresh), Picture::RefreshOver);
    Press(ImageButton::Refresh);
    EXPECT_EQ(Look(ImageButton::Refresh), Picture::RefreshOn);
    Release(ImageButton::Refresh);
    EXPECT_EQ(Look(ImageButton::Refresh), Picture::None);
    // Refresh runs its command on release, and the transport sees that as one update.
    EXPECT_EQ(transport.Updates(), 1);
}

TEST_F(ImageButtons, MovingStraightOntoAnotherButtonMovesTheHover) {
    Move(ImageButton::About);
    // Moving onto Exit with no background move in between still clears About's hover, so only one
    // button shows a hover look at a time.
    Move(ImageButton::Exit);
    EXPECT_EQ(Look(ImageButton::About), Picture::None);
    EXPECT_EQ(Look(ImageButton::Exit), Picture::ExitOver);
    form.BackgroundMouseMove({5, 5});
    EXPECT_EQ(Look(ImageButton::Exit), Picture::None);
}

TEST_F(ImageButtons, HeldButtonKeepsItsPressedLookAndReleasingOutsideRunsNothing) {
    Press(ImageButton::Refresh);
    Move(ImageButton::About);  // captured: nothing changes
    EXPECT_EQ(Look(ImageButton::Refresh), Picture::RefreshOn);
    EXPECT_EQ(Look(ImageButton::About), Picture::None);
    // The held button returns to rest even though it is released outside, and no update is sent.
    Release(ImageButton::Refresh, false);
    EXPECT_EQ(Look(ImageButton::Refresh), Picture::None);
    EXPECT_EQ(transport.Updates(), 0);
}

TEST_F(ImageButtons, DoubleClickRunsTheCommandOnce) {
    Press(ImageButton::Refresh);
    Release(ImageButton::Refresh);
    // The second press is flagged as a double click. It still shows the pressed look, but the
    // update count stays at one, so the double click does not run the command a second time.
    Press(ImageButton::Refresh, true);
    EXPECT_EQ(Look(ImageButton::Refresh), Picture::RefreshOn);
    Release(ImageButton::Refresh);
    EXPECT_EQ(transport.Updates(), 1);
}

// Only the left button drives the looks and the commands.
TEST_F(ImageButtons, OtherMouseButtonsDoNothing) {
    form.ButtonMouseDown(ImageButton::Refresh, MouseButton::Right, false, {});
    form.ButtonMouseUp(ImageButton::Refresh, MouseButton::Right, true, {});
    EXPECT_EQ(Look(ImageButton::Refresh), Picture::None);
    EXPECT_EQ(transport.Updates(), 0);
}

TEST_F(ImageButtons, AboutButtonStaysPressedWhileTheAboutWindowIsOpen) {
    Picture lookDuringAbout = Picture::None;
    // The hook runs while the About window is open and captures the button's look at that moment.
    view.onAboutForm = [&] { lookDuringAbout = Look(ImageButton::About); };
    Press(ImageButton::About);
    Release(ImageButton::About);
    EXPECT_EQ(lookDuringAbout, Picture::AboutOn);
    EXPECT_EQ(view.aboutForms, (std::vector<AboutMode>{AboutMode::About}));
    EXPECT_EQ(Look(ImageButton::About), Picture::None);
}

TEST_F(ImageButtons, AcceptIsDeadUntilAnEditThenShowsItsLooks) {
    // Before any edit, Accept is disabled and shows its disabled picture. Pointer events on it
    // change nothing and write nothing to the registry.
    EXPECT_EQ(Look(ImageButton::Accept), Picture::AcceptDisabled);
    EXPECT_FALSE(view.enabled[ImageButton::Accept]);
    Move(ImageButton::Accept);  // goes to the background beneath
    Press(ImageButton::Accept);
    Release(ImageButton::Accept);
    EXPECT_EQ(Look(ImageButton::Accept), Picture::AcceptDisabled);
    EXPECT_EQ(registry.writtenNames.size(), 0u);

    form.EditTextChanged(EditField::Username, "home.nodara.example");
    EXPECT_EQ(Look(ImageButton::Accept), Picture::None);
    EXPECT_TRUE(view.enabled[ImageButton::Accept]);
    Move(ImageButton::Accept);
    EXPECT_EQ(Look(ImageButton::Accept), Picture::AcceptOver);
    Press(ImageButton::Accept);
    EXPECT_EQ(Look(ImageButton::Accept), Picture::AcceptOn);
    // After a successful accept the button drops back to disabled, and no unaccepted changes
    // remain.
    Release(ImageButton::Accept);
    EXPECT_EQ(Look(ImageButton::Accept), Picture::AcceptDisabled);
    EXPECT_FALSE(form.UnacceptedChanges());
}

TEST_F(ImageButtons, AltPortBoxFlipsItsLookOnRelease) {
    Move(ImageButton::AltPort);
    EXPECT_EQ(Look(ImageButton::AltPort), Picture::AltPortOver);
    Press(ImageButton::AltPort);
    EXPECT_EQ(Look(ImageButton::AltPort), Picture::AltPortOn);
    Release(ImageButton::AltPort);
    // The box has two resting looks: None when unchecked and AltPortChecked when checked. Its
    // hover and pressed pictures follow the checked state, and the flip happens on release, not on
    // press.
    EXPECT_EQ(Look(ImageButton::AltPort), Picture::AltPortChecked);
    EXPECT_TRUE(form.EditedUseAltPort());
    Move(ImageButton::AltPort);
    EXPECT_EQ(Look(ImageButton::AltPort), Picture::AltPortCheckedOver);
    Press(ImageButton::AltPort);
    EXPECT_EQ(Look(ImageButton::AltPort), Picture::AltPortCheckedOn);
    Release(ImageButton::AltPort);
    EXPECT_EQ(Look(ImageButton::AltPort), Picture::None);
    // A background move leaves the unchecked resting look as it is.
    form.BackgroundMouseMove({});
    EXPECT_EQ(Look(ImageButton::AltPort), Picture::None);
}

TEST_F(ImageButtons, DraggingMovesByThePointersTravelAfterTheFirstMoveArms) {
    // Trace: the first move while held only records (20,25). The next move to (23,21) travels
    // (+3,-4), so the window goes from (100,200) to (103,196).
    form.BackgroundMouseMove({10, 10});
    form.BackgroundMouseDown(MouseButton::Left);
    form.BackgroundMouseMove({20, 25});  // only arms
    EXPECT_EQ(view.windowPosition.x, 100);
    form.BackgroundMouseMove({23, 21});
    EXPECT_EQ(view.windowPosition.x, 103);
    EXPECT_EQ(view.windowPosition.y, 196);
    form.BackgroundMouseUp(MouseButton::Left);
    form.BackgroundMouseMove({40, 40});
    EXPECT_EQ(view.windowPosition.x, 103);

    form.BackgroundMouseDown(MouseButton::Left);  // later drags move from the first move on
    // (40,40) was the last point seen, so the move to (45,42) adds (5,2), taking (103,196) to
    // (108,198).
    form.BackgroundMouseMove({45, 42});
    EXPECT_EQ(view.windowPosition.x, 108);
    EXPECT_EQ(view.windowPosition.y, 198);
}

// A right press never starts a drag, so neither move shifts the window.
TEST_F(ImageButtons, RightPressOnTheBackgroundDoesNotDrag) {
    form.BackgroundMouseDown(MouseButton::Right);
    form.BackgroundMouseMove({10, 10});
    form.BackgroundMouseMove({50, 50});
    EXPECT_EQ(view.windowPosition.x, 100);
}

}  // namespace
}  // namespace lumafort
