// Editing the settings in the window: noticing edits, validating the two text fields, accepting
// the edits into the settings in force, and the question asked before edits are dropped.
#include <cstdio>

#include "ui/main_app_form.h"

namespace lumafort {

namespace {

constexpr const char* kEmptyFieldText =
    "Username and password fields must have a length greater than zero.";
constexpr const char* kEmptyFieldCaption = "Field cannot be empty";
constexpr const char* kNotAcceptedText = "You have not accepted the changes.\nContinue?";
constexpr const char* kNotAcceptedCaption = "Changes not accepted";
constexpr int kMinutesPerStep = 15;

void ShowEmptyFieldMessage(MainWindowView& view) {
    view.ShowMessageBox(kEmptyFieldText, kEmptyFieldCaption, kMbOk | kMbIconStop);
}

}  // namespace

void TMainAppForm::SetFieldText(EditField field, const std::string& text) {
    std::string& current = Text(field);
    if (current == text) {
        return;
    }
    current = text;
    view_.SetFieldText(field, text);
    Action_Changed();
}

void TMainAppForm::EditTextChanged(EditField field, const std::string& text) {
    if (field == EditField::UpdateInterval) {
        return;  // read-only: only the program writes it
    }
    std::string& current = Text(field);
    current = text;
    Action_Changed();
}

void TMainAppForm::ShowUpdateInterval(std::int64_t interval) {
    char text[48];
    std::snprintf(text, sizeof text, "every %d minutes",
                  static_cast<int>(interval / UpdateIntervalStep * kMinutesPerStep));
    SetFieldText(EditField::UpdateInterval, text);
}

void TMainAppForm::Action_Changed() {
    acceptEnabled_ = true;
    SetButtonPicture(ImageButton::Accept, Picture::None);
    view_.SetButtonEnabled(ImageButton::Accept, true);
    unacceptedChanges_ = true;
}

void TMainAppForm::DisableAcceptButton() {
    acceptEnabled_ = false;
    SetButtonPicture(ImageButton::Accept, Picture::AcceptDisabled);
    view_.SetButtonEnabled(ImageButton::Accept, false);
}

void TMainAppForm::Action_AcceptChanges() {
    if (Text(EditField::Username).empty() || Text(EditField::Password).empty()) {
        ShowEmptyFieldMessage(view_);
        view_.FocusField(Text(EditField::Username).empty() ? EditField::Username
                                                           : EditField::Password);
        return;
    }
    DisableAcceptButton();
    unacceptedChanges_ = false;
    clientSettings_.UpdateInterval = editedUpdateInterval_;
    clientSettings_.UseAltPort = editedUseAltPort_;
    Action_SaveSettings();
}

void TMainAppForm::Action_AltPortToggle() {
    editedUseAltPort_ = !editedUseAltPort_;
    Action_Changed();
}

void TMainAppForm::Edit_UsernameExit() {
    if (Text(EditField::Username).empty()) {
        ShowEmptyFieldMessage(view_);
        view_.FocusField(EditField::Username);
    }
}

void TMainAppForm::Edit_PasswordExit() {
    if (Text(EditField::Password).empty()) {
        ShowEmptyFieldMessage(view_);
        view_.FocusField(EditField::Username);
    }
}

bool TMainAppForm::AskToDropChanges(unsigned style) {
    return view_.ShowMessageBox(kNotAcceptedText, kNotAcceptedCaption, style) == kIdYes;
}

void TMainAppForm::ShowAltPortResting() {
    SetButtonPicture(ImageButton::AltPort,
                     editedUseAltPort_ ? Picture::AltPortChecked : Picture::None);
}

}  // namespace lumafort
