// The tray's texts in UTF-16 on single- and double-byte code pages: the core's ellipsis byte, a
// character split by the core's cut, and the cut to the record's fields, against wine's own code
// page tables.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/tray_text.h"

namespace lumafort::test {
namespace {

struct TrayTextCase {
    const char* name;
    UINT codePage;
    std::string text;
    std::size_t maxUnits;
    std::wstring shown;
};

TEST(TrayText, ShowsWholeCharactersAndOneEllipsis) {
    const std::wstring a126(126, L'a');
    const TrayTextCase cases[] = {
        {"1252 updating", 1252, "Updating\x85", 127, L"Updating\u2026"},
        {"1252 accents", 1252, "Registered as caf\xe9", 127, L"Registered as caf\u00e9"},
        {"1252 cut by the record", 1252, std::string(200, 'a'), 127, a126 + L"\u2026"},
        {"932 updating", 932, "Updating\x85", 127, L"Updating\u2026"},
        {"932 whole", 932, "\x82\xa0\x82\xa2", 127, L"\u3042\u3044"},
        {"932 split by the core's cut", 932, "\x82\xa0\x82\x85", 127, L"\u3042\u2026"},
        {"932 half-width kana", 932, "\xb1\xb2", 127, L"\uff71\uff72"},
        {"936 updating", 936, "Updating\x85", 127, L"Updating\u2026"},
        {"936 split by the core's cut", 936, "\xc4\xe3\xba\x85", 127, L"\u4f60\u2026"},
        {"949 split by the core's cut", 949, "\xc7\xd1\xb1\x85", 127, L"\ud55c\u2026"},
        {"950 whole", 950, "\xa4\xa4\xa4\xe5", 127, L"\u4e2d\u6587"},
        {"950 split by the core's cut", 950, "\xa4\xa4\xa4\x85", 127, L"\u4e2d\u2026"},
        {"932 cut by the record", 932, "\x82\xa0\x82\xa2\x82\xa4", 2, L"\u3042\u2026"},
        {"no room", 1252, "abc", 0, L""},
    };
    for (const TrayTextCase& test : cases) {
        EXPECT_EQ(TrayWideText(test.text, test.maxUnits, test.codePage), test.shown) << test.name;
    }
}

}  // namespace
}  // namespace lumafort::test
