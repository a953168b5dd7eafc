// One update cycle through a canned transport and a fixed clock: the messages of every outcome,
// the stamps, and the response that is sent.
#include "protocol/update_cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/file_time.h"
#include "support/update_cycle_fakes.h"

#ifndef _WIN32
#include <crypt.h>
#endif

namespace lumafort {
namespace {

// One scripted answer: the transport result handed back to the cycle, and the body put into the
// reply string.
struct CannedReply {
    HttpResult result;
    std::string body;
};

// Serves the canned replies in call order. For each request it records the object asked for and
// whether the alternative port was asked for, so tests can check both after the cycle.
class CannedTransport : public HttpTransport {
  public:
    // Takes ownership of the replies; the n-th request gets the n-th reply.
    explicit CannedTransport(std::vector<CannedReply> replies) : replies_(std::move(replies)) {}

    HttpResult HttpGetPage(const std::string& object, std::string& reply,
                           bool useAlternativePort) override {
        objects.push_back(object);
        altPorts.push_back(useAlternativePort);
        // The object was pushed just above, so the first request reads replies_[0] and the second
        // replies_[1]. A request beyond the last canned reply makes at() throw std::out_of_range
        // instead of reading past the vector.
        const CannedReply& canned = replies_.at(objects.size() - 1);
        reply = canned.body;
        return canned.result;
    }

    std::vector<std::string> objects;
    std::vector<bool> altPorts;

