// The core's single-byte texts in UTF-8: every byte one whole character, the ellipsis included,
// so that a text cut in the core never ends inside a character once converted.
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/core_text.h"
#include "ui/client_state.h"

namespace lumafort {
namespace {

TEST(CoreText, EachByteBecomesOneWholeCharacter) {
    struct Case {
        std::string core;
        std::string utf8;
    };
    const Case cases[] = {
        {"Registered 203.0.113.7 at 12:01", "Registered 203.0.113.7 at 12:01"},
        {"Updating\x85", "Updating\xE2\x80\xA6"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CoreTextToUtf8(c.core), c.utf8) << c.core;
    }
}

TEST(CoreText, ACutTipOfAccentedBytesStaysValidUtf8) {
    // A line of two-byte characters once converted: the cut counts characters, and the
    // converted tip ends with the whole ellipsis.
    const std::string tip = TrayTip(std::string(200, '\xE9'));
    ASSERT_EQ(tip.size(), kTrayTipChars);
    const std::string utf8 = CoreTextToUtf8(tip);
    EXPECT_EQ(utf8.substr(utf8.size() - 5), "\xC3\xA9\xE2\x80\xA6");
    EXPECT_EQ(utf8.size(), tip.size() - 1 + (tip.size() - 30) + 3);
}

}  // namespace
}  // namespace lumafort
