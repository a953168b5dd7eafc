// The core's address text rules, and the bytes it reads from a text, against the system's
// inet_pton: the shared table, then texts made at random from the characters addresses are
// written with, and valid addresses with one character changed.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "protocol/ip_address.h"
#include "protocol/ip_address_text.h"
#include "support/ip_address_cases.h"

namespace lumafort {
namespace {

constexpr int kRandomTexts = 200'000;
constexpr int kChangedAddresses = 50'000;
constexpr std::size_t kLongestRandomText = 46;  // the longest IPv6 text and some
constexpr char kAddressCharacters[] = "0123456789abcdefABCDEFg:.:.:.x";
// ::ffff:0:0/96, the IPv4-mapped addresses.
constexpr long kMappedPrefixBytes = 12;

bool InetPton(int family, const std::string& text) {
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(family, text.c_str(), address) == 1;
}

// The bytes inet_pton reads, as ParseIpAddress gives them: an IPv4-mapped IPv6 address as the
// IPv4 address it maps.
std::optional<IpAddress> InetPtonBytes(const std::string& text) {
    IpAddress address;
    if (inet_pton(AF_INET, text.c_str(), address.bytes.data()) == 1) {
        return address;
    }
    if (inet_pton(AF_INET6, text.c_str(), address.bytes.data()) != 1) {
        return std::nullopt;
    }
    const in6_addr* six = reinterpret_cast<const in6_addr*>(address.bytes.data());
    if (IN6_IS_ADDR_V4MAPPED(six)) {
        IpAddress mapped;
        std::copy(address.bytes.begin() + kMappedPrefixBytes, address.bytes.end(),
                  mapped.bytes.begin());
        return mapped;
    }
    address.ipv6 = true;
    return address;
}

void ExpectAgreement(const std::string& text) {
    EXPECT_EQ(IsIpv4AddressText(text), InetPton(AF_INET, text)) << '"' << text << '"';
    EXPECT_EQ(IsIpv6AddressText(text), InetPton(AF_INET6, text)) << '"' << text << '"';
    EXPECT_EQ(ParseIpAddress(text), InetPtonBytes(text)) << '"' << text << '"';
}

TEST(IpAddressTextOracle, TheTableIsWhatInetPtonSays) {
    for (const IpAddressCase& c : kIpAddressCases) {
        EXPECT_EQ(InetPton(AF_INET, c.text), c.ipv4) << c.text;
        EXPECT_EQ(InetPton(AF_INET6, c.text), c.ipv6) << c.text;
        ExpectAgreement(c.text);
    }
}

TEST(IpAddressTextOracle, RandomTextsReadAsInetPtonReadsThem) {
    std::mt19937 random(20261213);
    std::uniform_int_distribution<std::size_t> length(0, kLongestRandomText);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAddressCharacters - 2);
    for (int i = 0; i < kRandomTexts && !HasFailure(); ++i) {
        std::string text(length(random), ' ');
        for (char& c : text) {
            c = kAddressCharacters[pick(random)];
        }
        ExpectAgreement(text);
    }
}

TEST(IpAddressTextOracle, ValidAddressesWithOneCharacterChanged) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAddressCharacters - 2);
    std::uniform_int_distribution<int> byte(0, 0xff);
    unsigned char address[sizeof(in6_addr)];
    char text[INET6_ADDRSTRLEN];
    for (int i = 0; i < kChangedAddresses && !HasFailure(); ++i) {
        const int family = i % 2 == 0 ? AF_INET : AF_INET6;
        for (unsigned char& b : address) {
            // Runs of zeros, so that inet_ntop writes "::" and IPv4 tails.
            b = byte(random) < 0x60 ? 0 : static_cast<unsigned char>(byte(random));
        }
        ASSERT_NE(inet_ntop(family, address, text, sizeof text), nullptr);
        std::string changed = text;
        ExpectAgreement(changed);
        changed[std::uniform_int_distribution<std::size_t>(0, changed.size() - 1)(random)] =
            kAddressCharacters[pick(random)];
        ExpectAgreement(changed);
    }
}

}  // namespace
}  // namespace lumafort
