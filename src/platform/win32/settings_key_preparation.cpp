// The settings key's owner and ACL, built from well-known SIDs and set with SetSecurityInfo.
#include "platform/win32/settings_key_preparation.h"

#include <windows.h>

#include <aclapi.h>

#include <array>
#include <string>
#include <vector>

#include "platform/win32/registry_link.h"
#include "settings/fixed_values.h"

namespace lumafort {
namespace {

// What storing the settings needs of the key, and no more: values set and deleted, but no
// subkeys (which their creator would own, beyond this ACL's reach), no WRITE_DAC, WRITE_OWNER
// or DELETE.
constexpr DWORD kUsersStoreAccess = KEY_READ | KEY_SET_VALUE;

// The 32-bit view, where the settings have always been. The key and the key above it are opened
// as themselves, never followed as links: a link is refused (see OpenOwnKey).
constexpr REGSAM kView = KEY_WOW64_32KEY;
constexpr REGSAM kParentSam = KEY_QUERY_VALUE | KEY_CREATE_SUB_KEY | kView;
constexpr REGSAM kPrepareSam = KEY_READ | WRITE_DAC | WRITE_OWNER | kView;
constexpr DWORD kOpenOwnKey = REG_OPTION_NON_VOLATILE | REG_OPTION_OPEN_LINK;

// ACEs that apply to the key alone: the program uses no subkeys, and an inherited ACE would be
// pushed by every installation into subkeys that someone else made.
constexpr BYTE kThisKeyOnly = 0;

constexpr std::size_t kGrantCount = 3;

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
    KeyHandle() = default;
    ~KeyHandle() {
        if (key_ != nullptr) {
            ::RegCloseKey(key_);
        }
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    HKEY Get() const { return key_; }
    HKEY* Out() { return &key_; }

  private:
    HKEY key_ = nullptr;
};

// The key belongs to the administrators (this grant), whoever made it.
constexpr std::size_t kOwnerGrant = 1;

std::array<Grant, kGrantCount> GrantsFor(SettingsKeyWriters writers) {
    return {{{WinLocalSystemSid, KEY_ALL_ACCESS},
             {WinBuiltinAdministratorsSid, KEY_ALL_ACCESS},
             {WinBuiltinUsersSid,
              writers == SettingsKeyWriters::Users ? kUsersStoreAccess : KEY_READ}}};
}

DWORD MakeSids(const std::array<Grant, kGrantCount>& grants, std::array<Sid, kGrantCount>& sids) {
    for (std::size_t i = 0; i < grants.size(); ++i) {
        DWORD sidSize = static_cast<DWORD>(sids[i].bytes.size());
        if (!::CreateWellKnownSid(grants[i].who, nullptr, sids[i].Get(), &sidSize)) {
            return ::GetLastError();
        }
    }
    return ERROR_SUCCESS;
}

// Fills `acl` with one allowed ACE per grant.
DWORD BuildAcl(const std::array<Grant, kGrantCount>& grants, std::array<Sid, kGrantCount>& sids,
               std::vector<BYTE>& acl) {
    DWORD size = sizeof(ACL);
    for (Sid& sid : sids) {
        size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(sid.Get());
    }
    acl.assign(size, 0);
    auto* list = reinterpret_cast<PACL>(acl.data());
    if (!::InitializeAcl(list, size, ACL_REVISION)) {
        return ::GetLastError();
    }
    for (std::size_t i = 0; i < grants.size(); ++i) {
        if (!::AddAccessAllowedAceEx(list, ACL_REVISION, kThisKeyOnly, grants[i].access,
                                     sids[i].Get())) {
            return ::GetLastError();
        }
    }
    return ERROR_SUCCESS;
}

// Creates or opens the subkey `name` of `parent` as itself; a link is closed and refused.
DWORD OpenOwnKey(HKEY parent, const std::string& name, REGSAM sam, KeyHandle& key) {
    const LONG created = ::RegCreateKeyExA(parent, name.c_str(), 0, nullptr, kOpenOwnKey, sam,
                                           nullptr, key.Out(), nullptr);
    if (created != ERROR_SUCCESS) {
        return static_cast<DWORD>(created);
    }
    return IsRegistryLink(key.Get()) ? kRegistryLinkRefused : ERROR_SUCCESS;
}

// The settings key, reached one level at a time so that neither it nor the key above it (ours
// too) can be a link to somewhere else; the keys above those are the system's own.
DWORD OpenSettingsKey(KeyHandle& key) {
    const std::string path = kSettingsKeyPath;
    const std::size_t leaf = path.rfind('\\');
    const std::size_t parentLeaf = path.rfind('\\', leaf - 1);
    KeyHandle software;
    KeyHandle parent;
    if (const LONG opened = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.substr(0, parentLeaf).c_str(),
                                            0, KEY_CREATE_SUB_KEY | kView, software.Out());
        opened != ERROR_SUCCESS) {
        return static_cast<DWORD>(opened);
    }
    if (const DWORD error = OpenOwnKey(
            software.Get(), path.substr(parentLeaf + 1, leaf - parentLeaf - 1), kParentSam, parent);
        error != ERROR_SUCCESS) {
        return error;
    }
    return OpenOwnKey(parent.Get(), path.substr(leaf + 1), kPrepareSam, key);
}

}  // namespace

std::uint32_t PrepareSettingsKey(SettingsKeyWriters writers) {
    const std::array<Grant, kGrantCount> grants = GrantsFor(writers);
    std::array<Sid, kGrantCount> sids;
    std::vector<BYTE> acl;
    if (const DWORD error = MakeSids(grants, sids); error != ERROR_SUCCESS) {
        return error;
    }
    if (const DWORD error = BuildAcl(grants, sids, acl); error != ERROR_SUCCESS) {
        return error;
    }
    KeyHandle key;
    if (const DWORD error = OpenSettingsKey(key); error != ERROR_SUCCESS) {
        return error;
    }
    // Protected, so that the key's ACL is exactly the one above and not also what SOFTWARE
    // passes down to its subkeys.
    return ::SetSecurityInfo(key.Get(), SE_REGISTRY_KEY,
                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                 PROTECTED_DACL_SECURITY_INFORMATION,
                             sids[kOwnerGrant].Get(), nullptr, reinterpret_cast<PACL>(acl.data()),
                             nullptr);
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
