// The settings store without a window: the stored bytes, the record read back, the errors of
// values that are missing, of the wrong type or unreadable, and saves that fail part-way.
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include <optional>

#include "settings/fixed_values.h"
#include "settings/password_cipher.h"
#include "settings/settings_error.h"
#include "settings/settings_rules.h"
#include "support/fixed_random.h"
#include "support/memory_registry.h"

#ifndef _WIN32
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#endif

namespace lumafort {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns a hex string into bytes two digits at a time; a trailing odd digit is dropped, and a
// non-hex pair throws from std::stoi.
Bytes Hex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Every test that passes kAdapter wraps and unwraps the data key under these six bytes, so saves
// and loads in one test agree.
const std::uint8_t kAdapter[kAdapterAddressBytes] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
// The bytes a save stores in "UpdateInterval" for one UpdateIntervalStep; the tests use them to
// plant a valid interval by hand.
const Bytes kFifteenMinutes = Hex("abaaaa2a50a9fac0");

// Builds a record whose interval defaults to one step and whose alternate port is off, so most
// tests state only a host and a password.
ClientSettings Record(const std::string& host, const std::string& password,
                      std::int64_t interval = UpdateIntervalStep, bool altPort = false) {
    return ClientSettings{host, password, interval, altPort};
}

// Each test gets its own in-memory registry and a fixed random source, so stored bytes are
// repeatable whenever `fixed` is passed.
class SettingsStore : public testing::Test {
  protected:
    // operator[] creates an empty entry for the settings key if none exists, which some tests rely
    // on to make an empty key.
    MemoryRegistry::Values& Stored() { return registry.keys[kSettingsKeyPath]; }

    // The save must report success here; a save that throws escapes to the test instead.
    void Save(const ClientSettings& record, RandomSource& source) {
        ASSERT_EQ(WriteSettingsStore(registry, source, kAdapter, record), kRegistrySuccess);
    }
    // Draws the data key from the system, so two such saves store different Key and Password
    // bytes.
    void Save(const ClientSettings& record) { Save(record, SystemRandomSource()); }

