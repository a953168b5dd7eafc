// Settings saved through the window model into a real store come out as the same bytes on every
// platform and load back whole in a new window.
#pragma once

#include <gtest/gtest.h>

#include "support/fixed_random.h"
#include "support/main_form_fixture.h"

namespace lumafort {

struct StoredValue {
    const char* name;
    RegistryType type;
    std::vector<std::uint8_t> data;
};

// A save on adapter 00:1a:2b:3c:4d:5e with kTestDataKey drawn; Key and Password were computed
// with OpenSSL's Blowfish, outside the project.
inline const StoredValue kSavedImage[] = {
    {"Hostname", RegistryType::String, {'h', 'o', 'm', 'e', '.', 'n', 'o', 'd', 'a', 'r',
                                        'a', '.', 'e', 'x', 'a', 'm', 'p', 'l', 'e', 0}},
    {"Password",
     RegistryType::Binary,
     {0xf8, 0xa1, 0x5b, 0x2a, 0xec, 0x30, 0x16, 0xd9, 0xb4, 0x8e, 0x60, 0x2b, 0x61, 0x23, 0xb9,
      0x3d}},
    {"Key",
     RegistryType::Binary,
     {0x7c, 0x86, 0x2a, 0xa8, 0x66, 0xf2, 0x0e, 0x68, 0xf7, 0xf1, 0xfc, 0xad, 0xe5, 0x3d, 0xf9,
      0x06}},
    {"UpdateInterval", RegistryType::Binary, {0x55, 0x55, 0x55, 0x55, 0x50, 0xa9, 0xfa, 0xc0}},
    {"UseAltPort", RegistryType::Dword, {1, 0, 0, 0}},
};

inline void CheckSettingsRoundTrip(Registry& registry) {
    RecordingView view;
    view.pixelsPerCharacter = 0;
    ServerTransport transport;
    ManualClock clock;
    OneAdapterTable table;
    FixedRandom random;
    TMainAppForm form({view, transport, clock, registry, table});
    form.SetRandomSource(random);
    form.FormCreate({"/h"});
    clock.Advance(1000);
    form.Timer_InitialUpdateTimer();
    form.EditTextChanged(EditField::Username, "home.nodara.example");
    form.EditTextChanged(EditField::Password, "secret12x");
    form.Action_IntervalUp();
    form.Action_AltPortToggle();
    form.Action_AcceptChanges();
    ASSERT_EQ(form.Log().StatusMessages().back(), "Settings successfully saved to registry.");

    std::uint32_t error = 0;
    const std::unique_ptr<RegistryKey> key =
        registry.OpenKey(kSettingsKeyPath, RegistryAccess::Read, error);
    ASSERT_NE(key, nullptr) << error;
    for (const StoredValue& expected : kSavedImage) {
        RegistryValue value;
        ASSERT_EQ(key->QueryValue(expected.name, value), kRegistrySuccess) << expected.name;
        EXPECT_EQ(value.type, expected.type) << expected.name;
        EXPECT_EQ(value.data, expected.data) << expected.name;
    }

    TMainAppForm reloaded({view, transport, clock, registry, table});
    reloaded.FormCreate({"/h"});
    reloaded.Action_LoadSettings();
    EXPECT_TRUE(reloaded.SettingsLoaded());
    EXPECT_EQ(reloaded.Settings().Hostname, "home.nodara.example");
    EXPECT_EQ(reloaded.Settings().Password, "secret12x");
    EXPECT_EQ(reloaded.Settings().UpdateInterval, 2 * UpdateIntervalStep);
    EXPECT_TRUE(reloaded.Settings().UseAltPort);
}

// The installer creates the key before anything is stored in it: such a key holds no settings. A
// check value that names another data key (left by a writer that knows none) lets the password
// through when its zero bytes show that it ends where a saved one does, and the next save removes
// it and writes its own. Deleting a value that is not there says so.
inline void CheckEmptyKeyAndStaleCheckValue(Registry& registry) {
    const std::uint8_t adapter[kAdapterAddressBytes] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    const std::vector<std::uint8_t> freshCheck = {0x0f, 0xde, 0x8f, 0x88, 0x7d, 0x50, 0xfa, 0x30};
    std::uint32_t error = 0;
    ASSERT_NE(registry.CreateKey(kSettingsKeyPath, error), nullptr) << error;
    StoredSettings stored;
    EXPECT_EQ(ReadSettingsStore(registry, adapter, stored), SettingsLoad::NotStored);

    FixedRandom random;
    const ClientSettings record{"home.nodara.example", "secret12x", UpdateIntervalStep, false};
    ASSERT_EQ(WriteSettingsStore(registry, random, adapter, record), kRegistrySuccess);
    const std::unique_ptr<RegistryKey> key =
        registry.OpenKey(kSettingsKeyPath, RegistryAccess::ReadWrite, error);
    ASSERT_NE(key, nullptr) << error;
    ASSERT_EQ(key->SetValue("KeyCheck", RegistryType::Binary, std::vector<std::uint8_t>(8, 0x5a)),
              kRegistrySuccess);
    ASSERT_EQ(ReadSettingsStore(registry, adapter, stored), SettingsLoad::Loaded);
    EXPECT_TRUE(stored.PasswordUsable());
    EXPECT_EQ(stored.settings.Password, "secret12x");

    ASSERT_EQ(WriteSettingsStore(registry, random, adapter, record), kRegistrySuccess);
    RegistryValue check;
    ASSERT_EQ(key->QueryValue("KeyCheck", check), kRegistrySuccess);
    EXPECT_EQ(check.data, freshCheck);
    EXPECT_EQ(key->DeleteValue("KeyCheck"), kRegistrySuccess);
    EXPECT_EQ(key->QueryValue("KeyCheck", check), kRegistryNotFound);
    EXPECT_EQ(key->DeleteValue("KeyCheck"), kRegistryNotFound);
}

}  // namespace lumafort
