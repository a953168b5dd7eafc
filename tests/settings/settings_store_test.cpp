// The settings store without a window: the stored bytes, the record read back, the errors of
// values that are missing, of the wrong type or unreadable, and saves that fail part-way.
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include "settings/fixed_values.h"
#include "settings/settings_error.h"
#include "support/fixed_random.h"
#include "support/memory_registry.h"

#ifndef _WIN32
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#endif

namespace lumafort {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Hex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

const std::uint8_t kAdapter[kAdapterAddressBytes] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
const Bytes kFifteenMinutes = Hex("abaaaa2a50a9fac0");

ClientSettings Record(const std::string& host, const std::string& password,
                      std::int64_t interval = UpdateIntervalStep, bool altPort = false) {
    return ClientSettings{host, password, interval, altPort};
}

class SettingsStore : public testing::Test {
  protected:
    MemoryRegistry::Values& Stored() { return registry.keys[kSettingsKeyPath]; }

    void Save(const ClientSettings& record, RandomSource& source) {
        ASSERT_EQ(WriteSettingsStore(registry, source, kAdapter, record), kRegistrySuccess);
    }
    void Save(const ClientSettings& record) { Save(record, SystemRandomSource()); }

    StoredSettings Load() {
        StoredSettings stored;
        EXPECT_EQ(ReadSettingsStore(registry, kAdapter, stored), SettingsLoad::Loaded);
        return stored;
    }
    std::string LoadError() {
        StoredSettings stored;
        try {
            ReadSettingsStore(registry, kAdapter, stored);
        } catch (const SettingsError& error) {
            return error.what();
        }
        return "";
    }
    void PutValidSettings() {
        registry.keys.clear();
        registry.Put(kSettingsKeyPath, "Key", RegistryType::Binary, Bytes(16, 7));
        registry.Put(kSettingsKeyPath, "Password", RegistryType::Binary, Bytes(8, 7));
        registry.Put(kSettingsKeyPath, "UpdateInterval", RegistryType::Binary, kFifteenMinutes);
    }

