// What the window makes of a store that holds no record, a damaged one, or one that a writer
// left half-written: the first-run path, or no request at all, and a line that says why.
#include "settings/password_cipher.h"
#include "settings/settings_error.h"
#include "support/fixed_random.h"
#include "support/main_form_fixture.h"

namespace lumafort {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kStartedLine = "Lumafort Dynamic DNS Service has been started.";
constexpr const char* kPrompt = "Please set initial settings, and click accept to save.";
const std::uint8_t kAdapter[kAdapterAddressBytes] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
const RegistryValue kOff = {RegistryType::Dword, {0, 0, 0, 0}};

class StoredSettingsFaults : public MainFormTest {
  protected:
    MemoryRegistry::Values& Stored() { return registry.keys[kSettingsKeyPath]; }
    // Stores a record as a save of this machine does, under the fixed data key.
    void Save(const std::string& password) {
        ASSERT_EQ(WriteSettingsStore(
                      registry, fixed, kAdapter,
                      ClientSettings{"home.nodara.example", password, UpdateIntervalStep, false}),
                  kRegistrySuccess);
    }
    // Starts the window; the error that the start-up load raised, if any.
    std::string StartUp() {
        try {
            Start();
        } catch (const SettingsError& error) {
            return error.what();
        }
        return "";
    }
    // The host names of the challenges sent so far.
    std::vector<std::string> ChallengedHosts() const {
        std::vector<std::string> hosts;
        for (const std::string& object : transport.objects) {
            if (object.rfind("/challenge.php?u=", 0) == 0) {
                hosts.push_back(object.substr(std::string("/challenge.php?u=").size()));
            }
        }
        return hosts;
    }
    FixedRandom fixed;
};

// The installer creates the settings key before anything is stored in it: the first start finds
// the key with none of the record's values, or only the switches a user added by hand.
TEST_F(StoredSettingsFaults, AKeyWithoutARecordTakesTheFirstRunPath) {
    const std::pair<const char*, MemoryRegistry::Values> cases[] = {
        {"an empty key", {}},
        {"Notifications off", {{"Notifications", kOff}}},
        {"UpdateOnNetworkChange off", {{"UpdateOnNetworkChange", kOff}}},
        {"a check value alone", {{"KeyCheck", {RegistryType::Binary, Bytes(8, 3)}}}},
    };
    for (const auto& [name, values] : cases) {
        SCOPED_TRACE(name);
        registry.keys.clear();
        registry.keys[kSettingsKeyPath] = values;
        TMainAppForm first({view, transport, clock, registry, table});
        first.FormCreate({"/h"});
        clock.Advance(1000);
        ASSERT_NO_THROW(first.Timer_InitialUpdateTimer());
        const auto& lines = first.Log().StatusMessages();
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()),
                  (std::vector<std::string>{
                      kStartedLine, "Registry values were not present, using defaults.", kPrompt}));
        EXPECT_FALSE(first.SettingsLoaded());
        EXPECT_EQ(first.FieldText(EditField::Username), "yourname.nodara.example");
        EXPECT_EQ(first.FieldText(EditField::Password), "password");
        EXPECT_EQ(view.labels[WindowLabel::LastUpdateTime], kNoUpdateSentText);
        EXPECT_EQ(view.fieldTexts[EditField::UpdateInterval], "every 15 minutes");
    }
    EXPECT_TRUE(transport.objects.empty());
}

// A start-up load that fails leaves the settings in force as the window was created, without a
// host name: the countdown goes on, but no request for no host ever goes out.
TEST_F(StoredSettingsFaults, NothingIsSentWithoutAHostName) {
    Stored()["Hostname"] = RegistryValue{RegistryType::String, {'h', 0}};
    EXPECT_EQ(StartUp(), "Failed to get data for 'UpdateInterval'");
    Tick(15 * 60);
    form.Action_Refresh();
    EXPECT_TRUE(transport.objects.empty()) << transport.objects.front();
    EXPECT_EQ(view.labels[WindowLabel::LastUpdateTime], kNoUpdateSentText);
    EXPECT_EQ(Messages().back(), kPrompt);
    Save("secret");
    form.Action_LoadSettings();
    form.Action_Refresh();
    EXPECT_EQ(ChallengedHosts(), std::vector<std::string>{"home.nodara.example"});
}

