/*
 * Table-driven checks of the two command-line scanners: ScanStartHidden says whether the window
 * starts hidden, and ScanYieldSwitches counts yield switches. A parameter counts only when the
 * text after its first slash (or, with no slash, its first hyphen) is exactly the letter, in
 * either case. "/hide", "/dd", "/hd" and "--h" therefore match nothing.
 */
#include "ui/command_line.h"

#include <gtest/gtest.h>

namespace lumafort {
namespace {

TEST(CommandLine, OnlyAnHAfterTheFirstSlashOrHyphenStartsHidden) {
    struct Case {
        std::vector<std::string> parameters;
        bool hidden;
    };
    // Empty parameters and unrelated ones before or after a match do not change the result.
    const Case cases[] = {
        {{}, false},         {{"/h"}, true},      {{"-H"}, true},     {{"/H"}, true},
        {{"/hide"}, false},  {{"h"}, false},      {{"x"}, false},     {{"--h"}, false},
        {{"x", "/h"}, true}, {{"/h", "x"}, true}, {{"", "-h"}, true}, {{"a/h"}, true},
        {{"-x/h"}, true},   // the first "/" wins over an earlier "-"
        {{"/x-h"}, false},  // text after the first "/" is "x-h"
        {{"/"}, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& p : c.parameters) {
            shown += "[" + p + "]";
        }
        // The bracketed list names the failing row, so an empty parameter still shows as [].
        EXPECT_EQ(ScanStartHidden(c.parameters), c.hidden) << shown;
    }
}

TEST(CommandLine, EachDAfterTheFirstSlashOrHyphenYieldsOnce) {
    struct Case {
        std::vector<std::string> parameters;
        int yields;
        bool hidden;
    };
    const Case cases[] = {
        {{"/d"}, 1, false},
        {{"-D"}, 1, false},
        {{"/dd"}, 0, false},
        {{"d"}, 0, false},
        {{"--d"}, 0, false},
        {{"/d", "/h"}, 1, true},
        {{"/D", "x", "-d"}, 2, false},
        {{"/hd"}, 0, false},
        {{"a/d"}, 1, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& p : c.parameters) {
            shown += "[" + p + "]";
        }
        // "/D x -d" counts two, so repeated switches add up rather than collapse. Checking hidden
        // on the same rows shows that a d switch never hides the window.
        EXPECT_EQ(ScanYieldSwitches(c.parameters), c.yields) << shown;
        EXPECT_EQ(ScanStartHidden(c.parameters), c.hidden) << shown;
    }
}

}  // namespace
}  // namespace lumafort
