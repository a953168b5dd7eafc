// The window's load and save commands: what the fields and the settings in force become, and a
// load or save that fails leaving the window as it was with nothing half taken over.
#include "support/fixed_random.h"
#include "support/main_form_fixture.h"

namespace lumafort {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Raw registry bytes that a load shows as "every 15 minutes", as the rounding test checks.
const Bytes kFifteenMinutes = {0xab, 0xaa, 0xaa, 0x2a, 0x50, 0xa9, 0xfa, 0xc0};

// Fixture in which the form and any reloaded window share one MemoryRegistry, so what one saves
// the other loads.
class SettingsLoadSave : public MainFormTest {
  protected:
    // Returns the values under the settings key by reference, so tests can read or change them in
    // place.
    MemoryRegistry::Values& Stored() { return registry.keys[kSettingsKeyPath]; }
    // A second window on the same machine and registry, started up.
    std::unique_ptr<TMainAppForm> Reload() {
        // Builds a window on the same view, transport, clock, registry and table, starts it with
        // "/h" (a hide switch under the command-line rules), then loads.
        auto other = std::make_unique<TMainAppForm>(
            MainAppFormServices{view, transport, clock, registry, table});
        other->FormCreate({"/h"});
        other->Action_LoadSettings();
        return other;
    }
    template <typename Command>
    std::string ErrorOf(Command command) {
        try {
            command();
        } catch (const SettingsError& error) {
            return error.what();
        }
        return "";
    }
    // Stores a value of the wrong type, so that the next load fails.
    void BreakStore() {
        // Writes UseAltPort as Binary, a type the loader rejects for this value, so the next load
        // throws.
        registry.Put(kSettingsKeyPath, "UseAltPort", RegistryType::Binary, {1, 0, 0, 0});
    }
    FixedRandom fixed;
};

TEST_F(SettingsLoadSave, AcceptStoresTheEditsAndTakesThemIntoForce) {
    // With the fixed source, the stored Key is fixed too and its bytes can be compared exactly.
    // One accept makes exactly one draw.
    form.SetRandomSource(fixed);
    StoreSettings("home.nodara.example", "secret12x");
    EXPECT_EQ(Messages().back(), "Settings successfully saved to registry.");
    EXPECT_EQ(form.Settings().Hostname, "home.nodara.example");
    EXPECT_EQ(form.Settings().Password, "secret12x");
    EXPECT_EQ(fixed.draws, 1);
    EXPECT_EQ(Stored()["Key"].data, (Bytes{0x7c, 0x86, 0x2a, 0xa8, 0x66, 0xf2, 0x0e, 0x68, 0xf7,
                                           0xf1, 0xfc, 0xad, 0xe5, 0x3d, 0xf9, 0x06}));
    // A fresh window loading the same store gets the same password back, and its field, its flags
    // and its settings agree.
    const auto other = Reload();
    EXPECT_EQ(other->Settings().Password, "secret12x");
    EXPECT_EQ(other->FieldText(EditField::Password), "secret12x");
    EXPECT_FALSE(other->UnacceptedChanges());
    EXPECT_TRUE(other->SettingsLoaded());
}

TEST_F(SettingsLoadSave, AnotherAdapterDecryptsToAnotherPasswordWithoutError) {
    StoreSettings("home.nodara.example", "secret");
    // Replacing the table rows before the reload changes what decrypting yields. The load still
    // succeeds and simply returns another password.
    table.rows = {{6, {0x02, 0, 0, 0, 0, 0x09}}};
    EXPECT_NE(Reload()->Settings().Password, "secret");
}

TEST_F(SettingsLoadSave, AbsentKeyGivesPlaceholdersAndSentinels) {
    // With no settings key, the fields get placeholder texts while the settings in force get
    // different sentinel values. SettingsLoaded stays false, and the second logged line reports
    // the defaults.
    Start();
    EXPECT_EQ(form.FieldText(EditField::Username), "yourname.nodara.example");
    EXPECT_EQ(form.FieldText(EditField::Password), "password");
    EXPECT_EQ(form.Settings().Hostname, "vlgtkiu");
    EXPECT_EQ(form.Settings().Password, "unsetsecret");
    EXPECT_FALSE(form.SettingsLoaded());
    EXPECT_FALSE(form.UnacceptedChanges());
    EXPECT_EQ(view.pictures[ImageButton::Accept], Picture::AcceptDisabled);
    EXPECT_EQ(Messages()[1], "Registry values were not present, using defaults.");
}

// A start-up load that fails changes nothing of the window, so that Exit (a SIGTERM of the
// service) asks nothing and ends the program.
TEST_F(SettingsLoadSave, AFailedStartUpLoadLeavesNothingHalfLoaded) {
    // Only Hostname is stored, so the start-up load throws on UpdateInterval. Every check after it
    // sees the state from before the load: empty fields and settings, no pending edits and no key
    // left open.
    registry.Put(kSettingsKeyPath, "Hostname", RegistryType::String, {'h', 0});
    EXPECT_EQ(ErrorOf([&] { Start(); }), "Failed to get data for 'UpdateInterval'");
    EXPECT_EQ(form.FieldText(EditField::Username), "");
    EXPECT_EQ(form.FieldText(EditField::Password), "");
    EXPECT_EQ(form.Settings().Hostname, "");
    EXPECT_FALSE(form.UnacceptedChanges());
    EXPECT_FALSE(form.SettingsLoaded());
    EXPECT_EQ(registry.openKeyCount, 0);

    // With no pending edits, Exit asks nothing and ends the program at once.
    form.Action_Exit();
    EXPECT_TRUE(view.messageBoxes.empty());
    EXPECT_TRUE(view.ended);
}

TEST_F(SettingsLoadSave, AFailedReloadKeepsTheSettingsInForce) {
    StoreSettings("home.nodara.example", "secret");
    // Loading once after the save puts the window in the loaded state that the failing reload must
    // keep.
    form.Action_LoadSettings();
    BreakStore();
    EXPECT_EQ(ErrorOf([&] { form.Action_LoadSettings(); }), "Invalid data type for 'UseAltPort'");
    EXPECT_EQ(form.Settings().Hostname, "home.nodara.example");
    EXPECT_EQ(form.Settings().Password, "secret");
    EXPECT_TRUE(form.SettingsLoaded());
    EXPECT_FALSE(form.UnacceptedChanges());
}

TEST_F(SettingsLoadSave, AFailedReloadOnHideKeepsTheEditsAndTheWindow) {
    StoreSettings("home.nodara.example", "secret");
    form.Action_Open();
    form.EditTextChanged(EditField::Username, "edited.nodara.example");
    BreakStore();
    // The queued Yes answers the question Hide asks about the pending edit; the reload that
    // follows then fails.
    view.messageBoxAnswers = {kIdYes};
    EXPECT_EQ(ErrorOf([&] { form.Action_Hide(); }), "Invalid data type for 'UseAltPort'");
    EXPECT_TRUE(form.WindowShown());
    EXPECT_EQ(form.FieldText(EditField::Username), "edited.nodara.example");
    EXPECT_TRUE(form.UnacceptedChanges());
    EXPECT_EQ(form.Settings().Hostname, "home.nodara.example");
}

TEST_F(SettingsLoadSave, AnyNonZeroAltPortReadsAsSetAndIsWrittenBackAsOne) {
    StoreSettings("home.nodara.example", "secret");
    // Trace: {2,0,0,0} loads as true in both the settings in force and the edited flag. After an
    // accept, the stored value becomes {1,0,0,0}.
    Stored()["UseAltPort"].data = {2, 0, 0, 0};
    const auto other = Reload();
    EXPECT_TRUE(other->Settings().UseAltPort);
    EXPECT_TRUE(other->EditedUseAltPort());
    other->EditTextChanged(EditField::Password, "secret");
    other->Action_AcceptChanges();
    EXPECT_EQ(Stored()["UseAltPort"].data, (Bytes{1, 0, 0, 0}));
}

TEST_F(SettingsLoadSave, WithoutAStoredAltPortTheWindowKeepsItsFlag) {
    StoreSettings("home.nodara.example", "secret");
    form.Action_AltPortToggle();
    form.Action_AcceptChanges();
    // Erasing the value after an accept with the flag on shows that a load leaves UseAltPort as it
    // was when no value is stored.
    Stored().erase("UseAltPort");
    form.Action_LoadSettings();
    EXPECT_TRUE(form.Settings().UseAltPort);
    EXPECT_TRUE(form.EditedUseAltPort());
}

TEST_F(SettingsLoadSave, AStoredIntervalOfZeroOrLessCountsAsOneStep) {
    for (const Bytes& number :
         {Bytes{0, 0, 0, 0, 0x50, 0xa9, 0xfa, 0xc0}, Bytes{0, 0, 0, 0, 0x68, 0xa9, 0xfa, 0xc0},
          Bytes{0, 0, 0, 0, 0, 0, 0xf8, 0x7f}}) {
        // Clearing all keys for each row leaves only UpdateInterval stored, so nothing from an
        // earlier row reaches the reload.
        registry.keys.clear();
        registry.Put(kSettingsKeyPath, "UpdateInterval", RegistryType::Binary, number);
        EXPECT_EQ(Reload()->Settings().UpdateInterval, UpdateIntervalStep);
    }
}

TEST_F(SettingsLoadSave, ShowUpdateIntervalRoundsDownToWholeSteps) {
    // Each row stores raw interval bytes and expects the shown text. The third row, marked as 20
    // minutes, comes out as "every 15 minutes".
    const std::pair<Bytes, const char*> cases[] = {
        {kFifteenMinutes, "every 15 minutes"},
        {{0xab, 0xaa, 0xaa, 0xaa, 0x50, 0xa9, 0xfa, 0xc0}, "every 60 minutes"},
        {{0x39, 0x8e, 0xe3, 0x38, 0x50, 0xa9, 0xfa, 0xc0}, "every 15 minutes"},  // 20 minutes
    };
    for (const auto& [number, text] : cases) {
        registry.keys.clear();
        registry.Put(kSettingsKeyPath, "UpdateInterval", RegistryType::Binary, number);
        EXPECT_EQ(Reload()->FieldText(EditField::UpdateInterval), text);
    }
}

// A save that stores nothing takes nothing over and leaves the edits pending, so that Accept
// can be pressed again and leaving asks first. Only the machine's store refused with access
// denied, as HKEY_LOCAL_MACHINE refuses an ordinary user, says what to do about it.
TEST_F(SettingsLoadSave, ASaveThatCannotOpenTheKeySaysSoAndTakesNothingOver) {
    struct Case {
        RegistryScope scope;
        std::uint32_t error;
        std::vector<std::string> lines;
    };
    const std::string advice =
        "Settings for this machine can be stored only by an administrator: exit the program and "
        "run it once as administrator, or reinstall it.";
    // Only machine scope with access denied adds the advice line. User scope with access denied,
    // or machine scope with another error, gives just the error line with its code.
    const Case cases[] = {
        {RegistryScope::Machine,
         kRegistryAccessDenied,
         {"Settings could not be saved to registry (error 5).", advice}},
        {RegistryScope::User,
         kRegistryAccessDenied,
         {"Settings could not be saved to registry (error 5)."}},
        {RegistryScope::Machine,
         kRegistryDiskFull,
         {"Settings could not be saved to registry (error 112)."}},
    };
    for (const Case& c : cases) {
        registry.keys.clear();
        // createError is reset before the seeding save so the old settings are stored. The scope
        // and the failing error are set only afterwards.
        registry.createError = kRegistrySuccess;
        StoreSettings("old.nodara.example", "old secret");
        const MemoryRegistry::Values before = Stored();
        const std::size_t writes = registry.writtenNames.size();
        registry.scope = c.scope;
        registry.createError = c.error;
        form.EditTextChanged(EditField::Username, "home.nodara.example");
        form.EditTextChanged(EditField::Password, "new secret");
        // Counting the log first lets the check see only the lines this accept adds.
        const std::size_t logged = Messages().size();
        form.Action_AcceptChanges();
        const std::vector<std::string> messages = Messages();
        const std::vector<std::string> added(messages.begin() + logged, messages.end());
        EXPECT_EQ(added, c.lines) << c.error;
        EXPECT_EQ(form.Settings().Hostname, "old.nodara.example");
        EXPECT_EQ(form.Settings().Password, "old secret");
        EXPECT_EQ(form.FieldText(EditField::Username), "home.nodara.example");
        EXPECT_TRUE(form.UnacceptedChanges());
        EXPECT_TRUE(view.enabled[ImageButton::Accept]);
        // Neither the write count nor the stored values move, so a failure to create the key
        // writes nothing at all.
        EXPECT_EQ(registry.writtenNames.size(), writes);
        EXPECT_EQ(Stored(), before);
    }
}

TEST_F(SettingsLoadSave, ASaveThatFailsPartWayTakesNothingOverAndKeepsTheOldStore) {
    struct Case {
        const char* failingValue;  // empty: the generator fails
        const char* error;
    };
    // A failing Password write, a failing UseAltPort write, or a failing random draw must each
    // throw with its own text and leave everything as before.
    const Case cases[] = {
        {"Password", "Failed to set data for 'Password'"},
        {"UseAltPort", "Failed to set data for 'UseAltPort'"},
        {"", "Settings were not saved: no random key could be drawn (error 31)."},
    };
    for (const Case& c : cases) {
        registry.keys.clear();
        registry.setErrors.clear();
        StoreSettings("old.nodara.example", "old secret");
        const MemoryRegistry::Values before = Stored();
        if (*c.failingValue != '\0') {
            registry.setErrors[c.failingValue] = kRegistryDiskFull;
        } else {
            fixed.error = 31;
            form.SetRandomSource(fixed);
        }
        form.EditTextChanged(EditField::Username, "new.nodara.example");
        form.EditTextChanged(EditField::Password, "new secret");
        EXPECT_EQ(ErrorOf([&] { form.Action_AcceptChanges(); }), c.error);
        EXPECT_EQ(form.Settings().Hostname, "old.nodara.example") << c.error;
        EXPECT_EQ(form.Settings().Password, "old secret") << c.error;
        EXPECT_TRUE(form.UnacceptedChanges()) << c.error;
        // Every value stored before the accept must still hold its old bytes, whichever value the
        // failure hit.
        for (const auto& [name, value] : before) {
            EXPECT_EQ(Stored()[name].data, value.data) << c.error << " " << name;
        }
    }
}

}  // namespace
}  // namespace lumafort
