// Opens, reads and writes registry keys of the local machine with RegOpenKeyExA, RegCreateKeyExA,
// RegQueryValueExA, RegSetValueExA, RegDeleteValueA and RegCloseKey.
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <vector>

#include "platform/win32/registry_link.h"

namespace lumafort {
namespace {

// A value may grow between asking for its size and reading it; ask again, a few times.
constexpr int kQueryAttempts = 4;

bool HasZeroByte(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

class Win32Key : public RegistryKey {
  public:
    explicit Win32Key(HKEY key) : key_(key) {}
    ~Win32Key() override { ::RegCloseKey(key_); }
    Win32Key(const Win32Key&) = delete;
    Win32Key& operator=(const Win32Key&) = delete;

    std::uint32_t QueryValue(const std::string& name, RegistryValue& value) override {
        if (HasZeroByte(name)) {
            return ERROR_INVALID_PARAMETER;
        }
        DWORD type = REG_NONE;
        DWORD size = 0;
        LONG result = ::RegQueryValueExA(key_, name.c_str(), nullptr, &type, nullptr, &size);
        std::vector<std::uint8_t> data;
        for (int attempt = 0; attempt < kQueryAttempts && result == ERROR_SUCCESS && size != 0;
             ++attempt) {
            data.resize(size);
            result = ::RegQueryValueExA(key_, name.c_str(), nullptr, &type, data.data(), &size);
            if (result == ERROR_SUCCESS) {
                data.resize(size);
                break;
            }
            if (result == ERROR_MORE_DATA) {
                result = ERROR_SUCCESS;
            }
        }
        if (result != ERROR_SUCCESS) {
            return static_cast<std::uint32_t>(result);
        }
        if (data.size() != size) {
            return ERROR_MORE_DATA;
        }
        value.type = static_cast<RegistryType>(type);
        value.data = std::move(data);
        return ERROR_SUCCESS;
    }

    std::uint32_t SetValue(const std::string& name, RegistryType type,
                           const std::vector<std::uint8_t>& data) override {
        if (HasZeroByte(name)) {
            return ERROR_INVALID_PARAMETER;
        }
        return static_cast<std::uint32_t>(::RegSetValueExA(
            key_, name.c_str(), 0, static_cast<DWORD>(type), data.empty() ? nullptr : data.data(),
            static_cast<DWORD>(data.size())));
    }

    std::uint32_t DeleteValue(const std::string& name) override {
        if (HasZeroByte(name)) {
            return ERROR_INVALID_PARAMETER;
        }
        return static_cast<std::uint32_t>(::RegDeleteValueA(key_, name.c_str()));
    }

  private:
    HKEY key_;
};

// The client has always been a 32-bit program, whose settings 64-bit Windows keeps in the
// registry's 32-bit view; a 64-bit build uses that same view so that stored settings carry over.
constexpr REGSAM kSettingsView = KEY_WOW64_32KEY;

// No more than values are read, set and deleted with: the installer's ACL lets ordinary users do
// exactly that to the settings key, and asking for more (KEY_WRITE's KEY_CREATE_SUB_KEY,
// KEY_ALL_ACCESS) would be refused to them.
constexpr REGSAM kReadWriteSam = KEY_READ | KEY_SET_VALUE;

// The key itself, not what it might link to: a settings key that is a link is refused, so that
// whoever could make one cannot send the settings elsewhere or feed in others.
constexpr DWORD kOpenKeyItself = REG_OPTION_OPEN_LINK;

REGSAM SamOf(RegistryAccess access) {
    return (access == RegistryAccess::ReadWrite ? kReadWriteSam : KEY_READ) | kSettingsView;
}

std::unique_ptr<RegistryKey> Opened(LONG result, HKEY key, std::uint32_t& error) {
    error = static_cast<std::uint32_t>(result);
    if (result != ERROR_SUCCESS) {
        return nullptr;
    }
    auto opened = std::make_unique<Win32Key>(key);
    if (IsRegistryLink(key)) {
        error = kRegistryLinkRefused;
        return nullptr;
    }
    return opened;
}

}  // namespace

RegistryScope Win32Registry::Scope() const {
    return RegistryScope::Machine;
}

std::unique_ptr<RegistryKey> Win32Registry::OpenKey(const std::string& path, RegistryAccess access,
                                                    std::uint32_t& error) {
    if (HasZeroByte(path)) {
        error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    HKEY key = nullptr;
    const LONG result =
        ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), kOpenKeyItself, SamOf(access), &key);
    return Opened(result, key, error);
}

std::unique_ptr<RegistryKey> Win32Registry::CreateKey(const std::string& path,
                                                      std::uint32_t& error) {
    if (HasZeroByte(path)) {
        error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    HKEY key = nullptr;
    const LONG result = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr,
                                          REG_OPTION_NON_VOLATILE | kOpenKeyItself,
                                          SamOf(RegistryAccess::ReadWrite), nullptr, &key, nullptr);
    return Opened(result, key, error);
}

}  // namespace lumafort
