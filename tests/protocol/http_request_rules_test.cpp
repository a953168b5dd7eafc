// The request target, the status rule and the read-by-read body text shared by both HTTP bodies.
#include <gtest/gtest.h>

#include <string>

#include "protocol/http_reply_text.h"
#include "protocol/http_request_format.h"

namespace lumafort {
namespace {

using namespace std::string_literals;

// A "." or ".." that forms a whole path segment becomes %2E, while "...", "b." and "..c" stay raw.
// A space, control bytes, bytes above 0x7f, '#' and '\\' are encoded with uppercase hex digits.
// '%' is always encoded, so "%41" becomes "%2541" and cannot be decoded into another byte. An
// object without a leading "/" gets one, and an empty object becomes "/".
TEST(RequestTarget, EncodesOnlyBytesThatCannotTravelRawOrWouldBeDecoded) {
    struct Case {
        std::string object;
        std::string target;
    };
    const Case cases[] = {
        {"/challenge.php?u=host.example", "/challenge.php?u=host.example"},
        {"/auth.php?u=a&b?c&p=$1$ab/.$Zz09", "/auth.php?u=a&b?c&p=$1$ab/.$Zz09"},
        {"/auth.php?u=h&p=$1$a/./b$x/../y/.", "/auth.php?u=h&p=$1$a/%2E/b$x/%2E%2E/y/%2E"},
        {"/auth.php?u=h&p=$1$a/.../b./..c/.x", "/auth.php?u=h&p=$1$a/.../b./..c/.x"},
        {"/q?u=my host", "/q?u=my%20host"},
        {"/q?u=caf\xe9\x80\xff", "/q?u=caf%E9%80%FF"},
        {"/q?u=\x01\t\x1f\x7f", "/q?u=%01%09%1F%7F"},
        {"/q?u=a#b\\c", "/q?u=a%23b%5Cc"},
        {"/q?u=a%41.example", "/q?u=a%2541.example"},
        {"/q?u=%%zz%", "/q?u=%25%25zz%25"},
        {"/q?u=!\"'()*+,;:<=>@[]^_`{|}~", "/q?u=!\"'()*+,;:<=>@[]^_`{|}~"},
        {"x?y", "/x?y"},
        {"", "/"},
        // Sent behind the "/" that the object lacks, a leading dot segment is one on the wire.
        {".", "/%2E"},
        {"..", "/%2E%2E"},
        {"../x", "/%2E%2E/x"},
        {"./..", "/%2E/%2E%2E"},
        {"...", "/..."},
        {".x", "/.x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequestTarget(c.object), c.target) << c.object;
    }
}

TEST(RequestTarget, RefusesLineBreaksAndZeroBytes) {
    // A CR, an LF or a zero byte anywhere in the object is not encoded. The whole target is
    // refused instead.
    for (const std::string& object : {"/q?u=a\rb"s, "/q?u=a\nHost: x"s, "/q?u=a\0b"s, "\n"s}) {
        EXPECT_EQ(RequestTarget(object), std::nullopt);
    }
}

TEST(StatusResult, IsZeroForOkTheCodeOtherwiseAndAnErrorForNoCode) {
    struct Case {
        const char* text;
        HttpResult result;
    };
    // Leading blanks and a '+' are accepted, and anything after the digits is ignored. Codes from
    // 100 to 999 are passed on, with 200 mapped to 0. Zero, 99, 1000, a negative number, no digits
    // at all and a number that overflows all give kErrorInvalidServerResponse.
    const Case cases[] = {
        {"200", 0},
        {" \t200", 0},
        {"+200", 0},
        {"200abc", 0},
        {"404", 404},
        {"503", 503},
        {"100", 100},
        {"999", 999},
        {"0", kErrorInvalidServerResponse},
        {"", kErrorInvalidServerResponse},
        {"abc", kErrorInvalidServerResponse},
        {"-200", kErrorInvalidServerResponse},
        {"1000", kErrorInvalidServerResponse},
        {"99", kErrorInvalidServerResponse},
        {"99999999999999999999", kErrorInvalidServerResponse},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultForStatusText(c.text), c.result) << '"' << c.text << '"';
    }
}

TEST(BodyText, EachReadEndsAtItsFirstZeroByte) {
    // The three pieces are read one block at a time. The first read is all 'a' and is kept whole.
    // The second read is cut at its zero byte, leaving "bb". The third, "dd\0", gives "dd". The
    // text that was already in the reply stays in front.
    const std::string first(kReadBlockBytes, 'a');
    const std::string second = "bb\0cc"s + std::string(kReadBlockBytes - 5, 'c');
    const std::string third = "dd\0"s;
    std::string reply = "kept";
    AppendBodyAsReads(reply, first + second + third);
    EXPECT_EQ(reply, "kept" + first + "bb" + "dd");
}

TEST(BodyText, JoinsReadsWithoutSeparators) {
    std::string body;
    // These are letters only, with no zero byte, so every read is kept whole and the reply must
    // equal the body exactly.
    for (int i = 0; i < 3000; ++i) {
        body += static_cast<char>('A' + i % 26);
    }
    std::string reply;
    AppendBodyAsReads(reply, body);
    EXPECT_EQ(reply, body);
    std::string empty;
    // An empty body appends nothing.
    AppendBodyAsReads(empty, "");
    EXPECT_EQ(empty, "");
}

}  // namespace
}  // namespace lumafort
