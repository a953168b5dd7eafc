// The settings file text: exact output, lossless round trips, regedit input, and damage found.
#include "platform/linux/registry_file_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumafort {

namespace {

using namespace std::string_literals;

// Copies the text's bytes unchanged, with no terminating zero.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// String data as the writer expects it: the text plus one zero byte, which the writer leaves out
// of the quoted form.
std::vector<std::uint8_t> Sz(std::string_view text) {
    std::vector<std::uint8_t> bytes = Bytes(text);
    bytes.push_back(0);
    return bytes;
}

// Holds two keys whose values cover the forms written as text, dword and hex, and several cases
// that can only be written as typed hex.
RegistryDocument SettingsDocument() {
    RegistryDocument document;
    RegistryValues& values = document["SOFTWARE\\Lumafort\\Dynamic DNS Service"];
    // The quote and the backslash must come out escaped as \" and \\.
    values["Hostname"] = {RegistryType::String, Sz("my\"host\\name.example")};
    values["Key"] = {RegistryType::Binary,
                     {0x00, 0x01, 0x7f, 0x80, 0xfe, 0xff, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70,
                      0x80, 0x90, 0xa0}};
    values["UpdateInterval"] = {RegistryType::Binary,
                                {0xab, 0xaa, 0xaa, 0x2a, 0x50, 0xa9, 0xfa, 0xc0}};
    values["UseAltPort"] = {RegistryType::Dword, {0x01, 0x00, 0x00, 0x00}};
    // 40 bytes force the hex to wrap: the expected text puts 21 bytes, then ",\", then a
    // continuation line indented by two spaces with the other 19.
    values["Password"] = {RegistryType::Binary, std::vector<std::uint8_t>(40, 0x5a)};
    RegistryValues& other = document["SOFTWARE\\Lumafort\\Other"];
    other[""] = {RegistryType::String, Sz("default")};
    other["Caf\xe9"] = {RegistryType::String, Sz("\xe0\xff\x80 ok")};
    // Type 11 has no text form, so it is written as hex(b), with the type number in hexadecimal.
    other["Qword"] = {static_cast<RegistryType>(11), {1, 2, 3, 4, 5, 6, 7, 8}};
    // Quoted text would lose the missing terminator, so this value becomes hex(1):61,62. In the
    // same way the two-byte Dword becomes hex(4):01,02.
    other["Unterminated"] = {RegistryType::String, Bytes("ab")};
    other["ShortDword"] = {RegistryType::Dword, {1, 2}};
    return document;
}

TEST(RegistryFileFormat, WritesTheKnownText) {
    // Values appear sorted by name within each key, the empty name prints as @, and bytes of 0x80
    // and above in names and text are written unchanged. Each key's section ends with a blank
    // line.
    const std::string expected =
        "Windows Registry Editor Version 5.00\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumafort\\Dynamic DNS Service]\n"
        "\"Hostname\"=\"my\\\"host\\\\name.example\"\n"
        "\"Key\"=hex:00,01,7f,80,fe,ff,10,20,30,40,50,60,70,80,90,a0\n"
        "\"Password\"=hex:5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,\\\n"
        "  5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a\n"
        "\"UpdateInterval\"=hex:ab,aa,aa,2a,50,a9,fa,c0\n"
        "\"UseAltPort\"=dword:00000001\n"
        "\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumafort\\Other]\n"
        "@=\"default\"\n"
        "\"Caf\xe9\"=\"\xe0\xff\x80 ok\"\n"
        "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\n"
        "\"ShortDword\"=hex(4):01,02\n"
        "\"Unterminated\"=hex(1):61,62\n"
        "\n";
    EXPECT_EQ(FormatRegistryFile(SettingsDocument()), expected);
}

TEST(RegistryFileFormat, RoundTripsEveryTypeNameAndByte) {
    RegistryDocument document = SettingsDocument();
    // The key name holds a space and a ']', so the reader must not end the key name at the first
    // ']'.
    RegistryValues& values = document["A\\B c\\]d"];
    std::vector<std::uint8_t> everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte.push_back(static_cast<std::uint8_t>(byte));
    }
    values["every byte"] = {RegistryType::Binary, everyByte};
    // All 256 bytes as String data, zero included, must read back unchanged.
    values["every byte as text"] = {RegistryType::String, everyByte};
    values["quote \" and \\ and \x80\xff"] = {RegistryType::String, Sz("\\\"\\\\\"")};
    values["empty text"] = {RegistryType::String, Sz("")};
    values["no bytes"] = {RegistryType::String, {}};
    values["inner zero"] = {RegistryType::String, {'a', 0, 'b', 0}};
    values["control"] = {RegistryType::String, Sz("tab\there")};
    values["empty binary"] = {RegistryType::Binary, {}};
    values["dword max"] = {RegistryType::Dword, {0xff, 0xff, 0xff, 0xff}};
    values["none"] = {static_cast<RegistryType>(0), {7}};
    values["type max"] = {static_cast<RegistryType>(0xffffffff), {}};
    values["multi"] = {static_cast<RegistryType>(7), {'a', 0, 'b', 0, 0}};
    // operator[] alone adds a key with no values, and that empty key must survive as well.
    document["Empty\\Key"];

