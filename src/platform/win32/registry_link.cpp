// Telling a registry link from a key by the value that only a link carries.
#include "platform/win32/registry_link.h"

namespace lumafort {
namespace {

constexpr const char* kLinkTargetValue = "SymbolicLinkValue";

}  // namespace

bool IsRegistryLink(HKEY key) {
    DWORD type = REG_NONE;
    const LONG result = ::RegQueryValueExA(key, kLinkTargetValue, nullptr, &type, nullptr, nullptr);
    return (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) && type == REG_LINK;
}

}  // namespace lumafort
