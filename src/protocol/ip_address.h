// IP addresses as bytes, read from their text forms, so that two texts of one address compare
// equal and ranges can be tested.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumafort {

struct IpAddress {
    bool ipv6 = false;
    // Network order; an IPv4 address fills the first four bytes.
    std::array<std::uint8_t, 16> bytes{};

    bool operator==(const IpAddress&) const = default;
};

// The address a text names (as IsIpAddressText accepts it); an IPv4-mapped IPv6 address
// (::ffff:a.b.c.d) reads as the IPv4 address it maps. Empty for any other text.
std::optional<IpAddress> ParseIpAddress(std::string_view text);

// Whether `address` lies in prefix/`prefixBits`.
bool InPrefix(const IpAddress& address, const IpAddress& prefix, int prefixBits);

}  // namespace lumafort