    // The whole document is compared, so every type number, name and byte must match, not just the
    // text.
    EXPECT_EQ(ParseRegistryFile(FormatRegistryFile(document)), document);
}

// Covers CRLF line ends, a ';' comment, a lowercase hive name, mixed-case hex digits with spaces
// and a continuation, and the same key repeated in different case.
TEST(RegistryFileFormat, ReadsRegeditExports) {
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; written by hand\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Lumafort]\r\n"
        "\r\n"
        "[hkey_local_machine\\SOFTWARE\\Lumafort\\App]\r\n"
        "\"Bin\"=hex:AB,cd,\\\r\n"
        "  EF,  01 \r\n"
        "\"Num\"=dword:1f\r\n"
        "\"Text\"=\"x\"\r\n"
        "[HKEY_LOCAL_MACHINE\\software\\lumafort\\app]\r\n"
        "\"text\"=\"y\"\r\n";
    RegistryDocument expected;
    // A section with no values still yields an empty key.
    expected["SOFTWARE\\Lumafort"];
    expected["SOFTWARE\\Lumafort\\App"]["Bin"] = {RegistryType::Binary, {0xab, 0xcd, 0xef, 0x01}};
    expected["SOFTWARE\\Lumafort\\App"]["Num"] = {RegistryType::Dword, {0x1f, 0, 0, 0}};
    // Key and value names match regardless of case: the later "text"="y" replaces "Text"="x", and
    // the first spelling of each name is kept.
    expected["SOFTWARE\\Lumafort\\App"]["Text"] = {RegistryType::String, Sz("y")};
    EXPECT_EQ(ParseRegistryFile(text), expected);
}

TEST(RegistryFileFormat, FindsDamageWithItsLine) {
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    const std::string key = "[HKEY_LOCAL_MACHINE\\K]\n";
    struct Case {
        std::string text;
        std::size_t line;
    };
    const Case cases[] = {
        {"", 1},
        {"REGEDIT4\n", 1},
        {header + "\"A\"=\"x\"\n", 3},
        {header + "[HKEY_CURRENT_USER\\K]\n", 3},
        {header + "[HKEY_LOCAL_MACHINE\\K\n", 3},
        {header + "[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 3},
        {header + "[-HKEY_LOCAL_MACHINE\\K]\n", 3},
        {header + key + "\"A\"=\"abc\n", 4},
        {header + key + "\"A\"=\"a\\q\"\n", 4},
        {header + key + "\"A\"=\"a\"b\n", 4},
        {header + key + "\"A\"\n", 4},
        {header + key + "A=\"x\"\n", 4},
        {header + key + "\"A\"=-\n", 4},
        {header + key + "\"A\"=dword:123456789\n", 4},
        {header + key + "\"A\"=dword:xyz\n", 4},
        {header + key + "\"A\"=hex:1,02\n", 4},
        {header + key + "\"A\"=hex:ab,\n", 4},
        {header + key + "\"A\"=hex:ab,cd,\\\n", 4},
        {header + key + "\"B\"=\"ok\"\n\"A\"=hex(zz):00\n", 5},
        {header + key + "\"A\"=hex(123456789):00\n", 4},
        {header + key + "\"A\"=\"nul\0here\"\n"s, 4},
    };
    for (const Case& c : cases) {
        try {
            ParseRegistryFile(c.text);
            // Getting here means the damaged text was accepted, which is itself the failure.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const RegistryFileSyntaxError& error) {
            EXPECT_EQ(error.line, c.line) << c.text << error.what();
        }
    }
}

}  // namespace
}  // namespace lumafort