  private:
    std::vector<CannedReply> replies_;
};

using test::FixedClock;
using RecordingHost = test::RecordingCycleHost;

// The clock hands out kStart first and kAck second. The stamps below are these two times in the
// clock's default format: month/day/two-digit year with a 12-hour time, and the 250 milliseconds
// dropped.
const LocalTime kStart = {2024, 6, 5, 13, 5, 9, 250};
const LocalTime kAck = {2024, 6, 5, 13, 5, 11, 0};
const std::string kStartStamp = "6/5/24 1:05:09 pm";
const std::string kAckStamp = "6/5/24 1:05:11 pm";
// A challenge body of two lines, which become the two salts of the response (see the first row of
// kResponses).
const std::string kSalts = "Xy7.qZ3a\nk9/Lm2Pq\n";
// The first message of any cycle whose challenge succeeded.
const std::string kSent = "DNS msg sent at: " + kStartStamp;

// Settings for the usual case; UseAltPort is set, so every request should carry the
// alternative-port flag.
ClientSettings Accepted() {
    ClientSettings settings;
    settings.Hostname = "myhost.example";
    settings.Password = "secret";
    settings.UseAltPort = true;
    return settings;
}

// Copies what the cycle left behind, so the transport and the clock can end with RunWith.
struct CycleRun {
    UpdateOutcome outcome;
    RecordingHost host;
    std::vector<std::string> objects;
    std::vector<bool> altPorts;
    std::int64_t lastUpdateStamp = 0;
};

// Runs one cycle with a fresh transport and clock. lastUpdateStamp starts at zero and
// RunUpdateCycle writes it through the reference.
CycleRun RunWith(std::vector<CannedReply> replies, const ClientSettings& settings = Accepted(),
                 LocalTime start = kStart) {
    CannedTransport transport(std::move(replies));
    FixedClock clock({start, kAck});
    CycleRun run;
    run.outcome = RunUpdateCycle(settings, transport, clock, run.host, run.lastUpdateStamp);
    run.objects = transport.objects;
    run.altPorts = transport.altPorts;
    return run;
}

using Kind = UpdateOutcome::Kind;

TEST(RunUpdateCycle, ReportsEveryOutcomeWithExactlyItsMessages) {
    struct Case {
        std::vector<CannedReply> replies;
        Kind kind;
        ExchangeResult result;
        std::vector<std::string> messages;
    };
    // Each row gives the replies in request order, then the expected kind, result and messages. A
    // nonzero transport result ends the stage with that number, and the largest 32-bit value is
    // printed unsigned. A zero result is judged by its body: error, nak, ack, or anything else as
    // unrecognized. An ack followed by two more lines adds the registration message, with the
    // second line as the address and the third as the hostname.
    const Case cases[] = {
        {{{12029, ""}},
         Kind::ChallengeFailed,
         12029,
         {"Error occurred while sending challenge: 12029"}},
        {{{404, "<html>error</html>"}},
         Kind::ChallengeFailed,
         404,
         {"Error occurred while sending challenge: 404"}},
        {{{0, "error\n"}},
         Kind::ChallengeFailed,
         ResultChallengeError,
         {"DNS Server reported an error while processing challenge.  Time: " + kStartStamp}},
        {{{0, kSalts}, {12002, ""}},
         Kind::AuthorizationFailed,
         12002,
         {kSent, "Error occurred while sending auth request: 12002"}},
        {{{0, kSalts}, {4294967295u, ""}},
         Kind::AuthorizationFailed,
         4294967295u,
         {kSent, "Error occurred while sending auth request: 4294967295"}},
        {{{0, kSalts}, {0, "error\n"}},
         Kind::AuthorizationFailed,
         ResultAuthError,
         {kSent, "DNS Server reported an error while processing auth.  Time: " + kStartStamp}},
        {{{0, kSalts}, {0, "nak\n"}},
         Kind::AuthorizationFailed,
         ResultAuthDeclined,
         {kSent, "DNS Server has declined authorization.  Time: " + kStartStamp}},
        {{{0, kSalts}, {0, "what?\n"}},
         Kind::AuthorizationFailed,
         ResultUnrecognized,
         {kSent, "DNS Server returned an unrecognized response.  Time: " + kStartStamp}},
        {{{0, kSalts}, {0, "ack\n"}},
         Kind::Acknowledged,
         0,
         {kSent, "DNS msg ack received at: " + kAckStamp}},
        {{{0, kSalts}, {0, "ack\n203.0.113.7\nthe.host.example\n"}},
         Kind::Acknowledged,
         0,
         {kSent, "DNS msg ack received at: " + kAckStamp,
          "Hostname the.host.example has been registered with IP address 203.0.113.7"}},
    };
    for (const Case& c : cases) {
        const CycleRun run = RunWith(c.replies);
        // The case's last expected message labels any failing expectation below, so the failing
        // row can be told apart.
        const std::string& first = c.messages.back();
        EXPECT_EQ(run.outcome.kind, c.kind) << first;
        EXPECT_EQ(run.outcome.result, c.result) << first;
        EXPECT_EQ(run.host.messages, c.messages);
        // The label and the stamp come from the start time in every case, even when the challenge
        // fails.
        EXPECT_EQ(run.host.label, kStartStamp) << first;
        EXPECT_EQ(run.lastUpdateStamp, LocalTimeToFileTime(kStart)) << first;
        // One request per canned reply: a failed challenge stops before the auth request is sent.
        EXPECT_EQ(run.objects.size(), c.replies.size()) << first;
    }
}

// A transport that reports the way of its requests, and the preference it was given.
class RoutedTransport : public CannedTransport {
  public:
    // Takes a fixed route report and records every preference handed to BeginUpdate.
    RoutedTransport(std::vector<CannedReply> replies, RouteReport route)
        : CannedTransport(std::move(replies)), route_(std::move(route)) {}
    void BeginUpdate(const RoutePreference& preference) override {
        preferences.push_back(preference);
    }
    // Returns the same report after every request, whatever was asked.
    RouteReport LastRoute() const override { return route_; }

    std::vector<RoutePreference> preferences;

