// The web address a platform without the "start" command opens for a web-link command line.
#include <gtest/gtest.h>

#include "ui/web_links.h"

namespace lumafort {
namespace {

TEST(WebLinkUrl, PutsTheSchemeBeforeTheBareHostOfAStartCommandOnly) {
    const struct {
        std::string commandLine;
        std::string url;
    } cases[] = {
        {WebLinkCommandLine(kMakerWebAddress), "http://www.lumafort.example"},
        {WebLinkCommandLine(kServiceWebAddress), "http://www.nodara.example"},
        {"start ", ""},
        {"start", ""},
        {"run www.lumafort.example", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebLinkUrl(c.commandLine), c.url) << c.commandLine;
    }
}

}  // namespace
}  // namespace lumafort
