// Noticing edits, validating the two text fields, accepting, and the alternative-port toggle.
#include "support/main_form_fixture.h"

namespace lumafort {
namespace {

// Fixture that starts the form before each test. kEmptyField is the expected message box as the
// view records it, with its parts joined by " | ".
class SettingsEditing : public MainFormTest {
  protected:
    void SetUp() override { Start(); }
    static constexpr const char* kEmptyField =
        "Username and password fields must have a length greater than zero. | Field cannot be "
        "empty | 16";
};

// Accept stays enabled once any edit is seen, even after the text is typed back to what it was.
// Edits are noticed, not compared.
TEST_F(SettingsEditing, TypingEnablesAcceptAndDeletingAgainDoesNotUndoIt) {
    EXPECT_FALSE(view.enabled[ImageButton::Accept]);
    form.EditTextChanged(EditField::Username, "yourname.nodara.examplex");
    EXPECT_TRUE(form.UnacceptedChanges());
    EXPECT_TRUE(view.enabled[ImageButton::Accept]);
    form.EditTextChanged(EditField::Username, "yourname.nodara.example");
    EXPECT_TRUE(form.UnacceptedChanges());
    EXPECT_TRUE(view.enabled[ImageButton::Accept]);
}

TEST_F(SettingsEditing, AcceptWithAnEmptyFieldShowsTheMessageAndFocusesIt) {
    struct Case {
        const char* host;
        const char* password;
        EditField focus;
    };
    const Case cases[] = {
        {"home", "", EditField::Password},
        {"", "secret", EditField::Username},
        {"", "", EditField::Username},
    };
    // Both fields are set before every accept, so each row starts from its own texts. The empty
    // field gets the focus, and the host name field gets it when both are empty.
    for (const Case& c : cases) {
        form.EditTextChanged(EditField::Username, c.host);
        form.EditTextChanged(EditField::Password, c.password);
        form.Action_AcceptChanges();
        EXPECT_EQ(view.messageBoxes.back(), kEmptyField);
        EXPECT_EQ(view.focus.back(), c.focus);
        EXPECT_TRUE(form.UnacceptedChanges());
        // A refused accept leaves the host name in force at its start-up value.
        EXPECT_EQ(form.Settings().Hostname, "vlgtkiu");
    }
    // Nothing reaches the registry across all three refusals.
    EXPECT_TRUE(registry.writtenNames.empty());
}

TEST_F(SettingsEditing, LeavingAnEmptyFieldFocusesTheHostName) {
    form.EditTextChanged(EditField::Password, "");
    // Leaving the empty password field moves the focus to the host name field, not back to the
    // field just left.
    form.Edit_PasswordExit();
    EXPECT_EQ(view.messageBoxes.back(), kEmptyField);
    EXPECT_EQ(view.focus.back(), EditField::Username);
    form.EditTextChanged(EditField::Username, "");
    form.Edit_UsernameExit();
    EXPECT_EQ(view.focus.back(), EditField::Username);
    EXPECT_EQ(view.messageBoxes.size(), 2u);

    form.EditTextChanged(EditField::Username, "home");
    form.Edit_UsernameExit();
    // Leaving a filled host name field adds no message even though the password is still empty, so
    // each exit checks only the field being left.
    EXPECT_EQ(view.messageBoxes.size(), 2u);
}

// Texts are taken exactly as typed, spaces included, with no trimming.
TEST_F(SettingsEditing, AcceptTakesTheEditsOverAsTyped) {
    form.EditTextChanged(EditField::Username, " home.nodara.example ");
    form.EditTextChanged(EditField::Password, "p w");
    form.Action_IntervalUp();
    form.Action_AltPortToggle();
    // The interval in force does not move until accept; IntervalUp only adds one step to the
    // edited value.
    EXPECT_EQ(form.Settings().UpdateInterval, UpdateIntervalStep);
    form.Action_AcceptChanges();
    EXPECT_EQ(form.Settings().Hostname, " home.nodara.example ");
    EXPECT_EQ(form.Settings().Password, "p w");
    EXPECT_EQ(form.Settings().UpdateInterval, 2 * UpdateIntervalStep);
    EXPECT_TRUE(form.Settings().UseAltPort);
    EXPECT_FALSE(form.UnacceptedChanges());
    EXPECT_EQ(view.pictures[ImageButton::Accept], Picture::AcceptDisabled);
    EXPECT_FALSE(view.enabled[ImageButton::Accept]);
    EXPECT_TRUE(transport.objects.empty());  // accepting sends nothing
}

// The view hands over text in the system's character set, with a stand-in for what that set
// cannot hold; such a field must never be stored.
TEST_F(SettingsEditing, AFieldWithAnUnrepresentableCharacterIsRefusedOnAccept) {
    static constexpr const char* kRefused =
        "The username or password contains a character that this computer's character set "
        "cannot store. Type it without that character and accept again. | Character not "
        "supported | 16";
    StoreSettings("home.nodara.example", "secret");
    for (const EditField field : {EditField::Username, EditField::Password}) {
        SCOPED_TRACE(static_cast<int>(field));
        const std::size_t writes = registry.writtenNames.size();
        form.EditTextChanged(field, "caf?");
        // The last edit passes false. Accepting after it must refuse and leave both the registry
        // and the settings in force unchanged.
        form.EditTextChanged(field, "?ukasz", false);
        form.Action_AcceptChanges();
        EXPECT_EQ(view.messageBoxes.back(), kRefused);
        EXPECT_EQ(view.focus.back(), field);
        EXPECT_TRUE(form.UnacceptedChanges());
        EXPECT_EQ(registry.writtenNames.size(), writes);
        EXPECT_EQ(form.Settings().Hostname, "home.nodara.example");
        EXPECT_EQ(form.Settings().Password, "secret");

        // Reloading puts the stored text back into the field, even where our copy of the
        // typed text happens to equal it.
        form.EditTextChanged(field, field == EditField::Username ? "home.nodara.example" : "secret",
                             false);
        // Clearing fieldTexts means the check below can pass only if the load itself writes the
        // field.
        view.fieldTexts.clear();
        form.Action_LoadSettings();
        EXPECT_EQ(view.fieldTexts[field],
                  field == EditField::Username ? "home.nodara.example" : "secret");
        const std::size_t boxes = view.messageBoxes.size();
        // No new message box appears, so the load also clears the field's refused state.
        form.Action_AcceptChanges();
        EXPECT_EQ(view.messageBoxes.size(), boxes);
    }
    // Text the character set holds is taken byte for byte.
    const std::size_t writes = registry.writtenNames.size();
    form.EditTextChanged(EditField::Password, "caf\xe9 ok");
    form.Action_AcceptChanges();
    EXPECT_EQ(form.Settings().Password, "caf\xe9 ok");
    // The write count grows, showing this accept reached the registry.
    EXPECT_GT(registry.writtenNames.size(), writes);
}

TEST_F(SettingsEditing, TogglingTwiceRestoresTheFlagButLeavesTheEdit) {
    // A toggle is noticed as an edit even when a second toggle lands back on the stored value.
    form.Action_AltPortToggle();
    form.Action_AltPortToggle();
    EXPECT_FALSE(form.EditedUseAltPort());
    EXPECT_TRUE(form.UnacceptedChanges());
    EXPECT_TRUE(view.enabled[ImageButton::Accept]);
}

TEST_F(SettingsEditing, UnacceptedEditsAreNotUsedByARefresh) {
    StoreSettings("home.nodara.example", "secret");
    form.EditTextChanged(EditField::Username, "other.nodara.example");
    form.Action_AltPortToggle();
    // Clearing the recorded requests first makes front() the refresh's own request.
    transport.objects.clear();
    transport.altPorts.clear();
    // A refresh builds its request from the settings in force, not from the edited host name or
    // the toggled port flag.
    form.Action_Refresh();
    EXPECT_EQ(transport.objects.front(), "/challenge.php?u=home.nodara.example");
    EXPECT_FALSE(transport.altPorts.front());
}

}  // namespace
}  // namespace lumafort
