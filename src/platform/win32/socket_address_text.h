// IP addresses between text and the sockets' address structures, and the name lookup by family
// that the WinInet transport uses to choose the family of an update.
#pragma once

#include <string>

#include "settings/route_preference.h"

namespace lumafort {

// The first address of `host` of `family` (both families, in the system's order, for
// Automatic) as text, IPv6 without brackets; empty when it has none or the name does not resolve.
// Starts and ends Windows Sockets itself.
std::string ResolveForFamily(const std::string& host, AddressFamily family);

// `address` as the host part of a URL: IPv6 in brackets, IPv4 and names unchanged.
std::string UrlHostOf(const std::string& address);

}  // namespace lumafort
