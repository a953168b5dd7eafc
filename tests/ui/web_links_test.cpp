/*
 * Checks that the command line built for each web address maps back to its http URL, and that any
 * other line, even one differing only in case or spacing, maps to an empty URL.
 */
#include "ui/web_links.h"

#include <gtest/gtest.h>

namespace lumafort {
namespace {

TEST(WebLinks, TheStartCommandLineOpensTheBareHostOverHttp) {
    EXPECT_EQ(WebLinkUrl(WebLinkCommandLine(kMakerWebAddress)), "http://www.lumafort.example");
    EXPECT_EQ(WebLinkUrl(WebLinkCommandLine(kServiceWebAddress)), "http://www.nodara.example");
}

TEST(WebLinks, AnyOtherCommandLineOpensNothing) {
    for (const char* line : {"", "start", "start ", "begin www.lumafort.example",
                             "Start www.lumafort.example", " start www.lumafort.example"}) {
        EXPECT_EQ(WebLinkUrl(line), "") << line;
    }
}

}  // namespace
}  // namespace lumafort
