// The Windows registry through the registry seam, checked against direct Reg* calls.
#include "platform/win32/win32_registry.h"

#include "platform/win32/registry_link.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace lumafort {
namespace {

// Each test works in its own key under SOFTWARE\Lumafort in the 32-bit view, and TearDown removes
// that key. The test that needs a link also gets a link at linkPath inside it.
class Win32RegistryTest : public testing::Test {
  protected:
    void TearDown() override {
        // The link is removed first and as itself, so deleting the tree afterwards never walks
        // through it into its target. DeleteLink does nothing when no test made a link.
        DeleteLink(linkPath);
        HKEY parent = nullptr;
        // This opens the parent in the same 32-bit view the registry under test writes to. When no
        // test created the key, the open or the delete just fails and nothing happens.
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Lumafort", 0,
                            KEY_ALL_ACCESS | KEY_WOW64_32KEY, &parent) == 0) {
            ::RegDeleteTreeA(parent, testName.c_str());
            ::RegCloseKey(parent);
        }
    }

    // A value as RegQueryValueExA gives it, without the code under test.
    static RegistryValue ReadDirectly(const std::string& path, const std::string& name) {
        HKEY key = nullptr;
        EXPECT_EQ(
            ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key),
            0);
        DWORD type = 0;
        // At most 256 bytes are read, so only the short values are checked this way. The 5000-byte
        // value is read only through the seam.
        BYTE data[256];
        DWORD size = sizeof data;
        EXPECT_EQ(::RegQueryValueExA(key, name.c_str(), nullptr, &type, data, &size), 0);
        ::RegCloseKey(key);
        // The query sets size to the bytes actually stored, so an empty binary value comes back as
        // empty data.
        return RegistryValue{static_cast<RegistryType>(type), {data, data + size}};
    }

    // Makes `link` a registry link to `target` (which the 32-bit view keeps under
    // Wow6432Node): every open that follows links then lands in the target.
    void MakeLink(const std::string& link, const std::string& target) {
        HKEY made = nullptr;
        // The target is created before the link, so the link has a key to land in.
        ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, target.c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &made, nullptr),
                  0);
        ::RegCloseKey(made);
        ASSERT_EQ(
            ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, link.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                              KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &made, nullptr),
            0);
        // The NT name is built from testName plus "\Target", not from `target`. It therefore
        // matches only when target is testPath\Target, which is how the one caller uses it. The
        // name is stored as UTF-16 with no terminating zero: the size is the character count times
        // sizeof(wchar_t).
        const std::wstring ntTarget = L"\\Registry\\Machine\\Software\\Wow6432Node\\Lumafort\\" +
                                      std::wstring(testName.begin(), testName.end()) + L"\\Target";
        EXPECT_EQ(::RegSetValueExW(made, L"SymbolicLinkValue", 0, REG_LINK,
                                   reinterpret_cast<const BYTE*>(ntTarget.data()),
                                   static_cast<DWORD>(ntTarget.size() * sizeof(wchar_t))),
                  0);
        ::RegCloseKey(made);
    }

    // A link is deleted as itself (RegDeleteTree would follow it into its target).
    static void DeleteLink(const std::string& link) {
        using DeleteKey = LONG(WINAPI*)(HANDLE);
        // NtDeleteKey is looked up in ntdll at run time because it deletes the key the handle
        // names, and that handle is the link itself.
        const auto deleteKey = reinterpret_cast<DeleteKey>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtDeleteKey")));
        HKEY key = nullptr;
        // REG_OPTION_OPEN_LINK opens the link key rather than its target. DELETE is the only
        // access the delete needs.
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, link.c_str(), REG_OPTION_OPEN_LINK,
                            DELETE | KEY_WOW64_32KEY, &key) == 0) {
            deleteKey(key);
            ::RegCloseKey(key);
        }
    }

    // The process id keeps test runs in separate processes from sharing or deleting each other's
    // keys.
    const std::string testName = "Registry Test " + std::to_string(::GetCurrentProcessId());
    const std::string testPath = "SOFTWARE\\Lumafort\\" + testName;
    const std::string linkPath = testPath + "\\Link";
    Win32Registry registry;
};

