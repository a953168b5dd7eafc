// Whether a text is an IP address written as inet_pton reads one: four decimal parts for IPv4,
// eight groups of hexadecimal digits (with at most one "::" and an optional IPv4 tail) for IPv6.
// The server's reply names the address it registered; only a text that passes this is shown.
#pragma once

#include <string_view>

namespace lumafort {

// Dotted decimal: exactly four parts of 0 to 255, no sign, no leading zero, nothing else.
bool IsIpv4AddressText(std::string_view text);
// IPv6 text form without a zone ("%eth0") or a prefix length.
bool IsIpv6AddressText(std::string_view text);
bool IsIpAddressText(std::string_view text);

}  // namespace lumafort
