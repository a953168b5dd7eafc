// The text forms of IPv4 and IPv6 addresses, by the rules of inet_pton (RFC 4291, section 2.2).
#include "protocol/ip_address_text.h"

#include <cstddef>

namespace lumafort {

namespace {

constexpr int kIpv4Parts = 4;
constexpr int kIpv4PartMax = 255;
constexpr int kDecimalBase = 10;
constexpr std::size_t kIpv6Groups = 8;
constexpr std::size_t kGroupDigitsMax = 4;
// An IPv4 tail fills the last two groups.
constexpr std::size_t kGroupsOfIpv4Tail = 2;

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What an IPv6 text has given so far: its groups, and whether "::" stood for more.
struct Ipv6Reading {
    std::size_t groups = 0;
    bool compressed = false;
};

}  // namespace

bool IsIpv4AddressText(std::string_view text) {
    int parts = 0;
    int value = 0;
    bool inPart = false;
    for (const char c : text) {
        if (IsDecimalDigit(c)) {
            // "0" is a part; "01" is not.
            if (inPart && value == 0) {
                return false;
            }
            value = value * kDecimalBase + (c - '0');
            if (value > kIpv4PartMax) {
                return false;
            }
            if (!inPart) {
                inPart = true;
                ++parts;
            }
        } else if (c == '.' && inPart && parts < kIpv4Parts) {
            inPart = false;
            value = 0;
        } else {
            return false;
        }
    }
    return parts == kIpv4Parts && inPart;
}

bool IsIpv6AddressText(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    std::size_t position = 0;
    // A leading colon is only the first half of "::".
    if (text[0] == ':') {
        if (text.size() < 2 || text[1] != ':') {
            return false;
        }
        position = 1;
    }
    Ipv6Reading reading;
    std::size_t groupStart = position;
    std::size_t digits = 0;
    while (position < text.size()) {
        const char c = text[position++];
        if (IsHexDigit(c)) {
            if (++digits > kGroupDigitsMax) {
                return false;
            }
            continue;
        }
        if (c == ':') {
            groupStart = position;
            if (digits == 0) {
                if (reading.compressed) {
                    return false;
                }
                reading.compressed = true;
                continue;
            }
            // A group must follow a single colon.
            if (position == text.size() || reading.groups == kIpv6Groups) {
                return false;
            }
            ++reading.groups;
            digits = 0;
            continue;
        }
        // An IPv4 tail runs to the end of the text.
        if (c == '.' && reading.groups + kGroupsOfIpv4Tail <= kIpv6Groups &&
            IsIpv4AddressText(text.substr(groupStart))) {
            reading.groups += kGroupsOfIpv4Tail;
            digits = 0;
            break;
        }
        return false;
    }
    if (digits > 0) {
        if (reading.groups == kIpv6Groups) {
            return false;
        }
        ++reading.groups;
    }
    // "::" stands for at least one group of zeros.
    return reading.compressed ? reading.groups < kIpv6Groups : reading.groups == kIpv6Groups;
}

bool IsIpAddressText(std::string_view text) {
    return IsIpv4AddressText(text) || IsIpv6AddressText(text);
}

}  // namespace lumafort
