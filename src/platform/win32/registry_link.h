// Registry links: a key that redirects every open to another key. The settings key is never one,
// so a link there is refused rather than followed to wherever it points.
#pragma once

#include <windows.h>

namespace lumafort {

// The error number for a settings key found to be a link: "The name of the file cannot be
// resolved by the system", as for a file path whose links lead nowhere usable.
inline constexpr DWORD kRegistryLinkRefused = ERROR_CANT_RESOLVE_FILENAME;

// Whether `key`, opened with REG_OPTION_OPEN_LINK (which opens a link itself, not its target),
// is a link: it then holds its target in the value "SymbolicLinkValue" of type REG_LINK. The
// handle needs KEY_QUERY_VALUE.
bool IsRegistryLink(HKEY key);

}  // namespace lumafort
