// Noticing edits, validating the two text fields, accepting, and the alternative-port toggle.
#include "support/main_form_fixture.h"

namespace lumafort {
namespace {

class SettingsEditing : public MainFormTest {
  protected:
    void SetUp() override { Start(); }
    static constexpr const char* kEmptyField =
        "Username and password fields must have a length greater than zero. | Field cannot be "
        "empty | 16";
};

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
    for (const Case& c : cases) {
        form.EditTextChanged(EditField::Username, c.host);
        form.EditTextChanged(EditField::Password, c.password);
        form.Action_AcceptChanges();
        EXPECT_EQ(view.messageBoxes.back(), kEmptyField);
        EXPECT_EQ(view.focus.back(), c.focus);
        EXPECT_TRUE(form.UnacceptedChanges());
        EXPECT_EQ(form.Settings().Hostname, "vlgtkiu");
    }
    EXPECT_TRUE(registry.writtenNames.empty());
}

TEST_F(SettingsEditing, LeavingAnEmptyFieldFocusesTheHostName) {
    form.EditTextChanged(EditField::Password, "");
    form.Edit_PasswordExit();
    EXPECT_EQ(view.messageBoxes.back(), kEmptyField);
    EXPECT_EQ(view.focus.back(), EditField::Username);
    form.EditTextChanged(EditField::Username, "");
    form.Edit_UsernameExit();
    EXPECT_EQ(view.focus.back(), EditField::Username);
    EXPECT_EQ(view.messageBoxes.size(), 2u);

    form.EditTextChanged(EditField::Username, "home");
    form.Edit_UsernameExit();
    EXPECT_EQ(view.messageBoxes.size(), 2u);
}

TEST_F(SettingsEditing, AcceptTakesTheEditsOverAsTyped) {
    form.EditTextChanged(EditField::Username, " home.nodara.example ");
    form.EditTextChanged(EditField::Password, "p w");
    form.Action_IntervalUp();
    form.Action_AltPortToggle();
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

TEST_F(SettingsEditing, TogglingTwiceRestoresTheFlagButLeavesTheEdit) {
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
    transport.objects.clear();
    transport.altPorts.clear();
    form.Action_Refresh();
    EXPECT_EQ(transport.objects.front(), "/challenge.php?u=home.nodara.example");
    EXPECT_FALSE(transport.altPorts.front());
}

}  // namespace
}  // namespace lumafort
