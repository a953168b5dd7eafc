// The skinned image buttons: which picture each shows at rest, under the pointer and pressed,
// and dragging the borderless window by its background.
#include "ui/main_app_form.h"

namespace lumafort {

namespace {

// The pictures of a button that has no checked or disabled state to show.
struct ButtonLooks {
    Picture hover;
    Picture pressed;
};

// Each button pairs its hover picture with its pressed picture; a value outside the enumeration
// gets None for both.
ButtonLooks PlainLooks(ImageButton button) {
    switch (button) {
        case ImageButton::Refresh:
            return {Picture::RefreshOver, Picture::RefreshOn};
        case ImageButton::Accept:
            return {Picture::AcceptOver, Picture::AcceptOn};
        case ImageButton::About:
            return {Picture::AboutOver, Picture::AboutOn};
        case ImageButton::Exit:
            return {Picture::ExitOver, Picture::ExitOn};
        case ImageButton::Hide:
            return {Picture::HideOver, Picture::HideOn};
        case ImageButton::ScrollUp:
            return {Picture::ScrollUpOver, Picture::ScrollUpOn};
        case ImageButton::ScrollDown:
            return {Picture::ScrollDownOver, Picture::ScrollDownOn};
        case ImageButton::IntervalUp:
            return {Picture::IntervalUpOver, Picture::IntervalUpOn};
        case ImageButton::IntervalDown:
            return {Picture::IntervalDownOver, Picture::IntervalDownOn};
        case ImageButton::AltPort:
            return {Picture::AltPortOver, Picture::AltPortOn};
    }
    return {Picture::None, Picture::None};
}

}  // namespace

// Accept rests on its disabled picture while there is nothing to accept, and AltPort rests on its
// checked picture while the edited switch is on; every other case is None.
Picture TMainAppForm::RestingPicture(ImageButton button) const {
    switch (button) {
        case ImageButton::Accept:
            return unacceptedChanges_ ? Picture::None : Picture::AcceptDisabled;
        case ImageButton::AltPort:
            return editedUseAltPort_ ? Picture::AltPortChecked : Picture::None;
        default:
            return Picture::None;
    }
}

// Accept with nothing to accept keeps its disabled picture under the pointer, and a checked
// AltPort has a hover picture of its own.
Picture TMainAppForm::HoverPicture(ImageButton button) const {
    if (button == ImageButton::Accept && !unacceptedChanges_) {
        return Picture::AcceptDisabled;
    }
    if (button == ImageButton::AltPort && editedUseAltPort_) {
        return Picture::AltPortCheckedOver;
    }
    return PlainLooks(button).hover;
}

Picture TMainAppForm::PressedPicture(ImageButton button) const {
    if (button == ImageButton::AltPort && editedUseAltPort_) {
        return Picture::AltPortCheckedOn;
    }
    return PlainLooks(button).pressed;
}

// pictures_ is kept in step with the view, so ButtonPicture answers without asking it; the
// enumeration value is the index and must be below kImageButtonCount.
void TMainAppForm::SetButtonPicture(ImageButton button, Picture picture) {
    pictures_[static_cast<int>(button)] = picture;
    view_.SetButtonPicture(button, picture);
}

Picture TMainAppForm::ButtonPicture(ImageButton button) const {
    return pictures_[static_cast<int>(button)];
}

// Accept is the only button that can be disabled.
bool TMainAppForm::ButtonEnabled(ImageButton button) const {
    return button != ImageButton::Accept || acceptEnabled_;
}

// Every button goes back to rest, so at most one shows its hover picture.
void TMainAppForm::ResetButtonImages() {
    for (int i = 0; i < kImageButtonCount; ++i) {
        const auto button = static_cast<ImageButton>(i);
        SetButtonPicture(button, RestingPicture(button));
    }
}

// A disabled button acts as background, so the window can be dragged by it. While a button is held
// the pictures stay as they are, so the pressed look holds even when the pointer leaves.
void TMainAppForm::ButtonMouseMove(ImageButton button, ScreenPoint pointer) {
    if (!ButtonEnabled(button)) {
        return BackgroundMouseMove(pointer);
    }
    if (buttonHeld_) {
        return;
    }
    ResetButtonImages();
    SetButtonPicture(button, HoverPicture(button));
}

// Only the left button presses. Accept with nothing to accept gets no pressed picture and no held
// state.
void TMainAppForm::ButtonMouseDown(ImageButton button, MouseButton mouseButton, bool doubleClick,
                                   ScreenPoint) {
    if (!ButtonEnabled(button)) {
        return BackgroundMouseDown(mouseButton);
    }
    if (mouseButton != MouseButton::Left) {
        return;
    }
    if (button == ImageButton::Accept && !unacceptedChanges_) {
        return;
    }
    SetButtonPicture(button, PressedPicture(button));
    buttonHeld_ = true;
    // The release of a double-click's second press is no click of its own.
    suppressClick_ = doubleClick;
}

// A button already held finishes its release even when it has since been disabled.
void TMainAppForm::ButtonMouseUp(ImageButton button, MouseButton mouseButton, bool pointerInside,
                                 ScreenPoint) {
    if (!ButtonEnabled(button) && !buttonHeld_) {
        return BackgroundMouseUp(mouseButton);
    }
    if (mouseButton != MouseButton::Left || !buttonHeld_) {
        return;
    }
    // The click counts only when the button is released over it. The command runs before the
    // resting picture is chosen, so that picture reflects what the command changed, for example
    // AltPort's switch.
    if (pointerInside && !suppressClick_) {
        RunButtonCommand(button);
    }
    suppressClick_ = false;
    SetButtonPicture(button, RestingPicture(button));
    buttonHeld_ = false;
}

// The scroll buttons act on the status log and not on the window.
void TMainAppForm::RunButtonCommand(ImageButton button) {
    switch (button) {
        case ImageButton::Refresh:
            return Action_Refresh();
        case ImageButton::Accept:
            return Action_AcceptChanges();
        case ImageButton::About:
            return Action_About();
        case ImageButton::Exit:
            return Action_Exit();
        case ImageButton::Hide:
            return Action_Hide();
        case ImageButton::ScrollUp:
            return statusLog_.Action_StatusUp();
        case ImageButton::ScrollDown:
            return statusLog_.Action_StatusDown();
        case ImageButton::IntervalUp:
            return Action_IntervalUp();
        case ImageButton::IntervalDown:
            return Action_IntervalDown();
        case ImageButton::AltPort:
            return Action_AltPortToggle();
    }
}

// A left press on the background starts a drag; a press of any button repaints the window.
void TMainAppForm::BackgroundMouseDown(MouseButton mouseButton) {
    if (mouseButton == MouseButton::Left) {
        dragging_ = true;
    }
    view_.RepaintWindow();
}

void TMainAppForm::BackgroundMouseUp(MouseButton mouseButton) {
    if (mouseButton == MouseButton::Left) {
        dragging_ = false;
    }
    view_.RepaintWindow();
}

// The window moves by how far the pointer moved since the last move. Example: last 100,50, pointer
// now 110,48, window at 300,200 gives 310,198. While dragArmed_ is still false the move only arms
// the drag and records the position.
void TMainAppForm::BackgroundMouseMove(ScreenPoint pointer) {
    if (dragging_) {
        if (!dragArmed_) {
            dragArmed_ = true;
        } else {
            const ScreenPoint window = view_.WindowPosition();
            view_.MoveWindowTo(
                {pointer.x - lastCursorX_ + window.x, pointer.y - lastCursorY_ + window.y});
        }
    } else {
        // With no drag, the pointer over the background clears any hover picture.
        ResetButtonImages();
    }
    // Recorded on every move, so a drag measures from a recent position.
    lastCursorX_ = pointer.x;
    lastCursorY_ = pointer.y;
}

}  // namespace lumafort
