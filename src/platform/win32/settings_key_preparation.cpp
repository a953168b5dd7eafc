// The settings key's ACL, built from well-known SIDs and set with SetSecurityInfo.
#include "platform/win32/settings_key_preparation.h"

#include <windows.h>

#include <aclapi.h>

#include <array>
#include <vector>

#include "settings/fixed_values.h"

namespace lumafort {
namespace {

// What the settings need of the key, and no more: no WRITE_DAC, WRITE_OWNER or DELETE.
constexpr DWORD kUsersStoreAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// The key as the program opens it: the 32-bit view, where the settings have always been.
constexpr REGSAM kPrepareSam = KEY_READ | WRITE_DAC | KEY_WOW64_32KEY;

struct Grant {
    WELL_KNOWN_SID_TYPE who;
    DWORD access;
};

struct Sid {
    std::array<BYTE, SECURITY_MAX_SID_SIZE> bytes{};
    PSID Get() { return bytes.data(); }
};

class KeyHandle {
  public:
    explicit KeyHandle(HKEY key) : key_(key) {}
    ~KeyHandle() { ::RegCloseKey(key_); }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    HKEY Get() const { return key_; }

  private:
    HKEY key_;
};

std::array<Grant, 3> GrantsFor(SettingsKeyWriters writers) {
    return {{{WinLocalSystemSid, KEY_ALL_ACCESS},
             {WinBuiltinAdministratorsSid, KEY_ALL_ACCESS},
             {WinBuiltinUsersSid,
              writers == SettingsKeyWriters::Users ? kUsersStoreAccess : KEY_READ}}};
}

// Fills `acl` with one allowed ACE per grant, each inherited by subkeys.
DWORD BuildAcl(const std::array<Grant, 3>& grants, std::vector<BYTE>& acl) {
    std::array<Sid, 3> sids;
    DWORD size = sizeof(ACL);
    for (std::size_t i = 0; i < grants.size(); ++i) {
        DWORD sidSize = static_cast<DWORD>(sids[i].bytes.size());
        if (!::CreateWellKnownSid(grants[i].who, nullptr, sids[i].Get(), &sidSize)) {
            return ::GetLastError();
        }
        size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(sids[i].Get());
    }
    acl.assign(size, 0);
    auto* list = reinterpret_cast<PACL>(acl.data());
    if (!::InitializeAcl(list, size, ACL_REVISION)) {
        return ::GetLastError();
    }
    for (std::size_t i = 0; i < grants.size(); ++i) {
        if (!::AddAccessAllowedAceEx(list, ACL_REVISION, CONTAINER_INHERIT_ACE, grants[i].access,
                                     sids[i].Get())) {
            return ::GetLastError();
        }
    }
    return ERROR_SUCCESS;
}

}  // namespace

std::uint32_t PrepareSettingsKey(SettingsKeyWriters writers) {
    std::vector<BYTE> acl;
    if (const DWORD error = BuildAcl(GrantsFor(writers), acl); error != ERROR_SUCCESS) {
        return error;
    }
    HKEY raw = nullptr;
    const LONG created =
        ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                          kPrepareSam, nullptr, &raw, nullptr);
    if (created != ERROR_SUCCESS) {
        return static_cast<std::uint32_t>(created);
    }
    const KeyHandle key(raw);
    // Protected, so that the key's ACL is exactly the one above and not also what SOFTWARE
    // passes down to its subkeys.
    return ::SetSecurityInfo(key.Get(), SE_REGISTRY_KEY,
                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                             nullptr, nullptr, reinterpret_cast<PACL>(acl.data()), nullptr);
}

int RunPrepareSettingsKey(const std::vector<std::string>& arguments) {
    if (arguments.size() == 1 && arguments[0] == "users") {
        return static_cast<int>(PrepareSettingsKey(SettingsKeyWriters::Users));
    }
    if (arguments.size() == 1 && arguments[0] == "administrators") {
        return static_cast<int>(PrepareSettingsKey(SettingsKeyWriters::Administrators));
    }
    return ERROR_INVALID_PARAMETER;
}

}  // namespace lumafort
