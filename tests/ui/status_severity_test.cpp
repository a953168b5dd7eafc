// Which status messages are failures: every message an update cycle, a save and a start can
// write, each with the severity a log should file it under.
#include "ui/status_severity.h"

#include <gtest/gtest.h>

namespace lumafort::test {
namespace {

struct Case {
    const char* text;
    bool failure;
};

constexpr Case kCases[] = {
    {"Lumafort Dynamic DNS Service has been started.", false},
    {"Settings successfully loaded from registry.", false},
    {"Registry values were not present, using defaults.", false},
    {"Please set initial settings, and click accept to save.", false},
    {"Settings successfully saved to registry.", false},
    {"DNS msg sent at: 12:00:00", false},
    {"DNS msg ack received at: 12:00:01", false},
    {"Network change detected; updating.", false},
    {"Resumed from sleep; updating.", false},
    {"Error occurred while sending challenge: 12029", true},
    {"Error occurred while sending auth request: 12017", true},
    {"DNS Server reported an error while processing challenge.  Time: 12:00:00", true},
    {"DNS Server reported an error while processing auth.  Time: 12:00:00", true},
    {"DNS Server has declined authorization.  Time: 12:00:00", true},
    {"DNS Server returned an unrecognized response.  Time: 12:00:00", true},
    {"Settings could not be saved to registry (error 5).", true},
    {"Cannot watch for network changes (error 50); updates come on the interval only.", true},
    {"FAILED: Failed to initialize DNS ping application.", true},
    // What a transport can say of a failure, and the warnings about a registered address.
    {"No IPv6 address for the update server.", true},
    {"No IPv4 route to the update server.", true},
    {"The interface wg0 is down: the update was not sent.", true},
    {"Warning: 100.64.7.7 is shared by your provider, not reachable from the internet.", true},
    {"Hostname Warning: x has been registered with IP address 192.0.2.7", false},
    // Only the beginning counts: a host's registration line may say anything.
    {"home.example registered; no Error occurred while sending", false},
};

TEST(StatusSeverity, SortsEveryMessageOfTheClient) {
    for (const Case& entry : kCases) {
        EXPECT_EQ(IsFailureStatus(entry.text), entry.failure) << entry.text;
    }
}

}  // namespace
}  // namespace lumafort::test