    StoredSettings Load() {
        StoredSettings stored;
        // Only a load that finds a record passes; NotStored or an exception fails the test.
        EXPECT_EQ(ReadSettingsStore(registry, kAdapter, stored), SettingsLoad::Loaded);
        return stored;
    }
    // Returns the SettingsError message of a failing load, or an empty string when the load does
    // not throw.
    std::string LoadError() {
        StoredSettings stored;
        try {
            ReadSettingsStore(registry, kAdapter, stored);
        } catch (const SettingsError& error) {
            return error.what();
        }
        return "";
    }
    // Lays down the smallest store that loads: a 16-byte key, one 8-byte password block and a
    // one-step interval, with no host name or alternate port value. Tests then overwrite one value
    // to see that value alone cause an error.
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
    // String values are stored with their terminating NUL.
    hostname.push_back(0);
    EXPECT_EQ(Stored()["Hostname"].type, RegistryType::String);
    EXPECT_EQ(Stored()["Hostname"].data, hostname);
    EXPECT_EQ(Stored()["Password"].type, RegistryType::Binary);
    // A nine-character password is padded out to two 8-byte blocks, 16 bytes.
    EXPECT_EQ(Stored()["Password"].data, Hex("f8c329d4ed512401fddedf17895001f5"));
    EXPECT_EQ(Stored()["Key"].type, RegistryType::Binary);
    EXPECT_EQ(Stored()["Key"].data, Hex("7c862aa866f20e68f7f1fcade53df906"));
    EXPECT_EQ(Stored()["UpdateInterval"].type, RegistryType::Binary);
    EXPECT_EQ(Stored()["UpdateInterval"].data, kFifteenMinutes);
    EXPECT_EQ(Stored()["UseAltPort"].type, RegistryType::Dword);
    // A false alternate-port switch is stored as a DWORD of four zero bytes.
    EXPECT_EQ(Stored()["UseAltPort"].data, Hex("00000000"));
    EXPECT_EQ(Stored()["KeyCheck"].type, RegistryType::Binary);
    EXPECT_EQ(Stored()["KeyCheck"].data, Hex("0fde8f887d50fa30"));
    // The check value is removed before Password and Key are replaced and written last, so a save
    // cut short between them never leaves a check value beside a key it does not name.
    EXPECT_EQ(registry.writtenNames,
              (std::vector<std::string>{"Hostname", "-KeyCheck", "Password", "Key",
                                        "UpdateInterval", "UseAltPort", "KeyCheck"}));
}

TEST_F(SettingsStore, ARecordLoadsBackWhole) {
    Save(Record("home.nodara.example", "correct horse", 3 * UpdateIntervalStep, true));
    const StoredSettings stored = Load();
    EXPECT_EQ(stored.settings.Hostname, "home.nodara.example");
    EXPECT_EQ(stored.settings.Password, "correct horse");
    EXPECT_EQ(stored.settings.UpdateInterval, 3 * UpdateIntervalStep);
    EXPECT_TRUE(stored.settings.UseAltPort);
    // useAltPortStored tells that the value was present, apart from what it held.
    EXPECT_TRUE(stored.useAltPortStored);
}

#ifndef _WIN32
// Unwraps the stored values with OpenSSL alone: the key-encryption key is ten fixed bytes followed
// by the six bytes of kAdapter.
TEST_F(SettingsStore, OpenSslUnwrapsTheStoredKeyAndPassword) {
    Save(Record("home.nodara.example", "correct horse"));
    const unsigned char kek[16] = {'L', 'u', 'm',  'a',  'F',  'o',  'r',  't',
                                   '0', '7', 0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    BF_KEY key;
    BF_set_key(&key, 16, kek);
    unsigned char dataKey[16];
    // The 16-byte Key value is two ECB blocks, decrypted one at a time to give the data key.
    BF_ecb_encrypt(Stored()["Key"].data.data(), dataKey, &key, BF_DECRYPT);
    BF_ecb_encrypt(Stored()["Key"].data.data() + 8, dataKey + 8, &key, BF_DECRYPT);
    BF_set_key(&key, 16, dataKey);
    std::string password;
    const Bytes& blocks = Stored()["Password"].data;
    // Each 8-byte password block is decrypted on its own under the data key, in ECB mode.
    for (std::size_t offset = 0; offset < blocks.size(); offset += 8) {
        unsigned char plain[8];
        BF_ecb_encrypt(blocks.data() + offset, plain, &key, BF_DECRYPT);
        password.append(reinterpret_cast<const char*>(plain), 8);
    }
    // The thirteen characters come back padded with zero bytes to the end of their second block.
    EXPECT_EQ(password, std::string("correct horse\0\0\0", 16));
    const unsigned char checkBlock[8] = {'K', 'e', 'y', 'C', 'h', 'e', 'c', 'k'};
    unsigned char check[8];
    // The check value is the fixed block "KeyCheck" encrypted under the data key, so it can
    // confirm an unwrapped key without decrypting the password.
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
    // One save with the fixed source serves all three cases; each case only reads.
    Save(Record("home.nodara.example", "correct horse"), fixed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredSettings stored;
        // This overload tries each candidate adapter in the order given.
        ASSERT_EQ(ReadSettingsStore(registry, c.candidates, stored), SettingsLoad::Loaded);
        EXPECT_EQ(stored.passwordUndecryptable, c.undecryptable);
        // With no matching candidate the password is not decrypted at all; DefaultPassword stands
        // in its place while the host name still loads.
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
    // The well-formed check value is copied first so that the third variant can hold its bytes
    // under a String type.
    const RegistryValue check = Stored()["KeyCheck"];
    const RegistryValue variants[] = {
        {RegistryType::Binary, Bytes(7, 1)},
        {RegistryType::Binary, Bytes(9, 1)},
        {RegistryType::String, check.data},
    };
    StoredSettings underOther;
    // With no check value and the wrong adapter alone, this load shows what the password blocks
    // decrypt to under `other`; later loads are compared with it.
    Stored().erase("KeyCheck");
    // The pointer overload reads with the one adapter it is given.
    ASSERT_EQ(ReadSettingsStore(registry, other.data(), underOther), SettingsLoad::Loaded);
    for (const RegistryValue& variant : variants) {
        Stored()["KeyCheck"] = variant;
        StoredSettings stored;
        ASSERT_EQ(ReadSettingsStore(registry, std::vector<AdapterAddress>{other, saved}, stored),
                  SettingsLoad::Loaded);
        // Without a usable check value the password is not flagged undecryptable, even though
        // `other` unwrapped the wrong key.
        EXPECT_FALSE(stored.passwordUndecryptable);
        // The first candidate alone decided: `saved`, second in the list, never got its turn.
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
    // The second save drew a new data key, so both the wrapped key and the password blocks change
    // while the password does not.
    EXPECT_NE(Stored()["Key"].data, firstKey);
    EXPECT_NE(Stored()["Password"].data, firstPassword);
    EXPECT_EQ(Load().settings.Password, "secret");
}

TEST_F(SettingsStore, PasswordsOfEightAndNineCharactersLoadBackWhole) {
    // Eight characters fill one block exactly and need no padding block; nine need a second block.
    for (const std::string password : {"12345678", "123456789"}) {
        Save(Record("home.nodara.example", password));
        EXPECT_EQ(Stored()["Password"].data.size(), password.size() == 8 ? 8u : 16u);
        // A full last block with no zero byte still loads back whole.
        EXPECT_EQ(Load().settings.Password, password);
    }
}

TEST_F(SettingsStore, NothingStoredIsToldApart) {
    StoredSettings stored;
    stored.settings.Hostname = "untouched";
    // An absent key reads as NotStored and leaves the output record as it was.
    EXPECT_EQ(ReadSettingsStore(registry, kAdapter, stored), SettingsLoad::NotStored);
    EXPECT_EQ(stored.settings.Hostname, "untouched");
}

// The installer creates the key before anything is stored in it: a key without any of the
// record's five values holds no settings, whatever else it holds, and its switches still count.
TEST_F(SettingsStore, AKeyWithoutAnyRecordValueHoldsNoSettings) {
    const RegistryValue off = {RegistryType::Dword, Hex("00000000")};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, RegistryValue>> values;
        bool notifications;
        bool updateOnNetworkChange;
    };
    const Case cases[] = {
        {"no value at all", {}, true, true},
        {"Notifications off", {{"Notifications", off}}, false, true},
        {"UpdateOnNetworkChange off", {{"UpdateOnNetworkChange", off}}, true, false},
        {"a check value", {{"KeyCheck", {RegistryType::Binary, Bytes(8, 1)}}}, true, true},
        {"all of ours",
         {{"Notifications", off},
          {"UpdateOnNetworkChange", off},
          {"KeyCheck", {RegistryType::Binary, Bytes(8, 1)}}},
         false,
         false},
        {"a malformed switch", {{"Notifications", {RegistryType::String, {'0', 0}}}}, true, true},
        {"someone else's value", {{"Colour", {RegistryType::String, {'r', 0}}}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.keys.clear();
        // Creates the settings key with no values in it, as the installer leaves it.
        registry.keys[kSettingsKeyPath];
        for (const auto& [name, value] : c.values) {
            Stored()[name] = value;
        }
        StoredSettings stored;
        stored.settings.Hostname = "untouched";
        // A key holding only switches, a check value or foreign values has no record, so no host
        // name is read.
        EXPECT_EQ(ReadSettingsStore(registry, kAdapter, stored), SettingsLoad::NotStored);
        EXPECT_EQ(stored.settings.Hostname, "untouched");
        // Well-formed switches are still read from such a key, while a malformed one leaves the
        // default, on.
        EXPECT_EQ(stored.notifications, c.notifications);
        EXPECT_EQ(stored.updateOnNetworkChange, c.updateOnNetworkChange);
        // Every key the read opened is closed again, on this path too.
        EXPECT_EQ(registry.openKeyCount, 0);
    }
}

// One of the record's values is enough to make it a record, read by the strict rule: without
// "UpdateInterval" it stops there.
TEST_F(SettingsStore, AKeyWithSomeRecordValuesKeepsTheStrictRule) {
    // Each entry alone makes the key a record, even a Hostname with no bytes at all.
    const std::pair<const char*, RegistryValue> lone[] = {
        {"Hostname", {RegistryType::String, {'h', 0}}},
        {"Password", {RegistryType::Binary, Bytes(8, 1)}},
        {"Key", {RegistryType::Binary, Bytes(16, 1)}},
        {"UseAltPort", {RegistryType::Dword, Hex("01000000")}},
        {"Hostname", {RegistryType::String, {}}},
    };
    for (const auto& [name, value] : lone) {
        registry.keys.clear();
        Stored()[name] = value;
        // A record without "UpdateInterval" fails on that value, whatever else it holds.
        EXPECT_EQ(LoadError(), "Failed to get data for 'UpdateInterval'") << name;
    }
    registry.keys.clear();
    // "UpdateInterval" is the only value a record needs; the rest fall back to defaults.
    Stored()["UpdateInterval"] = RegistryValue{RegistryType::Binary, kFifteenMinutes};
    const StoredSettings stored = Load();
    EXPECT_EQ(stored.settings.Hostname, "yourname.nodara.example");
    EXPECT_EQ(stored.settings.Password, "password");
    // The default password still counts as usable when no key or password is stored.
    EXPECT_TRUE(stored.PasswordUsable());
    EXPECT_FALSE(stored.useAltPortStored);
}

// Win32 type numbers beyond the three the settings write.
constexpr auto kExpandString = static_cast<RegistryType>(2);
constexpr auto kDwordBigEndian = static_cast<RegistryType>(5);
constexpr auto kLink = static_cast<RegistryType>(6);
constexpr auto kMultiString = static_cast<RegistryType>(7);
constexpr auto kQword = static_cast<RegistryType>(11);
constexpr auto kNone = static_cast<RegistryType>(0);

// Wrong types raise "Invalid data type", and sizes beyond what a save writes raise "Failed to get
// data". A 4-byte binary interval is still reported as a wrong type.
TEST_F(SettingsStore, ValuesOfTheWrongTypeOrSizeStopTheLoad) {
    struct Case {
        const char* name;
        RegistryType type;
        Bytes data;
        const char* error;
    };
    // The last three cases sit just past the limits: a 257-byte host name string, a password one
    // 8-byte block past 4096 bytes, and a 4097-byte key.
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
        {"Hostname", RegistryType::String, Bytes(257, 'h'), "Failed to get data for 'Hostname'"},
        {"Password", RegistryType::Binary, Bytes(4104, 1), "Failed to get data for 'Password'"},
        {"Key", RegistryType::Binary, Bytes(4097, 1), "Failed to get data for 'Key'"},
    };
    for (const Case& c : cases) {
        // Each case starts again from the valid store and overwrites one value.
        PutValidSettings();
        registry.Put(kSettingsKeyPath, c.name, c.type, c.data);
        EXPECT_EQ(LoadError(), c.error) << c.name << " type " << static_cast<int>(c.type);
        // The key is closed even when the load throws.
        EXPECT_EQ(registry.openKeyCount, 0) << c.error;
    }
}

TEST_F(SettingsStore, BinaryKeyAndPasswordOfNoFixedTypeAreRead) {
    // A Key and Password stored with no type at all read the same as binary ones.
    for (const RegistryType type : {RegistryType::Binary, kNone}) {
        Save(Record("home.nodara.example", "secret"));
        Stored()["Key"].type = type;
        Stored()["Password"].type = type;
        EXPECT_EQ(Load().settings.Password, "secret") << static_cast<int>(type);
    }
}

TEST_F(SettingsStore, ShortOrMalformedKeyAndPasswordGiveTheDefaultPassword) {
    // Key and password of an unusable size are not an error: the load goes on and the default
    // password is used.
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
    // The failure to open the key reports the error code, here 5; a failure reading one value
    // reports its own code, here 1016.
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
    // Only the write of "Key" fails; the writes before it have already succeeded.
    registry.setErrors["Key"] = kRegistryDiskFull;
    try {
        WriteSettingsStore(registry, SystemRandomSource(), kAdapter,
                           Record("new.nodara.example", "new secret"));
        ADD_FAILURE() << "saved";
    } catch (const SettingsError& error) {
        // A failed value write throws, naming the value.
        EXPECT_EQ(std::string(error.what()), "Failed to set data for 'Key'");
    }
    registry.setErrors.clear();
    const StoredSettings stored = Load();
    EXPECT_EQ(stored.settings.Hostname, "old.nodara.example");
    EXPECT_EQ(stored.settings.Password, "old secret");
    EXPECT_EQ(stored.settings.UpdateInterval, 2 * UpdateIntervalStep);
    EXPECT_TRUE(stored.settings.UseAltPort);
    // Every value stored before the save reads back byte for byte, the password blocks among them.
    for (const auto& [name, value] : before) {
        EXPECT_EQ(Stored()[name].data, value.data) << name;
    }
}

TEST_F(SettingsStore, AFailingGeneratorStoresNothing) {
    Save(Record("old.nodara.example", "old secret"));
    const MemoryRegistry::Values before = Stored();
    // Clearing the log leaves only this save's writes in it.
    registry.writtenNames.clear();
    // The fixed source now fails every draw with this error code.
    fixed.error = 0x80090020;  // NTE_FAIL
    try {
        WriteSettingsStore(registry, fixed, kAdapter, Record("new.nodara.example", "new"));
        ADD_FAILURE() << "saved";
    } catch (const SettingsError& error) {
        // The generator's error code appears in decimal: 0x80090020 is 2148073504.
        EXPECT_EQ(std::string(error.what()),
                  "Settings were not saved: no random key could be drawn (error 2148073504).");
    }
    // The key is drawn before the first write, so a failed draw writes nothing and removes
    // nothing.
    EXPECT_TRUE(registry.writtenNames.empty());
    EXPECT_EQ(Stored().size(), before.size());
    EXPECT_EQ(Stored()["Key"].data, before.at("Key").data);
}

TEST_F(SettingsStore, AKeyThatCannotBeCreatedIsReportedAndNothingWritten) {
    registry.createError = kRegistryAccessDenied;
    // A key that cannot be created is reported through the return value rather than an exception.
    EXPECT_EQ(WriteSettingsStore(registry, fixed, kAdapter, Record("h.example", "p")),
              kRegistryAccessDenied);
    EXPECT_TRUE(registry.keys.empty());
}

TEST_F(SettingsStore, AnyNonZeroAltPortReadsAsSet) {
    Save(Record("home.nodara.example", "secret"));
    // Any non-zero byte in the DWORD reads as set, not only a first byte of 1.
    Stored()["UseAltPort"].data = {0, 0, 2, 0};
    EXPECT_TRUE(Load().settings.UseAltPort);
    Stored().erase("UseAltPort");
    // With the value removed the switch reads off and useAltPortStored is false.
    EXPECT_FALSE(Load().useAltPortStored);
}

TEST_F(SettingsStore, TheNetworkSwitchIsOnUnlessStoredAsZeroAndASaveKeepsIt) {
    Save(Record("home.nodara.example", "secret"));
    EXPECT_TRUE(Load().updateOnNetworkChange);
    // A save writes only the record's values and adds no switch.
    EXPECT_EQ(Stored().count("UpdateOnNetworkChange"), 0u);  // a save adds no new value

    // Switches are written on their own, as a DWORD of 0 or 1.
    ASSERT_EQ(WriteSettingsSwitch(registry, kUpdateOnNetworkChangeValue, false), kRegistrySuccess);
    EXPECT_EQ(Stored()["UpdateOnNetworkChange"],
              (RegistryValue{RegistryType::Dword, Hex("00000000")}));
    // A later save leaves the switch as it was.
    Save(Record("home.nodara.example", "other"));
    EXPECT_FALSE(Load().updateOnNetworkChange);

    ASSERT_EQ(WriteSettingsSwitch(registry, kUpdateOnNetworkChangeValue, true), kRegistrySuccess);
    EXPECT_EQ(Stored()["UpdateOnNetworkChange"].data, Hex("01000000"));
    // Any non-zero DWORD keeps the switch on; only zero turns it off.
    Stored()["UpdateOnNetworkChange"].data = Hex("00010000");
    EXPECT_TRUE(Load().updateOnNetworkChange);
}

// Users add the switches by hand: one of another type or size reads as absent and is named, and
// the record loads as it would without it.
TEST_F(SettingsStore, MalformedSwitchesOfOursReadAsAbsentAndAreNamed) {
    // Each value has a wrong type or a size other than four bytes: a string, binary bytes, a short
    // and a long DWORD, and a QWORD.
    const RegistryValue malformed[] = {
        {RegistryType::String, {'0', 0}},   {RegistryType::Binary, Hex("00000000")},
        {RegistryType::Dword, Hex("0000")}, {RegistryType::Dword, Hex("0000000000")},
        {kQword, Hex("0000000000000000")},
    };
    for (const char* name : {"Notifications", "UpdateOnNetworkChange"}) {
        for (const RegistryValue& value : malformed) {
            SCOPED_TRACE(std::string(name) + " type " +
                         std::to_string(static_cast<int>(value.type)) + " size " +
                         std::to_string(value.data.size()));
            registry.keys.clear();
            Save(Record("home.nodara.example", "secret", 2 * UpdateIntervalStep));
            Stored()[name] = value;
            const StoredSettings stored = Load();
            // The malformed value is named in ignoredValues, once, and nothing else is.
            EXPECT_EQ(stored.ignoredValues, std::vector<std::string>{name});
            // Read as absent, the malformed switch leaves both switches at their default, on.
            EXPECT_TRUE(stored.notifications);
            EXPECT_TRUE(stored.updateOnNetworkChange);
            EXPECT_EQ(stored.settings.Password, "secret");
            EXPECT_EQ(stored.settings.UpdateInterval, 2 * UpdateIntervalStep);
        }
    }
    registry.keys.clear();
    Save(Record("home.nodara.example", "secret"));
    // A well-formed zero switch is not ignored.
    Stored()["Notifications"] = RegistryValue{RegistryType::Dword, Hex("00000000")};
    EXPECT_TRUE(Load().ignoredValues.empty());
}

// The heartbeat URL beside the record: a string of printable characters, written and removed on
// its own; stored any other way it reads as none and is named, and the record loads all the same.
TEST_F(SettingsStore, TheHeartbeatUrlIsAPrintableStringBesideTheRecord) {
    Save(Record("home.nodara.example", "secret"));
    // WriteSettingsText stores the URL beside the record without touching it.
    ASSERT_EQ(WriteSettingsText(registry, "HeartbeatUrl", "https://hc.example/abc"),
              kRegistrySuccess);
    EXPECT_EQ(Load().heartbeatUrl, "https://hc.example/abc");
    EXPECT_EQ(Load().settings.Password, "secret");
    // Refused: a DWORD, a string with a space, one with a newline, and a string one byte past
    // kMaxHeartbeatUrlBytes.
    const RegistryValue malformed[] = {
        {RegistryType::Dword, Hex("01000000")},
        {RegistryType::String, {'h', 't', ' ', 'x', 0}},
        {RegistryType::String, {'h', '\n', 0}},
        {RegistryType::String, Bytes(kMaxHeartbeatUrlBytes + 1, 'a')},
    };
    for (const RegistryValue& value : malformed) {
        Stored()["HeartbeatUrl"] = value;
        const StoredSettings stored = Load();
        EXPECT_EQ(stored.heartbeatUrl, "");
        EXPECT_EQ(stored.ignoredValues, std::vector<std::string>{"HeartbeatUrl"});
        EXPECT_EQ(stored.settings.Password, "secret");
    }
    // Writing empty text removes the value rather than storing an empty string.
    ASSERT_EQ(WriteSettingsText(registry, "HeartbeatUrl", ""), kRegistrySuccess);
    EXPECT_EQ(Stored().count("HeartbeatUrl"), 0u);
    // Once the value is removed nothing is named as ignored.
    EXPECT_TRUE(Load().ignoredValues.empty());
}

// The route preference beside the record: each value as users may store it by hand. Anything
// but a DWORD of 0, 4 or 6 is automatic and named; nothing stops the load.
TEST_F(SettingsStore, TheRoutePreferenceReadsBesideTheRecordAndNeverFailsTheLoad) {
    struct Case {
        const char* name;
        RegistryValue value;
        AddressFamily family;
        bool useTemporary;
        const char* interfaceName;
        bool ignored;
    };
    // The family is a DWORD of 0, 4 or 6; 5, a wrong size, a string, or 6 with its top byte set
    // all read as automatic and are named. UseTemporaryIPv6 must be a DWORD, and Interface a
    // string within kMaxInterfaceNameBytes, where an empty string is valid.
    const Case cases[] = {
        {"AddressFamily",
         {RegistryType::Dword, Hex("00000000")},
         AddressFamily::Automatic,
         false,
         "",
         false},
        {"AddressFamily",
         {RegistryType::Dword, Hex("04000000")},
         AddressFamily::Ipv4,
         false,
         "",
         false},
        {"AddressFamily",
         {RegistryType::Dword, Hex("06000000")},
         AddressFamily::Ipv6,
         false,
         "",
         false},
        {"AddressFamily",
         {RegistryType::Dword, Hex("05000000")},
         AddressFamily::Automatic,
         false,
         "",
         true},
        {"AddressFamily",
         {RegistryType::Dword, Hex("06000001")},
         AddressFamily::Automatic,
         false,
         "",
         true},
        {"AddressFamily",
         {RegistryType::String, {'6', 0}},
         AddressFamily::Automatic,
         false,
         "",
         true},
        {"AddressFamily",
         {RegistryType::Dword, Hex("0600")},
         AddressFamily::Automatic,
         false,
         "",
         true},
        {"UseTemporaryIPv6",
         {RegistryType::Dword, Hex("01000000")},
         AddressFamily::Automatic,
         true,
         "",
         false},
        {"UseTemporaryIPv6",
         {RegistryType::Dword, Hex("00000000")},
         AddressFamily::Automatic,
         false,
         "",
         false},
        {"UseTemporaryIPv6",
         {RegistryType::Binary, Hex("01")},
         AddressFamily::Automatic,
         false,
         "",
         true},
        {"Interface",
         {RegistryType::String, {'w', 'g', '0', 0}},
         AddressFamily::Automatic,
         false,
         "wg0",
         false},
        {"Interface", {RegistryType::String, {0}}, AddressFamily::Automatic, false, "", false},
        {"Interface",
         {RegistryType::Dword, Hex("01000000")},
         AddressFamily::Automatic,
         false,
         "",
         true},
        {"Interface",
         {RegistryType::String, Bytes(kMaxInterfaceNameBytes + 1, 'x')},
         AddressFamily::Automatic,
         false,
         "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + (" " + std::to_string(c.value.data.size())));
        registry.keys.clear();
        Save(Record("home.nodara.example", "secret"));
        // The value is planted after a fresh save, so the record beside it is always well formed.
        Stored()[c.name] = c.value;
        const StoredSettings stored = Load();
        EXPECT_EQ(stored.route.family, c.family);
        EXPECT_EQ(stored.route.useTemporaryIpv6, c.useTemporary);
        EXPECT_EQ(stored.route.interfaceName, c.interfaceName);
        // Only the planted value, when malformed, is named; a valid one leaves the list empty.
        EXPECT_EQ(stored.ignoredValues,
                  c.ignored ? std::vector<std::string>{c.name} : std::vector<std::string>{});
        // Whatever the route value holds, the record still loads with its password.
        EXPECT_EQ(stored.settings.Password, "secret");
    }
    // Written one at a time, each leaves the record and the others as they are.
    registry.keys.clear();
    Save(Record("home.nodara.example", "secret"));
    // Each write changes only its own value, so two in a row leave both in place.
    ASSERT_EQ(WriteAddressFamily(registry, AddressFamily::Ipv6), kRegistrySuccess);
    ASSERT_EQ(WriteInterfaceName(registry, "eth1"), kRegistrySuccess);
    EXPECT_EQ(Stored()["AddressFamily"], (RegistryValue{RegistryType::Dword, Hex("06000000")}));
    EXPECT_EQ(Stored()["Interface"],
              (RegistryValue{RegistryType::String, {'e', 't', 'h', '1', 0}}));
    const StoredSettings stored = Load();
    EXPECT_EQ(stored.route.family, AddressFamily::Ipv6);
    EXPECT_EQ(stored.route.interfaceName, "eth1");
    EXPECT_EQ(stored.settings.Password, "secret");
}

// A writer killed before any one value of a save leaves the old password or the new one, never
// a check value beside a key it does not name. Killed between "Password" and "Key", it leaves the
// new blocks under the old key without a check value, as a store of the earlier program: what
// they decrypt to is sent only when it looks like a password (no zero byte before the end, or
// zero bytes to the end), and is neither password.
TEST_F(SettingsStore, ASaveCutShortAnywhereLeavesNoStaleCheckValue) {
    enum class Left { Old, New, Mixed };
    const std::pair<const char*, Left> cases[] = {
        {"Hostname", Left::Old}, {"-KeyCheck", Left::Old},      {"Password", Left::Old},
        {"Key", Left::Mixed},    {"UpdateInterval", Left::New}, {"UseAltPort", Left::New},
        {"KeyCheck", Left::New},
    };
    // Each case crashes the writer just before one named write of the log; "-KeyCheck" is the
    // removal of the old check value.
    for (const auto& [crashBefore, left] : cases) {
        SCOPED_TRACE(crashBefore);
        registry.keys.clear();
        Save(Record("home.nodara.example", "old secret"));
        // The registry throws RegistryCrash before that write happens, leaving all earlier writes
        // in place.
        registry.crashBefore = crashBefore;
        EXPECT_THROW(WriteSettingsStore(registry, SystemRandomSource(), kAdapter,
                                        Record("home.nodara.example", "new secret")),
                     RegistryCrash);
        registry.crashBefore.clear();
        const StoredSettings stored = Load();
        // After any crash the load finds a check value matching the key, or none at all, so the
        // password is never flagged undecryptable.
        EXPECT_FALSE(stored.passwordUndecryptable);
        if (left == Left::Mixed) {
            // Crashing before "Key" leaves the new password blocks under the old key, with the
            // check value already removed.
            EXPECT_EQ(Stored().count("KeyCheck"), 0u);
            EXPECT_NE(stored.settings.Password, "old secret");
            EXPECT_NE(stored.settings.Password, "new secret");
        } else {
            // The other cases leave a store as one whole save wrote it: the old one up to
            // "Password", the new one from "UpdateInterval" on.
            EXPECT_TRUE(stored.PasswordUsable());
            EXPECT_EQ(stored.settings.Password, left == Left::Old ? "old secret" : "new secret");
        }
    }
}

// A check value that names no candidate's key, beside a key and password that the table-order
// adapter decrypts (a writer that knows no check value rewrote them): the password is used when
// its zero bytes show it ends where a saved password would.
TEST_F(SettingsStore, AStaleCheckValueFallsBackToTheTableOrderAdapter) {
    const AdapterAddress saved = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    const AdapterAddress other = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    struct Case {
        const char* name;
        std::string password;
        std::vector<AdapterAddress> candidates;
        bool usable;
    };
    // The password is kept only when the first candidate is the saved adapter and zero padding
    // shows where the text ends; eight characters fill their block and leave no padding.
    const Case cases[] = {
        {"table-order adapter first", "correct horse", {saved, other}, true},
        {"one candidate", "x", {saved}, true},
        {"the password fills its blocks", "12345678", {saved}, false},
        {"the table-order adapter changed", "correct horse", {other, saved}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry.keys.clear();
        // A save with the fixed source records a check value that names the fixed data key.
        Save(Record("home.nodara.example", "earlier"), fixed);
        const RegistryValue stale = Stored()["KeyCheck"];
        // This save draws a new key from the system, so the check value put back beside it names
        // neither candidate's key.
        Save(Record("home.nodara.example", c.password));
        Stored()["KeyCheck"] = stale;
        StoredSettings stored;
        ASSERT_EQ(ReadSettingsStore(registry, c.candidates, stored), SettingsLoad::Loaded);
        // A refused password is flagged undecryptable, not damaged, and DefaultPassword takes its
        // place.
        EXPECT_EQ(stored.passwordUndecryptable, !c.usable);
        EXPECT_FALSE(stored.passwordDamaged);
        EXPECT_EQ(stored.settings.Password, c.usable ? c.password : DefaultPassword);
    }
}

// Every save that writes a check value writes a key and a password with it: a check value without
// them marks a damaged store, whose password is never sent. Without a check value the earlier
// reading stands (the default password, sent).
TEST_F(SettingsStore, ACheckValueWithoutAUsableKeyOrPasswordIsDamaged) {
    struct Case {
        const char* name;
        std::optional<Bytes> key;
        std::optional<Bytes> password;
    };
    // Each case leaves a key or password that no save writes: absent, empty, short, or not a whole
    // number of blocks.
    const Case cases[] = {
        {"no key", std::nullopt, Bytes(8, 1)},        {"an empty key", Bytes(), Bytes(8, 1)},
        {"a short key", Bytes(15, 1), Bytes(8, 1)},   {"no password", Bytes(16, 1), std::nullopt},
        {"an empty password", Bytes(16, 1), Bytes()}, {"a cut password", Bytes(16, 1), Bytes(9, 1)},
    };
    for (const Case& c : cases) {
        for (const bool withCheck : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (withCheck ? " with" : " without") + " check");
            registry.keys.clear();
            Save(Record("home.nodara.example", "secret"));
            if (!withCheck) {
                Stored().erase("KeyCheck");
            }
            // Key and password are removed and then replaced only where the case stores a value.
            Stored().erase("Key");
            Stored().erase("Password");
            if (c.key) {
                Stored()["Key"] = RegistryValue{RegistryType::Binary, *c.key};
            }
            if (c.password) {
                Stored()["Password"] = RegistryValue{RegistryType::Binary, *c.password};
            }
            const StoredSettings stored = Load();
            // A check value beside such a key or password marks the store damaged; without one the
            // store reads as before.
            EXPECT_EQ(stored.passwordDamaged, withCheck);
            // The damaged password is never usable, while the default password of an unchecked
            // store still is.
            EXPECT_EQ(stored.PasswordUsable(), !withCheck);
            EXPECT_FALSE(stored.passwordUndecryptable);
            EXPECT_EQ(stored.settings.Password, DefaultPassword);
        }
    }
}

// Blocks that decrypt under the right key to something no save writes: the check value proves
// the key, not the blocks beside it.
TEST_F(SettingsStore, BlocksThatDecryptToNoStorablePasswordAreDamaged) {
    DataKey dataKey;
    // kTestDataKey is the data key a save with the fixed source wraps, so blocks encrypted with it
    // decrypt cleanly on load.
    std::copy(kTestDataKey.begin(), kTestDataKey.end(), dataKey.begin());
    // Each text holds a zero byte followed by more bytes, or holds only zero bytes; no save writes
    // either.
    const std::pair<const char*, std::string> cases[] = {
        {"text after a zero byte", std::string("ab\0cdefg", 8)},
        {"a zero block after the text", std::string("abcdefgh\0\0\0\0\0\0\0x", 16)},
        {"only zero bytes", std::string(8, '\0')},
        {"only zero bytes in two blocks", std::string(16, '\0')},
    };
    for (const auto& [name, plain] : cases) {
        for (const bool withCheck : {true, false}) {
            SCOPED_TRACE(std::string(name) + (withCheck ? " with" : " without") + " check");
            registry.keys.clear();
            Save(Record("home.nodara.example", "secret"), fixed);
            if (!withCheck) {
                Stored().erase("KeyCheck");
            }
            // Only the password blocks are replaced; the key and check value from the save still
            // match.
            Stored()["Password"].data = EncryptPassword(dataKey, plain);
            const StoredSettings stored = Load();
            // Damage is found from the decrypted text itself, with or without a check value.
            EXPECT_TRUE(stored.passwordDamaged);
            EXPECT_FALSE(stored.passwordUndecryptable);
            EXPECT_EQ(stored.settings.Password, DefaultPassword);
        }
    }
    registry.keys.clear();
    Save(Record("home.nodara.example", "secret"), fixed);
    // Eight characters followed by a block of zero bytes end where the text ends, and load as
    // those eight characters.
    Stored()["Password"].data =
        EncryptPassword(dataKey, std::string("abcdefgh\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(Load().settings.Password, "abcdefgh") << "a whole zero block still ends the text";
}

// The longest host name and password a save writes load back; one byte more is refused on the
// way in and on the way out, so that no stored value costs seconds of MD5-crypt.
TEST_F(SettingsStore, TheLongestValuesLoadAndLongerOnesAreRefused) {
    const std::string host(kMaxHostnameBytes, 'h');
    const std::string password(kMaxPasswordBytes, 'p');
    Save(Record(host, password));
    const StoredSettings stored = Load();
    EXPECT_EQ(stored.settings.Hostname, host);
    EXPECT_EQ(stored.settings.Password, password);

    // One byte more than the longest host name, or than the longest password.
    const ClientSettings tooLong[] = {Record(host + "h", "secret"), Record(host, password + "p")};
    for (const ClientSettings& record : tooLong) {
        const MemoryRegistry::Values before = Stored();
        // The save refuses the record before writing anything.
        EXPECT_THROW(WriteSettingsStore(registry, SystemRandomSource(), kAdapter, record),
                     SettingsError);
        // The store is left exactly as the previous save wrote it.
        EXPECT_EQ(Stored(), before);
    }
}

}  // namespace
}  // namespace lumafort
