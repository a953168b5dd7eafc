// Reading IPv4 and IPv6 texts into bytes; the texts are checked first by their own rules.
#include "protocol/ip_address.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "protocol/ip_address_text.h"

namespace lumafort {

namespace {

constexpr std::size_t kIpv4Bytes = 4;
constexpr int kBitsPerByte = 8;
constexpr int kDecimalBase = 10;
constexpr int kHexBase = 16;
// ::ffff:0:0/96 holds the IPv4 addresses written as IPv6 ones.
constexpr std::size_t kMappedPrefixBytes = 12;
constexpr std::uint8_t kMappedMarker = 0xff;

IpAddress Ipv4Of(std::string_view text) {
    IpAddress address;
    std::size_t part = 0;
    int value = 0;
    for (const char c : text) {
        if (c == '.') {
            address.bytes[part++] = static_cast<std::uint8_t>(value);
            value = 0;
        } else {
            value = value * kDecimalBase + (c - '0');
        }
    }
    address.bytes[part] = static_cast<std::uint8_t>(value);
    return address;
}

// Only called on characters that already passed the hex-digit check. Any other character falls
// through to the uppercase arithmetic.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + kDecimalBase;
    }
    return c - 'A' + kDecimalBase;
}

// The bytes of the groups in `text` (no "::" in it), an IPv4 tail included.
std::vector<std::uint8_t> GroupBytes(std::string_view text) {
    // Each hex group becomes two bytes, high byte first: "db8" gives 0x0d, 0xb8. An IPv4 tail
    // gives four bytes. An empty text, such as the head of "::1", gives none.
    std::vector<std::uint8_t> bytes;
    while (!text.empty()) {
        const std::size_t colon = text.find(':');
        const std::string_view group = text.substr(0, colon);
        if (group.find('.') != std::string_view::npos) {
            const IpAddress tail = Ipv4Of(group);
            bytes.insert(bytes.end(), tail.bytes.begin(), tail.bytes.begin() + kIpv4Bytes);
        } else {
            int value = 0;
            for (const char c : group) {
                value = value * kHexBase + HexValue(c);
            }
            bytes.push_back(static_cast<std::uint8_t>(value >> kBitsPerByte));
            bytes.push_back(static_cast<std::uint8_t>(value));
        }
        // The last group has no colon after it, which ends the loop. A dotted group is always
        // last, since find(':') gave npos and the group ran to the end.
        text = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    }
    return bytes;
}

// Head groups fill from the front and tail groups from the back. The zero bytes left between them
// are the groups that "::" stands for. "2001:db8::1" gives 20 01 0d b8 at bytes 0 to 3 and 00 01
// at bytes 14 and 15. Without "::", the whole text yields all sixteen bytes as the head.
IpAddress Ipv6Of(std::string_view text) {
    IpAddress address;
    address.ipv6 = true;
    const std::size_t gap = text.find("::");
    const std::vector<std::uint8_t> head = GroupBytes(text.substr(0, gap));
    std::vector<std::uint8_t> tail;
    if (gap != std::string_view::npos) {
        tail = GroupBytes(text.substr(gap + 2));
    }
    std::copy(head.begin(), head.end(), address.bytes.begin());
    std::copy(tail.begin(), tail.end(), address.bytes.end() - static_cast<long>(tail.size()));
    return address;
}

// Mapped addresses are ten zero bytes, then two 0xff bytes, then the IPv4 address.
bool IsIpv4Mapped(const IpAddress& address) {
    for (std::size_t i = 0; i < kMappedPrefixBytes - 2; ++i) {
        if (address.bytes[i] != 0) {
            return false;
        }
    }
    return address.bytes[kMappedPrefixBytes - 2] == kMappedMarker &&
           address.bytes[kMappedPrefixBytes - 1] == kMappedMarker;
}

}  // namespace

std::optional<IpAddress> ParseIpAddress(std::string_view text) {
    if (IsIpv4AddressText(text)) {
        return Ipv4Of(text);
    }
    if (!IsIpv6AddressText(text)) {
        return std::nullopt;
    }
    IpAddress address = Ipv6Of(text);
    if (IsIpv4Mapped(address)) {
        IpAddress mapped;
        std::copy(address.bytes.begin() + kMappedPrefixBytes, address.bytes.end(),
                  mapped.bytes.begin());
        return mapped;
    }
    return address;
}

// Addresses of different families never match. Whole bytes are compared first, then the leftover
// high bits of the next byte. For prefixBits 20: bytes 0 and 1 are compared, then byte 2 under
// mask 0xf0. A prefix of 0 matches every address of the same family.
bool InPrefix(const IpAddress& address, const IpAddress& prefix, int prefixBits) {
    if (address.ipv6 != prefix.ipv6) {
        return false;
    }
    const std::size_t whole = static_cast<std::size_t>(prefixBits / kBitsPerByte);
    for (std::size_t i = 0; i < whole; ++i) {
        if (address.bytes[i] != prefix.bytes[i]) {
            return false;
        }
    }
    const int rest = prefixBits % kBitsPerByte;
    if (rest == 0) {
        return true;
    }
    // For rest 4, 0xff << 4 is 0xff0, which the cast cuts to 0xf0.
    const auto mask = static_cast<std::uint8_t>(0xff << (kBitsPerByte - rest));
    return (address.bytes[whole] & mask) == (prefix.bytes[whole] & mask);
}

}  // namespace lumafort
