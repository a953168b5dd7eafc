// The in-memory registry that core tests use behaves like the registry seam says.
#include "support/memory_registry.h"

#include <gtest/gtest.h>

namespace lumafort {
namespace {

// Opening a key that was never put fails with kRegistryNotFound and no handle. Key paths and value
// names compare without case. openKeyCount counts live handles and falls back to 0 once the handle
// is destroyed.
TEST(MemoryRegistry, OpensStoredKeysOnlyAndMatchesNamesWithoutCase) {
    MemoryRegistry registry;
    std::uint32_t error = kRegistrySuccess;
    EXPECT_EQ(registry.OpenKey("SOFTWARE\\A", RegistryAccess::Read, error), nullptr);
    EXPECT_EQ(error, kRegistryNotFound);

    registry.Put("SOFTWARE\\A", "Name", RegistryType::Dword, {1, 0, 0, 0});
    auto key = registry.OpenKey("software\\a", RegistryAccess::ReadWrite, error);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(registry.openKeyCount, 1);
    RegistryValue value;
    EXPECT_EQ(key->QueryValue("NAME", value), kRegistrySuccess);
    EXPECT_EQ(value.type, RegistryType::Dword);
    EXPECT_EQ(key->QueryValue("Other", value), kRegistryNotFound);
    key.reset();
    EXPECT_EQ(registry.openKeyCount, 0);
}

// createError makes CreateKey fail with that code. setErrors and queryErrors act per value name: a
// failed set leaves the value unstored and out of writtenNames, while a failed query fails even
// though the value was stored.
TEST(MemoryRegistry, InjectsFailures) {
    MemoryRegistry registry;
    std::uint32_t error = kRegistrySuccess;
    registry.createError = kRegistryAccessDenied;
    EXPECT_EQ(registry.CreateKey("K", error), nullptr);
    EXPECT_EQ(error, kRegistryAccessDenied);

    registry.createError = kRegistrySuccess;
    registry.setErrors["Key"] = kRegistryDiskFull;
    registry.queryErrors["Hostname"] = kRegistryOutOfMemory;
    auto key = registry.CreateKey("K", error);
    ASSERT_NE(key, nullptr);
    // String data carries its terminating zero.
    EXPECT_EQ(key->SetValue("Hostname", RegistryType::String, {'h', 0}), kRegistrySuccess);
    EXPECT_EQ(key->SetValue("Key", RegistryType::Binary, {1}), kRegistryDiskFull);
    RegistryValue value;
    EXPECT_EQ(key->QueryValue("Hostname", value), kRegistryOutOfMemory);
    EXPECT_EQ(registry.writtenNames, std::vector<std::string>{"Hostname"});
    EXPECT_EQ(registry.keys["K"].count("Key"), 0u);
}

}  // namespace
}  // namespace lumafort
