// The client's settings saved to and loaded from the real registry.
#include <windows.h>

#include "platform/win32/win32_registry.h"
#include "support/settings_round_trip.h"

namespace lumafort {
namespace {

// Removes the settings key and all it holds.
void DeleteSettingsKey() {
    HKEY parent = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Lumafort", 0,
                              KEY_ALL_ACCESS | KEY_WOW64_32KEY, &parent),
              0);
    ::RegDeleteTreeA(parent, "Dynamic DNS Service");
    ::RegCloseKey(parent);
}

TEST(SettingsInTheRegistry, SaveAndLoadGiveTheSameBytesAsEverywhere) {
    Win32Registry registry;
    CheckSettingsRoundTrip(registry);
    DeleteSettingsKey();
}

TEST(SettingsInTheRegistry, AnEmptyKeyHoldsNoSettingsAndAStaleCheckValueIsReplaced) {
    {
        Win32Registry registry;
        CheckEmptyKeyAndStaleCheckValue(registry);
    }
    DeleteSettingsKey();
}

}  // namespace
}  // namespace lumafort
