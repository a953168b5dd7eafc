// Address texts with what inet_pton makes of them, shared by the core's test and the Linux test
// that checks each case against the system's inet_pton.
#pragma once

namespace lumafort {

// Each case pairs a text with two expected verdicts, and no row has both true. The IPv4 rows probe
// octet ranges, field counts, leading zeros, signs, spaces, hex and a bare number. The IPv6 rows
// probe group counts, where "::" may stand, over-long groups, an embedded dotted quad, and zone,
// prefix and bracket forms.
struct IpAddressCase {
    // Read up to its terminating NUL, so the control escape in the last case is part of the text.
    const char* text;
    bool ipv4;
    bool ipv6;
};

// Being inline and constexpr, both tests that include this header share the same table.
inline constexpr IpAddressCase kIpAddressCases[] = {
    // IPv4
    {"192.0.2.7", true, false},
    {"0.0.0.0", true, false},
    {"255.255.255.255", true, false},
    {"256.0.0.1", false, false},
    {"1.2.3", false, false},
    {"1.2.3.4.5", false, false},
    {"01.2.3.4", false, false},
    {"1.2.3.00", false, false},
    {"1.2.3.4.", false, false},
    {".1.2.3.4", false, false},
    {"1..2.3", false, false},
    {"1.2.3.-4", false, false},
    {"+1.2.3.4", false, false},
    {"1.2.3.4 ", false, false},
    {" 1.2.3.4", false, false},
    {"0x1.2.3.4", false, false},
    {"1.2.3.1000", false, false},
    {"16909060", false, false},
    // IPv6
    {"2001:db8::7", false, true},
    {"::", false, true},
    {"::1", false, true},
    {"1::", false, true},
    {"1:2:3:4:5:6:7:8", false, true},
    {"1:2:3:4:5:6:7::", false, true},
    {"::2:3:4:5:6:7:8", false, true},
    {"1:2:3:4:5:6:7:8:9", false, false},
    {"1:2:3:4:5:6:7", false, false},
    {"1:2:3:4:5:6:7::8", false, false},
    {"::1:2:3:4:5:6:7:8", false, false},
    {"FFFF:abcd:0:0:0:0:0:0001", false, true},
    {"12345::", false, false},
    {"00000::", false, false},
    {"1:::2", false, false},
    {":::", false, false},
    {":1::", false, false},
    {":", false, false},
    {"1:", false, false},
    {"1::2:", false, false},
    {"1::2::3", false, false},
    {"g::1", false, false},
    {"::ffff:192.0.2.7", false, true},
    {"::192.0.2.7", false, true},
    {"1:2:3:4:5:6:1.2.3.4", false, true},
    {"1:2:3:4:5:6:7:1.2.3.4", false, false},
    {"1:2:3:4:5::1.2.3.4", false, true},
    {"1:2:3:4:5:6::1.2.3.4", false, false},
    {"::1.2.3", false, false},
    {"::01.2.3.4", false, false},
    {"::1.2.3.4:5", false, false},
    {"::1.2.3.4::", false, false},
    {"1.2.3.4::", false, false},
    {"::ffff:1.2.3.256", false, false},
    {"::1234.2.3.4", false, false},
    {"fe80::1%eth0", false, false},
    {"2001:db8::/32", false, false},
    {"[::1]", false, false},
    // Neither
    {"", false, false},
    {"localhost", false, false},
    {"<a href=x>1.2.3.4</a>", false, false},
    {"1.2.3.4\x1b[2J", false, false},
};

}  // namespace lumafort