// A writer that knows no check value rewrote the key and password under the table-order
// adapter, beside the check value of the save before: the password it stored is sent.
TEST_F(StoredSettingsFaults, AStaleCheckValueDoesNotHoldBackAGoodPassword) {
    Save("earlier secret");
    const RegistryValue stale = Stored()["KeyCheck"];
    WriteSettingsStore(
        registry, SystemRandomSource(), kAdapter,
        ClientSettings{"home.nodara.example", "rewritten", UpdateIntervalStep, false});
    Stored()["KeyCheck"] = stale;
    EXPECT_EQ(StartUp(), "");
    EXPECT_EQ(form.Settings().Password, "rewritten");
    EXPECT_EQ(transport.Updates(), 1);
}

// Users are told to add the switches by hand: a slip there is named and costs nothing else.
TEST_F(StoredSettingsFaults, AMalformedSwitchIsNamedAndTheStartUpUpdateRuns) {
    for (const char* name : {"Notifications", "UpdateOnNetworkChange"}) {
        SCOPED_TRACE(name);
        registry.keys.clear();
        Save("secret");
        Stored()[name] = RegistryValue{RegistryType::String, {'0', 0}};
        TMainAppForm started({view, transport, clock, registry, table});
        started.FormCreate({"/h"});
        clock.Advance(1000);
        ASSERT_NO_THROW(started.Timer_InitialUpdateTimer());
        const auto& lines = started.Log().StatusMessages();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "The value '" + std::string(name) + "' is malformed and is ignored."),
                  lines.end());
        EXPECT_TRUE(started.Notifications());
        EXPECT_TRUE(started.UpdateOnNetworkChange());
    }
    EXPECT_EQ(transport.Updates(), 2);
}

// Damaged stores: a check value without a usable key, blocks that decrypt to no password a save
// writes, a password far longer than any save writes. None sends anything, ever.
TEST_F(StoredSettingsFaults, ADamagedPasswordIsNeverSent) {
    DataKey dataKey;
    std::copy(kTestDataKey.begin(), kTestDataKey.end(), dataKey.begin());
    constexpr const char* kDamaged =
        "The stored password is damaged and cannot be used: enter the password and accept it "
        "again.";
    struct Case {
        const char* name;
        void (*damage)(MemoryRegistry::Values& stored, const DataKey& dataKey);
        const char* line;  // the last line after the start-up
    };
    const Case cases[] = {
        {"no key", [](MemoryRegistry::Values& stored, const DataKey&) { stored.erase("Key"); },
         kDamaged},
        {"an empty key",
         [](MemoryRegistry::Values& stored, const DataKey&) { stored["Key"].data.clear(); },
         kDamaged},
        {"a short key",
         [](MemoryRegistry::Values& stored, const DataKey&) { stored["Key"].data.resize(15); },
         kDamaged},
        {"garbled blocks",
         [](MemoryRegistry::Values& stored, const DataKey& key) {
             stored["Password"].data = EncryptPassword(key, std::string("ab\0cdefg", 8));
         },
         kDamaged},
        {"garbled blocks without a check value",
         [](MemoryRegistry::Values& stored, const DataKey& key) {
             stored.erase("KeyCheck");
             stored["Password"].data = EncryptPassword(key, std::string("abcdefgh\0\0\0x", 12));
         },
         kDamaged},
        {"a password of 8 KiB",
         [](MemoryRegistry::Values& stored, const DataKey& key) {
             stored["Password"].data = EncryptPassword(key, std::string(8192, 'p'));
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.keys.clear();
        Save("secret");
        c.damage(Stored(), dataKey);
        TMainAppForm started({view, transport, clock, registry, table});
        started.FormCreate({"/h"});
        clock.Advance(1000);
        try {
            started.Timer_InitialUpdateTimer();
        } catch (const SettingsError& error) {
            EXPECT_EQ(c.line, nullptr) << error.what();
            EXPECT_EQ(std::string(error.what()), "Failed to get data for 'Password'");
        }
        if (c.line != nullptr) {
            EXPECT_EQ(started.Log().StatusMessages().back(), c.line);
        }
        for (int second = 0; second < 15 * 60; ++second) {
            clock.Advance(1000);
            started.Timer_UpdateTimeTimer();
        }
        started.Action_Refresh();
        EXPECT_TRUE(transport.objects.empty()) << "a request went out";
    }
}

}  // namespace
}  // namespace lumafort