    MemoryRegistry registry;
    FixedRandom fixed;
};

// Key and Password were computed from kTestDataKey with OpenSSL's Blowfish, outside the project.
TEST_F(SettingsStore, SavedValuesAreByteExactInTheirOrder) {
    Save(Record("home.nodara.example", "secret12x"), fixed);
    const std::string host = "home.nodara.example";
    Bytes hostname(host.begin(), host.end());
    hostname.push_back(0);
    EXPECT_EQ(Stored()["Hostname"].type, RegistryType::String);
    EXPECT_EQ(Stored()["Hostname"].data, hostname);
    EXPECT_EQ(Stored()["Password"].type, RegistryType::Binary);
    EXPECT_EQ(Stored()["Password"].data, Hex("f8a15b2aec3016d9b48e602b6123b93d"));
    EXPECT_EQ(Stored()["Key"].type, RegistryType::Binary);
    EXPECT_EQ(Stored()["Key"].data, Hex("7c862aa866f20e68f7f1fcade53df906"));
    EXPECT_EQ(Stored()["UpdateInterval"].type, RegistryType::Binary);
    EXPECT_EQ(Stored()["UpdateInterval"].data, kFifteenMinutes);
    EXPECT_EQ(Stored()["UseAltPort"].type, RegistryType::Dword);
    EXPECT_EQ(Stored()["UseAltPort"].data, Hex("00000000"));
    EXPECT_EQ(Stored()["KeyCheck"].type, RegistryType::Binary);
    EXPECT_EQ(Stored()["KeyCheck"].data, Hex("0fde8f887d50fa30"));
    EXPECT_EQ(registry.writtenNames,
              (std::vector<std::string>{"Hostname", "Password", "Key", "UpdateInterval",
                                        "UseAltPort", "KeyCheck"}));
}

TEST_F(SettingsStore, ARecordLoadsBackWhole) {
    Save(Record("home.nodara.example", "correct horse", 3 * UpdateIntervalStep, true));
    const StoredSettings stored = Load();
    EXPECT_EQ(stored.settings.Hostname, "home.nodara.example");
    EXPECT_EQ(stored.settings.Password, "correct horse");
    EXPECT_EQ(stored.settings.UpdateInterval, 3 * UpdateIntervalStep);
    EXPECT_TRUE(stored.settings.UseAltPort);
    EXPECT_TRUE(stored.useAltPortStored);
}

#ifndef _WIN32
TEST_F(SettingsStore, OpenSslUnwrapsTheStoredKeyAndPassword) {
    Save(Record("home.nodara.example", "correct horse"));
    const unsigned char kek[16] = {'L', 'u', 'm',  'a',  'F',  'o',  'r',  't',
                                   '0', '7', 0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    BF_KEY key;
    BF_set_key(&key, 16, kek);
    unsigned char dataKey[16];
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
    EXPECT_EQ(password, std::string("correct horse\0\0\0", 16));
    const unsigned char checkBlock[8] = {'K', 'e', 'y', 'C', 'h', 'e', 'c', 'k'};
    unsigned char check[8];
    BF_ecb_encrypt(checkBlock, check, &key, BF_ENCRYPT);
    EXPECT_EQ(Stored()["KeyCheck"].data, Bytes(check, check + 8));
}
#endif

// The check value tells the adapter the data key was wrapped under: a load tries the candidates
// in order and takes the first that matches; none matching leaves the password undecryptable.
TEST_F(SettingsStore, TheCheckValuePicksTheMatchingCandidate) {
    const AdapterAddress saved = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    const AdapterAddress other = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    const AdapterAddress third = {0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
    struct Case {
        const char* name;
        std::vector<AdapterAddress> candidates;
        bool undecryptable;
    };
    const Case cases[] = {
        {"first", {saved, other}, false},
        {"later", {other, third, saved}, false},
        {"absent", {other, third}, true},
    };
    Save(Record("home.nodara.example", "correct horse"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredSettings stored;
        ASSERT_EQ(ReadSettingsStore(registry, c.candidates, stored), SettingsLoad::Loaded);
        EXPECT_EQ(stored.passwordUndecryptable, c.undecryptable);
        EXPECT_EQ(stored.settings.Password, c.undecryptable ? DefaultPassword : "correct horse");
        EXPECT_EQ(stored.settings.Hostname, "home.nodara.example");
    }
}

// What the earlier program reads of a store: without a check value, or with one it would not have
// written (another size or type), the first candidate alone decides, matching or not; the other
// values read the same whether a check value is stored or not.
TEST_F(SettingsStore, AStoreWithoutAWellFormedCheckValueReadsAsBefore) {
    const AdapterAddress other = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    const AdapterAddress saved = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    Save(Record("home.nodara.example", "correct horse", 2 * UpdateIntervalStep, true));
    const RegistryValue check = Stored()["KeyCheck"];
    const RegistryValue variants[] = {
        {RegistryType::Binary, Bytes(7, 1)},
        {RegistryType::Binary, Bytes(9, 1)},
        {RegistryType::String, check.data},
    };
    StoredSettings underOther;
    Stored().erase("KeyCheck");
    ASSERT_EQ(ReadSettingsStore(registry, other.data(), underOther), SettingsLoad::Loaded);
    for (const RegistryValue& variant : variants) {
        Stored()["KeyCheck"] = variant;
        StoredSettings stored;
        ASSERT_EQ(ReadSettingsStore(registry, std::vector<AdapterAddress>{other, saved}, stored),
                  SettingsLoad::Loaded);
        EXPECT_FALSE(stored.passwordUndecryptable);
        EXPECT_EQ(stored.settings.Password, underOther.settings.Password);
        EXPECT_EQ(stored.settings.UpdateInterval, 2 * UpdateIntervalStep);
        EXPECT_TRUE(stored.settings.UseAltPort);
    }
}

TEST_F(SettingsStore, EverySaveDrawsAnotherDataKeyFromTheSystem) {
    Save(Record("home.nodara.example", "secret"));
    const Bytes firstKey = Stored()["Key"].data;
    const Bytes firstPassword = Stored()["Password"].data;
    Save(Record("home.nodara.example", "secret"));
    EXPECT_NE(Stored()["Key"].data, firstKey);
    EXPECT_NE(Stored()["Password"].data, firstPassword);
    EXPECT_EQ(Load().settings.Password, "secret");
}

TEST_F(SettingsStore, PasswordsOfEightAndNineCharactersLoadBackWhole) {
    for (const std::string password : {"12345678", "123456789"}) {
        Save(Record("home.nodara.example", password));
        EXPECT_EQ(Stored()["Password"].data.size(), password.size() == 8 ? 8u : 16u);
        EXPECT_EQ(Load().settings.Password, password);
    }
}

TEST_F(SettingsStore, NothingStoredIsToldApart) {
    StoredSettings stored;
    stored.settings.Hostname = "untouched";
    EXPECT_EQ(ReadSettingsStore(registry, kAdapter, stored), SettingsLoad::NotStored);
    EXPECT_EQ(stored.settings.Hostname, "untouched");
}

TEST_F(SettingsStore, AnEmptyKeyStopsAtTheMissingInterval) {
    registry.keys[kSettingsKeyPath];
    EXPECT_EQ(LoadError(), "Failed to get data for 'UpdateInterval'");
    Stored()["UpdateInterval"] = RegistryValue{RegistryType::Binary, kFifteenMinutes};
    const StoredSettings stored = Load();
    EXPECT_EQ(stored.settings.Hostname, "yourname.nodara.example");
    EXPECT_EQ(stored.settings.Password, "password");
    EXPECT_FALSE(stored.useAltPortStored);
}

// Win32 type numbers beyond the three the settings write.
constexpr auto kExpandString = static_cast<RegistryType>(2);
constexpr auto kDwordBigEndian = static_cast<RegistryType>(5);
constexpr auto kLink = static_cast<RegistryType>(6);
constexpr auto kMultiString = static_cast<RegistryType>(7);
constexpr auto kQword = static_cast<RegistryType>(11);
constexpr auto kNone = static_cast<RegistryType>(0);

TEST_F(SettingsStore, ValuesOfTheWrongTypeOrSizeStopTheLoad) {
    struct Case {
        const char* name;
        RegistryType type;
        Bytes data;
        const char* error;
    };
    const Case cases[] = {
        {"Hostname", RegistryType::Dword, {1, 0, 0, 0}, "Invalid data type for 'Hostname'"},
        {"Hostname", kMultiString, {'a', 0, 0}, "Invalid data type for 'Hostname'"},
        {"Key", RegistryType::String, Bytes(16, 'k'), "Invalid data type for 'Key'"},
        {"Key", kExpandString, Bytes(16, 'k'), "Invalid data type for 'Key'"},
        {"Key", kLink, Bytes(16, 'k'), "Invalid data type for 'Key'"},
        {"Key", kMultiString, Bytes(16, 'k'), "Invalid data type for 'Key'"},
        {"Key", RegistryType::Dword, Bytes(16, 1), "Invalid data type for 'Key'"},
        {"Key", kDwordBigEndian, Bytes(16, 1), "Invalid data type for 'Key'"},
        {"Key", kQword, Bytes(16, 1), "Invalid data type for 'Key'"},
        {"Password", RegistryType::String, Bytes(8, 'p'), "Invalid data type for 'Password'"},
        {"Password", kMultiString, Bytes(8, 'p'), "Invalid data type for 'Password'"},
        {"Password", kQword, Bytes(8, 1), "Invalid data type for 'Password'"},
        {"UpdateInterval", RegistryType::String, kFifteenMinutes,
         "Invalid data type for 'UpdateInterval'"},
        {"UpdateInterval", kQword, kFifteenMinutes, "Invalid data type for 'UpdateInterval'"},
        {"UpdateInterval", RegistryType::Binary, Bytes(4, 0),
         "Invalid data type for 'UpdateInterval'"},
        {"UpdateInterval", RegistryType::Binary, Bytes(9, 0),
         "Failed to get data for 'UpdateInterval'"},
        {"UseAltPort", RegistryType::Binary, {1, 0, 0, 0}, "Invalid data type for 'UseAltPort'"},
        {"UseAltPort", RegistryType::Dword, {1, 0, 0, 0, 0}, "Failed to get data for 'UseAltPort'"},
        {"UpdateOnNetworkChange",
         RegistryType::String,
         {'1', 0},
         "Invalid data type for 'UpdateOnNetworkChange'"},
        {"UpdateOnNetworkChange",
         RegistryType::Dword,
         {0, 0},
         "Invalid data type for 'UpdateOnNetworkChange'"},
    };
    for (const Case& c : cases) {
        PutValidSettings();
        registry.Put(kSettingsKeyPath, c.name, c.type, c.data);
        EXPECT_EQ(LoadError(), c.error) << c.name << " type " << static_cast<int>(c.type);
        EXPECT_EQ(registry.openKeyCount, 0) << c.error;
    }
}

TEST_F(SettingsStore, BinaryKeyAndPasswordOfNoFixedTypeAreRead) {
    for (const RegistryType type : {RegistryType::Binary, kNone}) {
        Save(Record("home.nodara.example", "secret"));
        Stored()["Key"].type = type;
        Stored()["Password"].type = type;
        EXPECT_EQ(Load().settings.Password, "secret") << static_cast<int>(type);
    }
}

TEST_F(SettingsStore, ShortOrMalformedKeyAndPasswordGiveTheDefaultPassword) {
    const std::pair<Bytes, Bytes> cases[] = {
        {Bytes(15, 1), Bytes(8, 1)},  // key too short
        {Bytes(16, 1), Bytes(7, 1)},  // not a multiple of 8
        {Bytes(16, 1), Bytes()},      // no blocks
    };
    for (const auto& [key, password] : cases) {
        PutValidSettings();
        registry.Put(kSettingsKeyPath, "Key", RegistryType::Binary, key);
        registry.Put(kSettingsKeyPath, "Password", RegistryType::Binary, password);
        EXPECT_EQ(Load().settings.Password, "password");
    }
}

TEST_F(SettingsStore, ReadFailuresOtherThanNotFoundCarryTheirNumber) {
    registry.openError = kRegistryAccessDenied;
    EXPECT_EQ(LoadError(), "Settings could not be read from registry (error 5).");
    registry.openError = kRegistrySuccess;
    PutValidSettings();
    registry.queryErrors["Key"] = kRegistryIoFailed;
    EXPECT_EQ(LoadError(), "Settings could not be read from registry (error 1016).");
}

// Writing "Key" fails after "Password" was replaced: the old password is written back, so that
// it still decrypts under the old data key.
TEST_F(SettingsStore, AFailedWriteLeavesThePreviousSettingsLoadable) {
    Save(Record("old.nodara.example", "old secret", 2 * UpdateIntervalStep, true));
    const MemoryRegistry::Values before = Stored();
    registry.setErrors["Key"] = kRegistryDiskFull;
    try {
        WriteSettingsStore(registry, SystemRandomSource(), kAdapter,
                           Record("new.nodara.example", "new secret"));
        ADD_FAILURE() << "saved";
    } catch (const SettingsError& error) {
        EXPECT_EQ(std::string(error.what()), "Failed to set data for 'Key'");
    }
    registry.setErrors.clear();
    const StoredSettings stored = Load();
    EXPECT_EQ(stored.settings.Hostname, "old.nodara.example");
    EXPECT_EQ(stored.settings.Password, "old secret");
    EXPECT_EQ(stored.settings.UpdateInterval, 2 * UpdateIntervalStep);
    EXPECT_TRUE(stored.settings.UseAltPort);
    for (const auto& [name, value] : before) {
        EXPECT_EQ(Stored()[name].data, value.data) << name;
    }
}

TEST_F(SettingsStore, AFailingGeneratorStoresNothing) {
    Save(Record("old.nodara.example", "old secret"));
    const MemoryRegistry::Values before = Stored();
    registry.writtenNames.clear();
    fixed.error = 0x80090020;  // NTE_FAIL
    try {
        WriteSettingsStore(registry, fixed, kAdapter, Record("new.nodara.example", "new"));
        ADD_FAILURE() << "saved";
    } catch (const SettingsError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Settings were not saved: no random key could be drawn (error 2148073504).");
    }
    EXPECT_TRUE(registry.writtenNames.empty());
    EXPECT_EQ(Stored().size(), before.size());
    EXPECT_EQ(Stored()["Key"].data, before.at("Key").data);
}

TEST_F(SettingsStore, AKeyThatCannotBeCreatedIsReportedAndNothingWritten) {
    registry.createError = kRegistryAccessDenied;
    EXPECT_EQ(WriteSettingsStore(registry, fixed, kAdapter, Record("h.example", "p")),
              kRegistryAccessDenied);
    EXPECT_TRUE(registry.keys.empty());
}

TEST_F(SettingsStore, AnyNonZeroAltPortReadsAsSet) {
    Save(Record("home.nodara.example", "secret"));
    Stored()["UseAltPort"].data = {0, 0, 2, 0};
    EXPECT_TRUE(Load().settings.UseAltPort);
    Stored().erase("UseAltPort");
    EXPECT_FALSE(Load().useAltPortStored);
}

TEST_F(SettingsStore, TheNetworkSwitchIsOnUnlessStoredAsZeroAndASaveKeepsIt) {
    Save(Record("home.nodara.example", "secret"));
    EXPECT_TRUE(Load().updateOnNetworkChange);
    EXPECT_EQ(Stored().count("UpdateOnNetworkChange"), 0u);  // a save adds no new value

    ASSERT_EQ(WriteSettingsSwitch(registry, kUpdateOnNetworkChangeValue, false), kRegistrySuccess);
    EXPECT_EQ(Stored()["UpdateOnNetworkChange"],
              (RegistryValue{RegistryType::Dword, Hex("00000000")}));
    Save(Record("home.nodara.example", "other"));
    EXPECT_FALSE(Load().updateOnNetworkChange);

    ASSERT_EQ(WriteSettingsSwitch(registry, kUpdateOnNetworkChangeValue, true), kRegistrySuccess);
    EXPECT_EQ(Stored()["UpdateOnNetworkChange"].data, Hex("01000000"));
    Stored()["UpdateOnNetworkChange"].data = Hex("00010000");
    EXPECT_TRUE(Load().updateOnNetworkChange);
}

}  // namespace
}  // namespace lumafort