  private:
    RouteReport route_;
};

// The failure's message stays as it is; what the transport knows of why follows it, for a
// transport failure only. Warnings follow the acknowledgement's lines.
TEST(RunUpdateCycle, TheWayOfTheRequestsAddsLinesAfterTheSpecifiedOnes) {
    // Every case uses the same IPv6 tunnel route through wg0 and varies only the problem it
    // reports.
    struct Case {
        std::vector<CannedReply> replies;
        RouteProblem problem;
        std::vector<std::string> messages;
    };
    const std::string registered =
        "Hostname the.host.example has been registered with IP address 100.64.7.7";
    // A route problem adds a line after a transport failure at either stage. It adds nothing after
    // a server-reported error with result zero, and a body of error without a line feed still
    // counts as that error. With no problem, an acknowledged update of this address through a
    // tunnel interface gives both warnings after the registration line.
    const Case cases[] = {
        {{{12007, ""}},
         RouteProblem::NoAddressForFamily,
         {"Error occurred while sending challenge: 12007",
          "No IPv6 address for the update server."}},
        {{{0, kSalts}, {12029, ""}},
         RouteProblem::NoRouteForFamily,
         {kSent, "Error occurred while sending auth request: 12029",
          "No IPv6 route to the update server."}},
        {{{12029, ""}},
         RouteProblem::InterfaceMissing,
         {"Error occurred while sending challenge: 12029",
          "The interface wg0 does not exist: the update was not sent."}},
        {{{12029, ""}},
         RouteProblem::InterfaceDown,
         {"Error occurred while sending challenge: 12029",
          "The interface wg0 is down: the update was not sent."}},
        {{{0, "error"}},
         RouteProblem::NoRouteForFamily,
         {"DNS Server reported an error while processing challenge.  Time: " + kStartStamp}},
        {{{0, kSalts}, {0, "ack\n100.64.7.7\nthe.host.example\n"}},
         RouteProblem::None,
         {kSent, "DNS msg ack received at: " + kAckStamp, registered,
          "Warning: 100.64.7.7 is shared by your provider, not reachable from the internet.",
          "Warning: 100.64.7.7 was registered, but the update went through wg0, probably a "
          "VPN."}},
    };
    for (const Case& c : cases) {
        RouteReport route;
        route.family = AddressFamily::Ipv6;
        route.interfaceName = "wg0";
        route.interfaceKind = InterfaceKind::Tunnel;
        route.problem = c.problem;
        RoutedTransport transport(c.replies, route);
        FixedClock clock({kStart, kAck});
        RecordingHost host;
        std::int64_t stamp = 0;
        RoutePreference preference;
        preference.family = AddressFamily::Ipv6;
        const UpdateOutcome outcome =
            RunUpdateCycle(Accepted(), transport, clock, host, stamp, preference);
        EXPECT_EQ(host.messages, c.messages);
        // BeginUpdate is called once per cycle, with the preference unchanged.
        ASSERT_EQ(transport.preferences.size(), 1U);
        EXPECT_EQ(transport.preferences[0].family, AddressFamily::Ipv6);
        // An acknowledgement carries its warnings in the outcome. A failure keeps only its own
        // message, and the route line goes to the host alone.
        if (outcome.kind == Kind::Acknowledged) {
            EXPECT_EQ(outcome.warnings.size(), 2U);
        } else {
            // The state keeps the one failure message, not the line after it.
            EXPECT_TRUE(outcome.failureMessage.rfind("Error", 0) == 0 ||
                        outcome.failureMessage.rfind("DNS Server", 0) == 0);
        }
    }
}

// At exactly midnight the time part is left out of the stamp, in the label and in the messages.
// Nak ends the cycle, so only the start time is stamped.
TEST(RunUpdateCycle, AtMidnightTheStampsHoldOnlyTheDate) {
    const CycleRun run = RunWith({{0, kSalts}, {0, "nak\n"}}, Accepted(), {2024, 6, 5, 0, 0, 0, 0});
    EXPECT_EQ(run.host.label, "6/5/24");
    EXPECT_EQ(run.host.messages,
              (std::vector<std::string>{"DNS msg sent at: 6/5/24",
                                        "DNS Server has declined authorization.  Time: 6/5/24"}));
}

TEST(RunUpdateCycle, TheStampFollowsTheClocksRegionalFormats) {
    CannedTransport transport({{0, "error"}});
    // One time is enough, because the challenge error ends the cycle before an acknowledgement
    // would need a second.
    FixedClock clock({kStart});
    // A day-first pattern with a four-digit year and a 24-hour clock replace the default format.
    clock.formats.ShortDatePattern = "dd.MM.yyyy";
    clock.formats.TwentyFourHour = true;
    RecordingHost host;
    std::int64_t stamp = 0;
    RunUpdateCycle(Accepted(), transport, clock, host, stamp);
    EXPECT_EQ(host.label, "05.06.2024 13:05:09");
}

// Values of crypt() in libcrypt for "$1$" applied twice, the second time to the whole first
// result; natively they are computed again below.
struct ResponseCase {
    const char* password;
    const char* challenge;
    const char* salt1;
    const char* salt2;
    const char* response;
};
// The salt columns record how each challenge splits: the text of each line up to its line break,
// with a carriage return left out, and empty salts when there is no line feed. In the second row
// crypt keeps only the salt before its '$', so the response begins with $1$ab$.
const ResponseCase kResponses[] = {
    {"secret", "Xy7.qZ3a\nk9/Lm2Pq\n", "Xy7.qZ3a", "k9/Lm2Pq",
     "$1$k9/Lm2Pq$7ofVltKavCig4YMLku9SP/"},
    {"pass word", "saltsaltLONG\r\nab$cd\r\n", "saltsaltLONG", "ab$cd",
     "$1$ab$JqeA0AkAtmXncM.EVx0d//"},
    {"secret", "no line feed", "", "", "$1$$Ov64VclTMI8v41WZRI0Ln1"},
    {"", "\n\n", "", "", "$1$$JKwtY7IaGljSvlYTZvEy8/"},
};

// The hash goes into the auth object as it is, with '$', '/' and '.' unescaped. Both requests
// carry the alternative-port flag from Accepted().
TEST(RunUpdateCycle, SendsTheWholeSecondHashOverTheWholeFirst) {
    for (const ResponseCase& c : kResponses) {
        ClientSettings settings = Accepted();
        settings.Password = c.password;
        const CycleRun run = RunWith({{0, c.challenge}, {0, "ack\n"}}, settings);
        ASSERT_EQ(run.objects.size(), 2u);
        // The challenge object names the host only.
        EXPECT_EQ(run.objects[0], "/challenge.php?u=myhost.example");
        EXPECT_EQ(run.objects[1], std::string("/auth.php?u=myhost.example&p=") + c.response);
        EXPECT_EQ(run.altPorts, (std::vector<bool>{true, true}));
    }
}

#ifndef _WIN32
TEST(RunUpdateCycle, RecordedResponsesAgreeWithLibcrypt) {
    for (const ResponseCase& c : kResponses) {
        // crypt returns static storage, so the first result is copied into a string before the
        // second call overwrites it.
        const std::string first = crypt(c.password, (std::string("$1$") + c.salt1).c_str());
        // The second salt is applied to the whole first result, prefix and salt included, taken as
        // the password.
        const std::string response = crypt(first.c_str(), (std::string("$1$") + c.salt2).c_str());
        EXPECT_EQ(response, c.response) << c.password;
    }
}
#endif

// Settings are built here, not by Accepted(). The hostname is sent unescaped, with the '&', the
// '?' and the space, and UseAltPort keeps its default of false.
TEST(RunUpdateCycle, UsesOnlyTheSettingsItIsGiven) {
    ClientSettings settings;
    settings.Hostname = "accepted host&x=?";
    settings.Password = "secret";
    const CycleRun run = RunWith({{0, "error"}}, settings);
    EXPECT_EQ(run.objects, (std::vector<std::string>{"/challenge.php?u=accepted host&x=?"}));
    EXPECT_EQ(run.altPorts, (std::vector<bool>{false}));
}

}  // namespace
}  // namespace lumafort
