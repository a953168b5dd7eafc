// Settings saved through the window model into a real store come out as the same bytes on every
// platform and load back whole in a new window.
#pragma once

#include <gtest/gtest.h>

#include "support/main_form_fixture.h"

namespace lumafort {

struct StoredValue {
    const char* name;
    RegistryType type;
    std::vector<std::uint8_t> data;
};

// The first save after a start at 2024-03-01 10:00:00 on adapter 00:1a:2b:3c:4d:5e; Key and
// Password were computed with OpenSSL's Blowfish from the generator's draws, outside the project.
inline const StoredValue kSavedImage[] = {
    {"Hostname", RegistryType::String, {'h', 'o', 'm', 'e', '.', 'n', 'o', 'd', 'a', 'r',
                                        'a', '.', 'e', 'x', 'a', 'm', 'p', 'l', 'e', 0}},
    {"Password",
     RegistryType::Binary,
     {0xe3, 0xa6, 0xcc, 0x05, 0xd6, 0x6b, 0xff, 0x51, 0x95, 0x47, 0x76, 0x0f, 0x74, 0x84, 0x9d,
      0x89}},
    {"Key",
     RegistryType::Binary,
     {0x9e, 0x3e, 0x8c, 0x54, 0xf1, 0x5e, 0xf1, 0xe8, 0xaa, 0x22, 0x46, 0xb7, 0x68, 0xaf, 0x74,
      0x48}},
    {"UpdateInterval", RegistryType::Binary, {0x55, 0x55, 0x55, 0x55, 0x50, 0xa9, 0xfa, 0xc0}},
    {"UseAltPort", RegistryType::Dword, {1, 0, 0, 0}},
};

inline void CheckSettingsRoundTrip(Registry& registry) {
    RecordingView view;
    view.pixelsPerCharacter = 0;
    ServerTransport transport;
    ManualClock clock;
    OneAdapterTable table;
    TMainAppForm form({view, transport, clock, registry, table});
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

}  // namespace lumafort
