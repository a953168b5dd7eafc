// The registry seam on Windows: keys under HKEY_LOCAL_MACHINE through the Reg*A calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "settings/registry.h"

namespace lumafort {

// Keys are opened in the registry view native to the build (a 64-bit build sees the 64-bit view).
// Errors are the Reg* calls' own numbers.
class Win32Registry : public Registry {
  public:
    std::unique_ptr<RegistryKey> OpenKey(const std::string& path, RegistryAccess access,
                                         std::uint32_t& error) override;
    std::unique_ptr<RegistryKey> CreateKey(const std::string& path, std::uint32_t& error) override;
};

}  // namespace lumafort
