// The rule for settings given from outside the window: what no update could use is refused.
#include "settings/settings_rules.h"

#include <gtest/gtest.h>

#include "settings/client_settings.h"

namespace lumafort {
namespace {

// Each case pairs a host name, a password and an optional interval with the exact message
// SettingsProblem must return; an empty message means the three are accepted together.
TEST(SettingsRules, RefusesWhatNoUpdateCouldUse) {
    // The intervals are written in steps; since the messages call one step 15 minutes, kStep / 15
    // * 20 is 20 minutes, which lies between one and two steps and so is refused.
    constexpr std::int64_t kStep = UpdateIntervalStep;
    struct Case {
        std::string hostname;
        std::string password;
        // No interval at all is accepted, as the second case shows.
        std::optional<std::int64_t> interval;
        const char* problem;  // empty: accepted
    };
    // The third case shows that spaces, punctuation, bytes above 0x7f and control bytes other than
    // NUL in the password all pass. Only control bytes in the host name and a NUL in the password
    // are refused. The last three cases pin the limits: 255 host bytes and 4096 password bytes
    // pass, and one byte more of either is refused.
    const Case cases[] = {
        {"home.nodara.example", "secret", kStep, ""},
        {"home.nodara.example", "secret", std::nullopt, ""},
        {"my host & more?x=1%41\x80\xff", "s\r\x01\x7f", 96 * kStep, ""},
        {"", "secret", kStep, "the host name is empty"},
        {"home\r.example", "secret", kStep,
         "the host name holds the control byte 0x0d, which no update can send"},
        {"home\n.example", "secret", kStep,
         "the host name holds the control byte 0x0a, which no update can send"},
        {std::string("home\0.example", 13), "secret", kStep,
         "the host name holds the control byte 0x00, which no update can send"},
        {"home.example\x1f", "secret", kStep,
         "the host name holds the control byte 0x1f, which no update can send"},
        {"home.example\x7f", "secret", kStep,
         "the host name holds the control byte 0x7f, which no update can send"},
        {"home.nodara.example", "", kStep, "the password is empty"},
        {"home.nodara.example", std::string("se\0cret", 7), kStep, "the password holds a NUL byte"},
        {"home.nodara.example", "secret", 0,
         "the interval is not a positive multiple of 15 minutes"},
        {"home.nodara.example", "secret", -kStep,
         "the interval is not a positive multiple of 15 minutes"},
        {"home.nodara.example", "secret", kStep / 15 * 20,
         "the interval is not a positive multiple of 15 minutes"},
        {std::string(255, 'h'), std::string(4096, 'p'), kStep, ""},
        {std::string(256, 'h'), "secret", kStep, "the host name is longer than 255 bytes"},
        {"home.nodara.example", std::string(4097, 'p'), kStep,
         "the password is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        // Streaming the host name after the check names the failing case in the test output.
        EXPECT_EQ(SettingsProblem(c.hostname, c.password, c.interval), c.problem) << c.hostname;
    }
}

}  // namespace
}  // namespace lumafort
