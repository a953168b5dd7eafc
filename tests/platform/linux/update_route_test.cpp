// The way an update takes over libcurl, against the reference server listening on 127.0.0.1 and
// ::1: the family chosen, what the transport reports of the way, a family the server has no
// address of, and a registered address the core warns about. On loopback, so no root is needed;
// the source-address cases need their own network namespace (dnsd_route_and_source_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/linux/curl_transport.h"
#include "platform/linux/update_server_process.h"
#include "support/update_cycle_fakes.h"

namespace lumafort::test {
namespace {

// The hostname set here is the one named in the registration message checked in the last test.
ClientSettings Account() {
    ClientSettings settings;
    settings.Hostname = "home.lumafort.example";
    settings.Password = "correct-horse-battery";
    return settings;
}

// What one update cycle leaves behind: its outcome, the messages the host recorded in order, and
// the route the transport reported last.
struct RouteRun {
    UpdateOutcome outcome;
    std::vector<std::string> messages;
    RouteReport route;
};

// Each call builds its own transport, clock, host and stamp, so cases share no state; the route is
// read after RunUpdateCycle so it describes that cycle's exchanges. The family reaches the cycle
// only through the preference.
RouteRun Update(const std::string& host, const ServerPorts& ports, AddressFamily family) {
    CurlTransport transport(host, ports.port, ports.alternativePort);
    // A fixed clock gives the cycle the same local time in every run.
    FixedClock clock({LocalTime{2026, 12, 13, 10, 0, 0, 0}});
    RecordingCycleHost cycleHost;
    std::int64_t stamp = 0;
    RoutePreference preference;
    preference.family = family;
    RouteRun run;
    run.outcome = RunUpdateCycle(Account(), transport, clock, cycleHost, stamp, preference);
    run.messages = cycleHost.messages;
    run.route = transport.LastRoute();
    return run;
}

// Compares the address text exactly, so the expected addresses must be written in the form the
// route report uses.
bool HasMachineAddress(const RouteReport& route, const std::string& address) {
    return std::any_of(route.machineAddresses.begin(), route.machineAddresses.end(),
                       [&](const MachineAddress& own) { return own.address == address; });
}

TEST(UpdateRoute, TheChosenFamilyIsTheOneTheServerSeesAndTheWayIsReported) {
    // The server listens on both loopback families, so every family in the table below can reach
    // it.
    const UpdateServerProcess server({"--address", "127.0.0.1", "--address", "::1"});
    // Both ports are 0 when the server did not start; stopping here avoids four cases that could
    // only fail.
    ASSERT_NE(server.ports().port, 0U);
    struct Case {
        const char* host;
        AddressFamily family;
        const char* registered;
    };
    // Automatic takes the family of the host given, so each row's registered address equals its
    // host: the loopback address of that family.
    const Case cases[] = {
        {"127.0.0.1", AddressFamily::Automatic, "127.0.0.1"},
        {"127.0.0.1", AddressFamily::Ipv4, "127.0.0.1"},
        {"::1", AddressFamily::Ipv6, "::1"},
        {"::1", AddressFamily::Automatic, "::1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        const RouteRun run = Update(c.host, server.ports(), c.family);
        ASSERT_EQ(run.outcome.kind, UpdateOutcome::Kind::Acknowledged)
            << testing::PrintToString(run.messages);
        EXPECT_EQ(run.outcome.registeredAddress, c.registered);
        // A server on loopback registers a loopback address by design.
        EXPECT_TRUE(run.outcome.warnings.empty()) << testing::PrintToString(run.outcome.warnings);
        EXPECT_EQ(run.route.serverAddress, c.registered);
        EXPECT_EQ(run.route.localAddress, c.registered);
        // Whichever family was used, the way runs over lo and the machine's addresses include both
        // loopback addresses.
        EXPECT_EQ(run.route.interfaceName, "lo");
        EXPECT_EQ(run.route.interfaceKind, InterfaceKind::Ordinary);
        EXPECT_TRUE(HasMachineAddress(run.route, "127.0.0.1"));
        EXPECT_TRUE(HasMachineAddress(run.route, "::1"));
    }
}

TEST(UpdateRoute, AFamilyTheServerHasNoAddressOfIsNamedAfterTheFailure) {
    const UpdateServerProcess server({"--address", "127.0.0.1", "--address", "::1"});
    // Host ::1 with the family forced to IPv4 leaves nothing to connect to, so the challenge
    // fails; the expected messages are the transport's error first, then the line naming the
    // missing family.
    const RouteRun run = Update("::1", server.ports(), AddressFamily::Ipv4);
    EXPECT_EQ(run.outcome.kind, UpdateOutcome::Kind::ChallengeFailed);
    EXPECT_EQ(run.messages,
              (std::vector<std::string>{"Error occurred while sending challenge: 12029",
                                        "No IPv4 address for the update server."}));
}

TEST(UpdateRoute, AnAddressTheServerWasToldToRegisterIsWarnedAbout) {
    // --register-as makes the server acknowledge an address other than the one the request came
    // from, which the core then warns about.
    const UpdateServerProcess server({"--register-as", "100.64.7.7"});
    const RouteRun run = Update("127.0.0.1", server.ports(), AddressFamily::Automatic);
    ASSERT_EQ(run.outcome.kind, UpdateOutcome::Kind::Acknowledged);
    // The checks index from the end of the messages, so at least two must exist before reading
    // them.
    ASSERT_GE(run.messages.size(), 2U);
    EXPECT_EQ(run.messages[run.messages.size() - 2],
              "Hostname home.lumafort.example has been registered with IP address 100.64.7.7");
    EXPECT_EQ(run.messages.back(),
              "Warning: 100.64.7.7 is shared by your provider, not reachable from the internet.");
}

}  // namespace
}  // namespace lumafort::test
