// The registry seam on Windows: keys under HKEY_LOCAL_MACHINE through the Reg*A calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "settings/registry.h"

namespace lumafort {

// Keys are opened in the registry's 32-bit view, where the client has always kept its settings.
// Errors are the Reg* calls' own numbers; a key that is a registry link is not followed but
// refused with kRegistryLinkRefused (platform/win32/registry_link.h). Several values are read and
// written one by one (the registry seam's defaults): a batch is written in its order, and a value
// that fails has the values already replaced written back, but a crash or power loss between two
// values leaves the earlier ones new and the later ones old (for the settings: a new host name with
// the old password, or a new "Password" under the old "Key", which then decrypts to another
// password).
class Win32Registry : public Registry {
  public:
    // HKEY_LOCAL_MACHINE, which only administrators may write unless the key's ACL says more.
    RegistryScope Scope() const override;
    std::unique_ptr<RegistryKey> OpenKey(const std::string& path, RegistryAccess access,
                                         std::uint32_t& error) override;
    std::unique_ptr<RegistryKey> CreateKey(const std::string& path, std::uint32_t& error) override;
};

}  // namespace lumafort
