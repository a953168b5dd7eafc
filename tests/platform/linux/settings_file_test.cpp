// The client's settings saved to and loaded from the registry file.
#include <stdlib.h>

#include <filesystem>

#include "platform/linux/file_registry.h"
#include "support/settings_round_trip.h"

namespace lumafort {
namespace {

TEST(SettingsInTheRegistryFile, SaveAndLoadGiveTheSameBytesAsEverywhere) {
    // mkdtemp replaces the trailing XXXXXX in place, so folder must be a writable string ending in
    // exactly those six characters. On success it names a new, empty folder.
    std::string folder = testing::TempDir() + "settings_file_XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    {
        // The registry lives in an inner scope, so it is destroyed before remove_all deletes its
        // file and folder.
        FileRegistry registry(std::filesystem::path(folder) / "dynamic-dns-service.reg");
        CheckSettingsRoundTrip(registry);
    }
    std::filesystem::remove_all(folder);
}

TEST(SettingsInTheRegistryFile, AnEmptyKeyHoldsNoSettingsAndAStaleCheckValueIsReplaced) {
    std::string folder = testing::TempDir() + "settings_file_XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    {
        FileRegistry registry(std::filesystem::path(folder) / "dynamic-dns-service.reg");
        // Runs the shared check for an empty key and a stale check value against the file-backed
        // registry.
        CheckEmptyKeyAndStaleCheckValue(registry);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lumafort