TEST_F(Win32RegistryTest, StoresEachTypeAsTheRegistryHoldsIt) {
    // The values cover a string, binary with zero and high bytes, a DWORD, and a QWORD (cast,
    // since RegistryType has no name for it). They also include a zero-length binary value.
    const std::vector<std::pair<std::string, RegistryValue>> values = {
        {"Hostname", {RegistryType::String, {'h', 'o', 's', 't', '.', 'e', 'x', 0}}},
        {"Password", {RegistryType::Binary, {0, 1, 2, 0x7f, 0x80, 0xfe, 0xff, 0}}},
        {"UseAltPort", {RegistryType::Dword, {2, 0, 0, 0}}},
        {"Qword", {static_cast<RegistryType>(REG_QWORD), {1, 2, 3, 4, 5, 6, 7, 8}}},
        {"Empty", {RegistryType::Binary, {}}},
    };
    // error starts nonzero, so the check below proves CreateKey actually sets it to success.
    std::uint32_t error = 0xffffffff;
    auto key = registry.CreateKey(testPath + "\\Sub", error);
    ASSERT_EQ(error, static_cast<std::uint32_t>(ERROR_SUCCESS));
    ASSERT_NE(key, nullptr);
    for (const auto& [name, value] : values) {
        EXPECT_EQ(key->SetValue(name, value.type, value.data), 0u) << name;
    }
    // Closing the write handle first means the reads below go through a fresh Read-only open.
    key.reset();

    auto reopened = registry.OpenKey(testPath + "\\Sub", RegistryAccess::Read, error);
    ASSERT_NE(reopened, nullptr);
    for (const auto& [name, value] : values) {
        RegistryValue read;
        ASSERT_EQ(reopened->QueryValue(name, read), 0u) << name;
        EXPECT_EQ(read.type, value.type) << name;
        EXPECT_EQ(read.data, value.data) << name;
        // Each value is also read around the seam, so a mistake that cancels out between the
        // seam's writing and its reading still fails.
        const RegistryValue direct = ReadDirectly(testPath + "\\Sub", name);
        EXPECT_EQ(direct.type, value.type) << name;
        EXPECT_EQ(direct.data, value.data) << name;
    }
    // A key opened with RegistryAccess::Read refuses writes with the system's access-denied code.
    EXPECT_EQ(reopened->SetValue("Hostname", RegistryType::String, {'x', 0}),
              static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
}

// A 64-bit build shares the settings of the 32-bit client, which Windows keeps under
// Wow6432Node.
TEST_F(Win32RegistryTest, KeepsSettingsInThe32BitView) {
    std::uint32_t error = 0;
    const auto key = registry.CreateKey(testPath, error);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->SetValue("UseAltPort", RegistryType::Dword, {1, 0, 0, 0}), 0u);
    HKEY raw = nullptr;
    const std::string wowPath = "SOFTWARE\\Wow6432Node\\Lumafort\\" + testName;
    // There is no view flag here; the Wow6432Node path is named explicitly. The open succeeds only
    // if the value went to the 32-bit view.
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, wowPath.c_str(), 0, KEY_READ, &raw), 0);
    ::RegCloseKey(raw);
}

TEST_F(Win32RegistryTest, ReportsMissingKeysAndValuesAndStoredTypes) {
    std::uint32_t error = 0;
    // The key does not exist yet, so OpenKey returns null and sets error to kRegistryNotFound.
    EXPECT_EQ(registry.OpenKey(testPath, RegistryAccess::ReadWrite, error), nullptr);
    EXPECT_EQ(error, kRegistryNotFound);

    HKEY raw = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, testPath.c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &raw, nullptr),
              0);
    // The values are stored directly with types that do not match their names (Hostname as a
    // DWORD). The seam must report the stored type, not one implied by the name.
    const DWORD number = 7;
    ::RegSetValueExA(raw, "Hostname", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    ::RegSetValueExA(raw, "Key", 0, REG_SZ, reinterpret_cast<const BYTE*>("text"), 5);
    ::RegSetValueExA(raw, "Long", 0, REG_BINARY, std::vector<BYTE>(5000, 9).data(), 5000);
    ::RegCloseKey(raw);

    auto key = registry.OpenKey(testPath, RegistryAccess::ReadWrite, error);
    ASSERT_NE(key, nullptr);
    RegistryValue value;
    EXPECT_EQ(key->QueryValue("Password", value), kRegistryNotFound);
    ASSERT_EQ(key->QueryValue("Hostname", value), 0u);
    EXPECT_EQ(value.type, RegistryType::Dword);
    EXPECT_EQ(value.data, (std::vector<std::uint8_t>{7, 0, 0, 0}));
    // The lowercase "key" finds the value stored as "Key", because registry value names are
    // compared without case.
    ASSERT_EQ(key->QueryValue("key", value), 0u);
    EXPECT_EQ(value.type, RegistryType::String);
    EXPECT_EQ(value.data, (std::vector<std::uint8_t>{'t', 'e', 'x', 't', 0}));
    ASSERT_EQ(key->QueryValue("Long", value), 0u);
    EXPECT_EQ(value.data, std::vector<std::uint8_t>(5000, 9));
}

