// The address text forms the client accepts from the server's reply: the inet_pton rules, table
// by table (the Linux tests check the same table against the system's inet_pton).
#include "protocol/ip_address_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ip_address_cases.h"

namespace lumafort {
namespace {

TEST(IpAddressText, ReadsAsInetPtonDoes) {
    for (const IpAddressCase& c : kIpAddressCases) {
        EXPECT_EQ(IsIpv4AddressText(c.text), c.ipv4) << c.text;
        EXPECT_EQ(IsIpv6AddressText(c.text), c.ipv6) << c.text;
        EXPECT_EQ(IsIpAddressText(c.text), c.ipv4 || c.ipv6) << c.text;
    }
}

TEST(IpAddressText, AZeroByteEndsNothing) {
    using namespace std::string_literals;
    EXPECT_FALSE(IsIpAddressText("192.0.2.7\0junk"s));
    EXPECT_FALSE(IsIpAddressText("::1\0"s));
}

}  // namespace
}  // namespace lumafort
