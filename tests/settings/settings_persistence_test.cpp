// Loading and saving the settings through the registry seam: the stored bytes, the defaults,
// and the errors of values that are missing or of the wrong type.
#include "support/main_form_fixture.h"

#include "settings/settings_error.h"

#ifndef _WIN32
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#endif

namespace lumafort {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Two hex digits per byte; the expected registry bytes are written this way.
Bytes Hex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

class SettingsPersistence : public MainFormTest {
  protected:
    // operator[] creates the value map of the settings key if it is absent, so this can be called
    // before anything was saved.
    MemoryRegistry::Values& Stored() { return registry.keys[kSettingsKeyPath]; }
    // A second window on the same machine and registry, started up.
    std::unique_ptr<TMainAppForm> Reload() {
        // Shares the view, transport, clock, registry and adapter table with form, so it reads
        // exactly what form wrote and decrypts with the same adapter unless table is changed
        // first.
        auto other = std::make_unique<TMainAppForm>(
            MainAppFormServices{view, transport, clock, registry, table});
        other->FormCreate({"/h"});
        other->Action_LoadSettings();
        return other;
    }
    // Starts the fixture's form and returns the message of the SettingsError it throws, or an
    // empty string when the load succeeds.
    std::string LoadError() {
        try {
            Start();
        } catch (const SettingsError& error) {
            return error.what();
        }
        return "";
    }
};

// The data key follows from the generator seeded with the creation time (2024-03-01 10:00:00,
// 13353760800 s since 1601); the expected Key and Password were computed from it with
// OpenSSL's Blowfish, outside the project.
TEST_F(SettingsPersistence, SavedValuesAreByteExact) {
    // A nine-character password takes two blocks, hence 16 bytes.
    StoreSettings("home.nodara.example", "secret12x");
    EXPECT_EQ(Messages().back(), "Settings successfully saved to registry.");
    const std::string host = "home.nodara.example";
    Bytes hostname(host.begin(), host.end());
    // The hostname is stored with its terminating zero.
    hostname.push_back(0);
    EXPECT_EQ(Stored()["Hostname"].type, RegistryType::String);
    EXPECT_EQ(Stored()["Hostname"].data, hostname);
    EXPECT_EQ(Stored()["Password"].type, RegistryType::Binary);
    EXPECT_EQ(Stored()["Password"].data, Hex("e30ad2fd6703860d9c9814e21dacc928"));
    EXPECT_EQ(Stored()["Key"].type, RegistryType::Binary);
    EXPECT_EQ(Stored()["Key"].data, Hex("9e3e8c54f15ef1e8aa2246b768af7448"));
    EXPECT_EQ(Stored()["UpdateInterval"].type, RegistryType::Binary);
    // The same eight bytes as the 15-minute step in the interval encoding test.
    EXPECT_EQ(Stored()["UpdateInterval"].data, Hex("abaaaa2a50a9fac0"));
    EXPECT_EQ(Stored()["UseAltPort"].type, RegistryType::Dword);
    // A false UseAltPort is a four-byte little-endian zero.
    EXPECT_EQ(Stored()["UseAltPort"].data, Hex("00000000"));
    // The order in which values are written. A failing write stops the rest, as
    // AValueThatCannotBeWrittenStopsTheSave shows.
    EXPECT_EQ(registry.writtenNames, (std::vector<std::string>{"Hostname", "Password", "Key",
                                                               "UpdateInterval", "UseAltPort"}));
}

#ifndef _WIN32
TEST_F(SettingsPersistence, OpenSslUnwrapsTheStoredKeyAndPassword) {
    StoreSettings("home.nodara.example", "correct horse");
    // The key-encryption key for the adapter address the fixture's table supplies, in the layout
    // the password cipher test checks: the prefix, then 00 1a 2b 3c 4d 5e.
    const unsigned char kek[16] = {'L', 'u', 'm',  'a',  'F',  'o',  'r',  't',
                                   '0', '7', 0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    BF_KEY key;
    BF_set_key(&key, 16, kek);
    unsigned char dataKey[16];
    // The 16-byte Key value is two blocks, and each half is decrypted on its own to give the data
    // key.
    BF_ecb_encrypt(Stored()["Key"].data.data(), dataKey, &key, BF_DECRYPT);
    BF_ecb_encrypt(Stored()["Key"].data.data() + 8, dataKey + 8, &key, BF_DECRYPT);
    BF_set_key(&key, 16, dataKey);
    std::string password;
    const Bytes& blocks = Stored()["Password"].data;
    for (std::size_t offset = 0; offset < blocks.size(); offset += 8) {
        unsigned char plain[8];
        BF_ecb_encrypt(blocks.data() + offset, plain, &key, BF_DECRYPT);
        password.append(reinterpret_cast<const char*>(plain), 8);
    }
    // Thirteen characters are padded with three zero bytes to two blocks.
    EXPECT_EQ(password, std::string("correct horse\0\0\0", 16));
}
#endif

TEST_F(SettingsPersistence, PasswordsOfEightAndNineCharactersLoadBackWhole) {
    for (const std::string password : {"12345678", "123456789"}) {
        StoreSettings("home.nodara.example", password);
        // Eight characters fill one block exactly, with no zero byte after them, yet they load
        // back whole; nine spill into a second block.
        EXPECT_EQ(Stored()["Password"].data.size(), password.size() == 8 ? 8u : 16u);
        const auto other = Reload();
        EXPECT_EQ(other->Settings().Password, password);
        EXPECT_EQ(other->FieldText(EditField::Password), password);
    }
}

TEST_F(SettingsPersistence, EverySaveDrawsAFreshDataKey) {
    StoreSettings("home.nodara.example", "secret");
    const Bytes firstKey = Stored()["Key"].data;
    const Bytes firstPassword = Stored()["Password"].data;
    form.EditTextChanged(EditField::Username, "home.nodara.example");
    // Accepting again without retyping the password still saves it, under a newly drawn data key,
    // so both stored values change.
    form.Action_AcceptChanges();
    EXPECT_NE(Stored()["Key"].data, firstKey);
    EXPECT_NE(Stored()["Password"].data, firstPassword);
    EXPECT_EQ(Reload()->Settings().Password, "secret");
}

TEST_F(SettingsPersistence, AnotherAdapterDecryptsToAnotherPasswordWithoutError) {
    StoreSettings("home.nodara.example", "secret");
    // Another adapter address gives another key-encryption key. The load unwraps a wrong data key
    // and decrypts to some other password without raising an error.
    table.rows = {{6, {0x02, 0, 0, 0, 0, 0x09}}};
    EXPECT_NE(Reload()->Settings().Password, "secret");
}

// With no settings key at all, the fields show placeholders and the settings hold other values.
// Nothing counts as loaded or unaccepted, and only one read-only open was attempted.
TEST_F(SettingsPersistence, AbsentKeyGivesPlaceholdersAndSentinels) {
    Start();
    EXPECT_EQ(form.FieldText(EditField::Username), "yourname.nodara.example");
    EXPECT_EQ(form.FieldText(EditField::Password), "password");
    EXPECT_EQ(form.Settings().Hostname, "vlgtkiu");
    EXPECT_EQ(form.Settings().Password, "unsetsecret");
    EXPECT_FALSE(form.SettingsLoaded());
    EXPECT_FALSE(form.UnacceptedChanges());
    EXPECT_EQ(view.pictures[ImageButton::Accept], Picture::AcceptDisabled);
    EXPECT_EQ(registry.openAccesses, (std::vector<RegistryAccess>{RegistryAccess::Read}));
}

// The key exists but holds no values. Hostname and Password fall back to defaults, and the missing
// UpdateInterval throws.
TEST_F(SettingsPersistence, EmptyKeyTakesDefaultsThenStopsAtTheMissingInterval) {
    registry.keys[kSettingsKeyPath];
    EXPECT_EQ(LoadError(), "Failed to get data for 'UpdateInterval'");
    EXPECT_EQ(form.FieldText(EditField::Username), "yourname.nodara.example");
    EXPECT_EQ(form.FieldText(EditField::Password), "password");
    EXPECT_EQ(form.Settings().Hostname, "yourname.nodara.example");
    EXPECT_EQ(form.Settings().Password, "password");
    EXPECT_TRUE(form.UnacceptedChanges());  // the later load steps did not run
    EXPECT_FALSE(form.SettingsLoaded());
    // The key handle is closed even though the load ended by throwing.
    EXPECT_EQ(registry.openKeyCount, 0);
}

TEST_F(SettingsPersistence, ValuesOfTheWrongTypeOrSizeStopTheLoad) {
    const Bytes interval = Hex("abaaaa2a50a9fac0");
    struct Case {
        const char* name;
        RegistryType type;
        Bytes data;
        const char* error;
    };
    // A value shorter than its type's size reports a wrong type, and a longer one reports failed
    // data. A wrong registry type reports a wrong type whatever the size.
    const Case cases[] = {
        {"Hostname", RegistryType::Dword, {1, 0, 0, 0}, "Invalid data type for 'Hostname'"},
        {"Key", RegistryType::String, Bytes(16, 'k'), "Invalid data type for 'Key'"},
        {"Key", RegistryType::Dword, Bytes(16, 1), "Invalid data type for 'Key'"},
        {"Password", RegistryType::String, Bytes(8, 'p'), "Invalid data type for 'Password'"},
        {"UpdateInterval", RegistryType::String, interval,
         "Invalid data type for 'UpdateInterval'"},
        {"UpdateInterval", RegistryType::Binary, Bytes(4, 0),
         "Invalid data type for 'UpdateInterval'"},
        {"UpdateInterval", RegistryType::Binary, Bytes(9, 0),
         "Failed to get data for 'UpdateInterval'"},
        {"UseAltPort", RegistryType::Binary, {1, 0, 0, 0}, "Invalid data type for 'UseAltPort'"},
        {"UseAltPort", RegistryType::Dword, {1, 0, 0, 0, 0}, "Failed to get data for 'UseAltPort'"},
    };
    for (const Case& c : cases) {
        registry.keys.clear();
        // A valid Key, Password and UpdateInterval come first. The case's value then replaces one
        // of them, or adds Hostname or UseAltPort.
        registry.Put(kSettingsKeyPath, "Key", RegistryType::Binary, Bytes(16, 7));
        registry.Put(kSettingsKeyPath, "Password", RegistryType::Binary, Bytes(8, 7));
        registry.Put(kSettingsKeyPath, "UpdateInterval", RegistryType::Binary, interval);
        registry.Put(kSettingsKeyPath, c.name, c.type, c.data);
        // A fresh form for each case, so nothing carries over from the previous one.
        TMainAppForm other({view, transport, clock, registry, table});
        other.FormCreate({"/h"});
        try {
            other.Action_LoadSettings();
            ADD_FAILURE() << c.name << " loaded";
        } catch (const SettingsError& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
        // A failed load never marks the settings loaded and never leaves the key open.
        EXPECT_FALSE(other.SettingsLoaded()) << c.error;
        EXPECT_EQ(registry.openKeyCount, 0) << c.error;
    }
}

TEST_F(SettingsPersistence, ShortOrMalformedKeyAndPasswordGiveTheDefaultPassword) {
    const Bytes interval = Hex("abaaaa2a50a9fac0");
    // A key that is not exactly 16 bytes, or a password that is not a nonzero multiple of 8 bytes,
    // is no error. The password falls back to its default and the load still completes.
    const std::pair<Bytes, Bytes> cases[] = {
        {Bytes(15, 1), Bytes(8, 1)},  // key too short
        {Bytes(16, 1), Bytes(7, 1)},  // not a multiple of 8
        {Bytes(16, 1), Bytes()},      // no blocks
        {Bytes(15, 'x'), Bytes(8, 1)},
    };
    for (const auto& [key, password] : cases) {
        registry.keys.clear();
        registry.Put(kSettingsKeyPath, "UpdateInterval", RegistryType::Binary, interval);
        registry.Put(kSettingsKeyPath, "Key", RegistryType::Binary, key);
        registry.Put(kSettingsKeyPath, "Password", RegistryType::Binary, password);
        const auto other = Reload();
        EXPECT_EQ(other->Settings().Password, "password");
        EXPECT_TRUE(other->SettingsLoaded());
    }
}

TEST_F(SettingsPersistence, AnyNonZeroAltPortReadsAsSetAndIsWrittenBackAsOne) {
    StoreSettings("home.nodara.example", "secret");
    // Any nonzero DWORD is read as set.
    Stored()["UseAltPort"].data = {2, 0, 0, 0};
    const auto other = Reload();
    EXPECT_TRUE(other->Settings().UseAltPort);
    EXPECT_TRUE(other->EditedUseAltPort());
    other->EditTextChanged(EditField::Password, "secret");
    other->Action_AcceptChanges();
    // A set flag is written as 1, not as the value that was read.
    EXPECT_EQ(Stored()["UseAltPort"].data, Hex("01000000"));
}

TEST_F(SettingsPersistence, AStoredIntervalOfZeroOrLessCountsAsOneStep) {
    // Per the test's name, each stored number here gives an interval of zero or less, and one step
    // takes its place.
    for (const char* hex : {"0000000050a9fac0", "0000000068a9fac0", "000000000000f87f"}) {
        registry.keys.clear();
        registry.Put(kSettingsKeyPath, "UpdateInterval", RegistryType::Binary, Hex(hex));
        EXPECT_EQ(Reload()->Settings().UpdateInterval, UpdateIntervalStep) << hex;
    }
}

TEST_F(SettingsPersistence, ShowUpdateIntervalRoundsDownToWholeSteps) {
    // The field shows the interval as whole steps of 15 minutes with the remainder dropped. 20
    // minutes is one step and a remainder, so it reads every 15 minutes.
    const std::pair<const char*, const char*> cases[] = {
        {"abaaaa2a50a9fac0", "every 15 minutes"},  // 15 minutes
        {"abaaaaaa50a9fac0", "every 60 minutes"},  // 1 hour
        {"398ee33850a9fac0", "every 15 minutes"},  // 20 minutes
    };
    for (const auto& [hex, text] : cases) {
        registry.keys.clear();
        registry.Put(kSettingsKeyPath, "UpdateInterval", RegistryType::Binary, Hex(hex));
        EXPECT_EQ(Reload()->FieldText(EditField::UpdateInterval), text) << hex;
    }
}

// A key that cannot be created is reported with its error number and no exception. The form keeps
// its previous settings, here the sentinel hostname.
TEST_F(SettingsPersistence, ASaveThatCannotOpenTheKeySaysSoAndTakesNothingOver) {
    Start();
    registry.createError = kRegistryAccessDenied;
    form.EditTextChanged(EditField::Username, "home.nodara.example");
    form.Action_AcceptChanges();
    EXPECT_EQ(Messages().back(), "Settings could not be saved to registry (error 5).");
    EXPECT_EQ(form.Settings().Hostname, "vlgtkiu");
}

// A failing value write throws. Hostname was written and taken over before Password failed. The
// password stays the sentinel, and the values after it, UpdateInterval among them, are never
// written.
TEST_F(SettingsPersistence, AValueThatCannotBeWrittenStopsTheSave) {
    Start();
    registry.setErrors["Password"] = kRegistryDiskFull;
    form.EditTextChanged(EditField::Username, "home.nodara.example");
    form.EditTextChanged(EditField::Password, "secret");
    try {
        form.Action_AcceptChanges();
        ADD_FAILURE() << "saved";
    } catch (const SettingsError& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to set data for 'Password'");
    }
    EXPECT_EQ(form.Settings().Hostname, "home.nodara.example");
    EXPECT_EQ(form.Settings().Password, "unsetsecret");
    EXPECT_EQ(Stored().count("UpdateInterval"), 0u);
}

}  // namespace
}  // namespace lumafort
