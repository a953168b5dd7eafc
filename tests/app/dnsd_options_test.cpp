// The command line of lumafort-dnsd.
#include "app/dnsd_options.h"

#include <gtest/gtest.h>

namespace lumafort {
namespace {

using Arguments = std::vector<std::string>;

// Parses arguments that must be accepted. A refusal fails the expectation with the problem text,
// and the options are returned as parsed either way.
DnsdOptions Parsed(const Arguments& arguments) {
    DnsdOptions options;
    std::string problem;
    EXPECT_TRUE(ParseDnsdOptions(arguments, options, problem)) << problem;
    return options;
}

// Parses arguments that must be refused and returns the problem text, which the tests match by a
// fragment.
std::string Refusal(const Arguments& arguments) {
    DnsdOptions options;
    std::string problem;
    EXPECT_FALSE(ParseDnsdOptions(arguments, options, problem));
    return problem;
}

// No arguments selects the service mode, and each single mode switch selects its own mode; -h is
// accepted as well as --help.
TEST(DnsdOptions, Modes) {
    const std::pair<Arguments, DnsdMode> cases[] = {
        {{}, DnsdMode::Service},      {{"--once"}, DnsdMode::Once},
        {{"--show"}, DnsdMode::Show}, {{"--help"}, DnsdMode::Help},
        {{"-h"}, DnsdMode::Help},     {{"--version"}, DnsdMode::Version},
    };
    for (const auto& [arguments, mode] : cases) {
        EXPECT_EQ(Parsed(arguments).mode, mode) << testing::PrintToString(arguments);
    }
}

// Settings go with --configure in any order. The --alt-port words on and off map to true and
// false.
TEST(DnsdOptions, ConfigureTakesTheSettings) {
    const DnsdOptions options =
        Parsed({"--configure", "--hostname", "home.example", "--password-stdin", "--interval", "45",
                "--alt-port", "on"});
    EXPECT_EQ(options.mode, DnsdMode::Configure);
    EXPECT_EQ(options.hostname, "home.example");
    EXPECT_EQ(options.intervalMinutes, 45);
    EXPECT_EQ(options.altPort, true);

    // --configure may come last, and an empty hostname still parses. The hostname and
    // --password-stdin pair sets recordGiven, while --interval and --alt-port stay unset when
    // absent.
    const DnsdOptions plain = Parsed({"--password-stdin", "--hostname", "", "--configure"});
    EXPECT_EQ(plain.hostname, "") << "an empty name is the validation's to refuse";
    EXPECT_FALSE(plain.intervalMinutes.has_value());
    EXPECT_FALSE(plain.altPort.has_value());
    EXPECT_EQ(
        Parsed({"--configure", "--hostname", "h", "--password-stdin", "--alt-port", "off"}).altPort,
        false);
    EXPECT_TRUE(plain.recordGiven);
    EXPECT_FALSE(plain.networkUpdates.has_value()) << "a record alone leaves the switch alone";
}

// --network-updates is accepted with a record or with --configure alone; when alone, recordGiven
// stays false.
TEST(DnsdOptions, TheNetworkSwitchGoesWithARecordOrAlone) {
    const DnsdOptions withRecord =
        Parsed({"--configure", "--hostname", "h", "--password-stdin", "--network-updates", "off"});
    EXPECT_TRUE(withRecord.recordGiven);
    EXPECT_EQ(withRecord.networkUpdates, false);
    const DnsdOptions alone = Parsed({"--configure", "--network-updates", "on"});
    EXPECT_FALSE(alone.recordGiven);
    EXPECT_EQ(alone.networkUpdates, true);
}

// The family and the interface go beside the record, alone or with it.
TEST(DnsdOptions, TheFamilyAndInterfaceAloneOrWithTheRecord) {
    // Without a record, --address-family is set while the interface and the network switch stay
    // unset; auto maps to Automatic.
    const DnsdOptions family = Parsed({"--configure", "--address-family", "ipv6"});
    EXPECT_FALSE(family.recordGiven);
    EXPECT_EQ(family.addressFamily, AddressFamily::Ipv6);
    EXPECT_FALSE(family.interfaceName.has_value());
    EXPECT_FALSE(family.networkUpdates.has_value());
    EXPECT_EQ(Parsed({"--configure", "--address-family", "auto"}).addressFamily,
              AddressFamily::Automatic);
    const DnsdOptions both = Parsed({"--configure", "--interface", "wg0", "--address-family",
                                     "ipv4", "--hostname", "h", "--password-stdin"});
    EXPECT_TRUE(both.recordGiven);
    EXPECT_EQ(both.addressFamily, AddressFamily::Ipv4);
    EXPECT_EQ(both.interfaceName, "wg0");
    // An empty interface name is accepted, unlike names with a space, a slash or too many
    // characters.
    EXPECT_EQ(Parsed({"--configure", "--interface", ""}).interfaceName, "");
}

// Each case pairs arguments with a fragment of the refusal. Slash, upper-case and --password forms
// are unknown, and two modes conflict. Setting options need --configure, and a partial record is
// refused, as is --interval or --interface without a record. The switches take only their listed
// words, in lower case.
TEST(DnsdOptions, RefusesWhatItDoesNotUnderstand) {
    const std::pair<Arguments, const char*> cases[] = {
        {{"--bogus"}, "unknown argument"},
        {{"/hide"}, "unknown argument"},
        {{"/h"}, "unknown argument"},
        {{"-H"}, "unknown argument"},
        {{"-h", "--once"}, "only one of"},
        {{"--once", "--show"}, "only one of"},
        {{"--configure", "--hostname", "h"}, "needs --hostname NAME and --password-stdin"},
        {{"--configure", "--password-stdin"}, "needs --hostname NAME and --password-stdin"},
        {{"--configure", "--password-stdin", "--hostname"}, "--hostname needs a value"},
        {{"--once", "--hostname", "h"}, "go with --configure"},
        {{"--password", "secret"}, "unknown argument"},
        {{"--configure", "--network-updates", "off", "--hostname", "h"},
         "needs --hostname NAME and --password-stdin"},
        {{"--configure", "--network-updates", "off", "--interval", "30"},
         "needs --hostname NAME and --password-stdin"},
        {{"--configure", "--network-updates", "yes"}, "--network-updates takes on or off"},
        {{"--configure", "--network-updates"}, "--network-updates needs a value"},
        {{"--show", "--network-updates", "on"}, "go with --configure"},
        {{"--configure", "--address-family", "4"}, "takes auto, ipv4 or ipv6"},
        {{"--configure", "--address-family", "IPv6"}, "takes auto, ipv4 or ipv6"},
        {{"--configure", "--address-family"}, "--address-family needs a value"},
        {{"--once", "--address-family", "ipv4"}, "go with --configure"},
        {{"--configure", "--interface", "eth 0"}, "the name of a network interface"},
        {{"--configure", "--interface", "../x"}, "the name of a network interface"},
        {{"--configure", "--interface", "averyveryverylongname"}, "the name of a network"},
        {{"--show", "--interface", "eth0"}, "go with --configure"},
        {{"--configure", "--interface", "eth0", "--interval", "30"},
         "needs --hostname NAME and --password-stdin"},
    };
    for (const auto& [arguments, text] : cases) {
        // The streamed message, with its second Refusal call, is evaluated only when the fragment
        // is missing.
        EXPECT_NE(Refusal(arguments).find(text), std::string::npos)
            << testing::PrintToString(arguments) << ": " << Refusal(arguments);
    }
}

// Accepted values are multiples of 15 from 15 to 525600, the minutes of a 365-day year. 525615 is
// one step over, and 99999999999 is beyond int. "15m", "" and " 15" show that no extra characters,
// empty text or leading space are accepted.
TEST(DnsdOptions, TheIntervalIsAPositiveMultipleOfFifteenMinutesUpToAYear) {
    for (const char* good : {"15", "30", "1440", "525600"}) {
        EXPECT_EQ(Parsed({"--configure", "--hostname", "h", "--password-stdin", "--interval", good})
                      .intervalMinutes,
                  std::stoi(good));
    }
    for (const char* bad : {"0", "-15", "20", "15m", "", " 15", "525615", "99999999999"}) {
        EXPECT_NE(Refusal({"--configure", "--hostname", "h", "--password-stdin", "--interval", bad})
                      .find("positive multiple of 15"),
                  std::string::npos)
            << bad;
    }
    // --alt-port refuses yes, taking only on or off.
    EXPECT_NE(Refusal({"--configure", "--hostname", "h", "--password-stdin", "--alt-port", "yes"})
                  .find("on or off"),
              std::string::npos);
}

}  // namespace
}  // namespace lumafort