// A batch writes and deletes its values in order; when one fails, the values it had already
// replaced or deleted get their old contents back and the ones it added go, so the key never
// pairs a new password with an old data key.
TEST_F(Win32RegistryTest, AFailedBatchWritesBackWhatItReplaced) {
    std::size_t failed = 99;
    ASSERT_EQ(registry.WriteValues(testPath,
                                   {{"Hostname", RegistryType::String, {'o', 'l', 'd', 0}},
                                    {"Password", RegistryType::Binary, {1, 2, 3, 4, 5, 6, 7, 8}},
                                    {"KeyCheck", RegistryType::Binary, {5, 5, 5, 5, 5, 5, 5, 5}}},
                                   failed),
              0u);
    // The name's fourth character is a zero byte, which makes the sixth write of the batch fail.
    const std::string badName("Key\0", 4);  // no Reg* call takes a name with a zero byte
    EXPECT_EQ(registry.WriteValues(testPath,
                                   {{"Hostname", RegistryType::String, {'n', 'e', 'w', 0}},
                                    RegistryWrite::Delete("KeyCheck"),
                                    RegistryWrite::Delete("NeverStored"),
                                    {"Added", RegistryType::Dword, {1, 0, 0, 0}},
                                    {"Password", RegistryType::Binary, {9, 9, 9, 9, 9, 9, 9, 9}},
                                    {badName, RegistryType::Binary, {0}}},
                                   failed),
              static_cast<std::uint32_t>(ERROR_INVALID_PARAMETER));
    // failed is the index of the write that failed: Hostname 0, the two deletes 1 and 2, Added 3,
    // Password 4, badName 5. Reaching 5 also shows that deleting the absent NeverStored did not
    // fail the batch.
    EXPECT_EQ(failed, 5u);
    // KeyCheck, deleted at index 1, has its old bytes back.
    EXPECT_EQ(ReadDirectly(testPath, "KeyCheck").data,
              (std::vector<std::uint8_t>{5, 5, 5, 5, 5, 5, 5, 5}));
    HKEY raw = nullptr;
    ASSERT_EQ(
        ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, testPath.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &raw),
        0);
    // Added, which did not exist before the batch, is gone again.
    EXPECT_EQ(::RegQueryValueExA(raw, "Added", nullptr, nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    ::RegCloseKey(raw);
    EXPECT_EQ(ReadDirectly(testPath, "Hostname").data,
              (std::vector<std::uint8_t>{'o', 'l', 'd', 0}));
    EXPECT_EQ(ReadDirectly(testPath, "Password").data,
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    RegistryValues values;
    // A missing name is skipped rather than reported. Three names are asked for, two are present,
    // and the call still returns 0.
    EXPECT_EQ(registry.ReadValues(testPath, {"Hostname", "Password", "Absent"}, values), 0u);
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(registry.ReadValues(testPath + "\\None", {"Hostname"}, values),
              static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

// A settings key that is a link to another key is neither read, nor written, nor created through:
// whoever could make the link would otherwise choose what the program loads and where it saves.
TEST_F(Win32RegistryTest, RefusesAKeyThatIsALink) {
    // The target lives inside testPath, so TearDown's tree delete removes it once the link is
    // gone.
    const std::string targetPath = testPath + "\\Target";
    MakeLink(linkPath, targetPath);
    std::size_t failed = 0;
    // Writing to the target directly first shows that the refusals below come from the link
    // itself, not from a missing or unwritable key.
    ASSERT_EQ(
        registry.WriteValues(targetPath, {{"Hostname", RegistryType::String, {'t', 0}}}, failed),
        0u);

    std::uint32_t error = 0;
    EXPECT_EQ(registry.OpenKey(linkPath, RegistryAccess::Read, error), nullptr);
    EXPECT_EQ(error, static_cast<std::uint32_t>(kRegistryLinkRefused));
    // CreateKey refuses too, rather than creating or opening the target through the link.
    EXPECT_EQ(registry.CreateKey(linkPath, error), nullptr);
    EXPECT_EQ(error, static_cast<std::uint32_t>(kRegistryLinkRefused));
    RegistryValues values;
    EXPECT_EQ(registry.ReadValues(linkPath, {"Hostname"}, values),
              static_cast<std::uint32_t>(kRegistryLinkRefused));
    // A refused read leaves the output map empty.
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(
        registry.WriteValues(linkPath, {{"Hostname", RegistryType::String, {'l', 0}}}, failed),
        static_cast<std::uint32_t>(kRegistryLinkRefused));
    // The refused write did not reach the target: it still holds 't', not 'l'.
    EXPECT_EQ(ReadDirectly(targetPath, "Hostname").data, (std::vector<std::uint8_t>{'t', 0}));
}

}  // namespace
}  // namespace lumafort
