/*
 * Checks that ErrorBoxText adds a full stop only when the last character sorts above '.'. So '?',
 * digits, letters and the byte 0xE9 get one, while a quote, '!', '-', '.' itself and an empty text
 * stay unchanged.
 */
#include "app/error_text.h"

#include <gtest/gtest.h>

namespace lumafort {
namespace {

TEST(ErrorBoxText, AppendsFullStopAfterCharactersAboveIt) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"Failed to get data for 'Key'", "Failed to get data for 'Key'"},
        {"Out of memory", "Out of memory."},
        {"Continue?", "Continue?."},
        {"Error 404", "Error 404."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"Path-", "Path-"},
        {"", ""},
        {"Caf\xe9", "Caf\xe9."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
    }
}

}  // namespace
}  // namespace lumafort
