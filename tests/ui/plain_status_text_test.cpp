// Status text for the service manager and the event log: what is stripped, and what stays.
#include "ui/plain_status_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lumafort {
namespace {

using namespace std::string_literals;

// One input with its expected output in each of the two InsertSequences modes.
struct Case {
    const char* name;
    std::string text;
    std::string kept;      // InsertSequences::Keep
    std::string stripped;  // InsertSequences::Strip
};

// The rows show the rule. Bytes below 0x20, 0x7f, and the C1 bytes 0x80 to 0x9f are dropped,
// except 0x85. The printable part of an escape sequence, markup and Latin-1 letters all stay.
// Strip mode also drops every '%' byte but keeps the digits and letters after it.
TEST(PlainStatusText, StripsControlBytesAndOnRequestInsertSequences) {
    const Case cases[] = {
        {"plain words", "Registered 192.0.2.7 at 10:01 am", "Registered 192.0.2.7 at 10:01 am",
         "Registered 192.0.2.7 at 10:01 am"},
        {"escape sequences", "a\x1b[2Jb\x1b]0;title\x07", "a[2Jb]0;title", "a[2Jb]0;title"},
        {"line breaks that would add assignments", "x\r\nREADY=1\nMAINPID=1", "xREADY=1MAINPID=1",
         "xREADY=1MAINPID=1"},
        {"zero bytes and tabs", "a\0b\tc"s, "abc", "abc"},
        {"delete and C1 controls",
         "a\x7f\x80\x9b\x9f"
         "b",
         "ab", "ab"},
        {"the ellipsis and Latin-1 letters stay", "Updating\x85 caf\xe9\xa0",
         "Updating\x85 caf\xe9\xa0", "Updating\x85 caf\xe9\xa0"},
        {"insertion sequences", "%1 %%1 %n 100%", "%1 %%1 %n 100%", "1 1 n 100"},
        {"markup is text here", "<a href=\"x\">&amp;</a>", "<a href=\"x\">&amp;</a>",
         "<a href=\"x\">&amp;</a>"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainStatusText(c.text, InsertSequences::Keep), c.kept) << c.name;
        EXPECT_EQ(PlainStatusText(c.text, InsertSequences::Strip), c.stripped) << c.name;
    }
}

TEST(PlainStatusText, NoByteValueSurvivesThatShouldNot) {
    // Exhaustive check over all 256 single bytes: a byte vanishes exactly when it is a control
    // byte, and in Strip mode also when it is '%'.
    for (int value = 0; value <= 0xff; ++value) {
        const std::string one(1, static_cast<char>(value));
        const bool control = value < 0x20 || (value >= 0x7f && value <= 0x9f && value != 0x85);
        EXPECT_EQ(PlainStatusText(one, InsertSequences::Keep).empty(), control) << value;
        EXPECT_EQ(PlainStatusText(one, InsertSequences::Strip).empty(), control || value == '%')
            << value;
    }
}

}  // namespace
}  // namespace lumafort
