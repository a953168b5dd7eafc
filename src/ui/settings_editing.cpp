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
constexpr const char* kUnrepresentableText =
    "The username or password contains a character that this computer's character set cannot "
    "store. Type it without that character and accept again.";
constexpr const char* kUnrepresentableCaption = "Character not supported";
// Shown on the system's end-of-session screen while the unaccepted-changes question is open.
constexpr const char* kSessionEndBlockReason = "Unaccepted settings changes";

void ShowEmptyFieldMessage(MainWindowView& view) {
    view.ShowMessageBox(kEmptyFieldText, kEmptyFieldCaption, kMbOk | kMbIconStop);
}

}  // namespace

void TMainAppForm::SetFieldText(EditField field, const std::string& text) {
    std::string& current = Text(field);
    // A field with a stand-in character shows the user's own text, which differs from ours.
    bool& unrepresentable = unrepresentable_[static_cast<int>(field)];
    if (current == text && !unrepresentable) {
        return;
    }
    current = text;
    unrepresentable = false;
    view_.SetFieldText(field, text);
    Action_Changed();
}

void TMainAppForm::EditTextChanged(EditField field, const std::string& text, bool representable) {
    if (field == EditField::UpdateInterval) {
        return;  // read-only: only the program writes it
    }
    std::string& current = Text(field);
    current = text;
    unrepresentable_[static_cast<int>(field)] = !representable;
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
    if (RefuseUnrepresentableField()) {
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

// Stored with a stand-in, such a text would later be sent as a different name or password.
bool TMainAppForm::RefuseUnrepresentableField() {
    for (const EditField field : {EditField::Username, EditField::Password}) {
        if (unrepresentable_[static_cast<int>(field)]) {
            view_.ShowMessageBox(kUnrepresentableText, kUnrepresentableCaption,
                                 kMbOk | kMbIconStop);
            view_.FocusField(field);
            return true;
        }
    }
    return false;
}

// One question at a time: a request that comes while one is open (a session-end query during
// Hide's question) keeps the edits and asks nothing. Once the session ends, the edits go unasked.
bool TMainAppForm::AskToDropChanges(unsigned style) {
    if (sessionEnded_) {
        return true;
    }
    if (questionOpen_) {
        return false;
    }
    struct QuestionScope {
        TMainAppForm& form;
        bool holdsSessionEnd;
        ~QuestionScope() {
            form.questionOpen_ = false;
            if (holdsSessionEnd) {
                form.view_.SetSessionEndBlockReason("");
            }
        }
    } scope{*this, answeringSessionEnd_};
    questionOpen_ = true;
    if (scope.holdsSessionEnd) {
        view_.SetSessionEndBlockReason(kSessionEndBlockReason);
    }
    return view_.ShowMessageBox(kNotAcceptedText, kNotAcceptedCaption, style) == kIdYes;
}

void TMainAppForm::ShowAltPortResting() {
    SetButtonPicture(ImageButton::AltPort,
                     editedUseAltPort_ ? Picture::AltPortChecked : Picture::None);
}

}  // namespace lumafort
