// The WinInet transport's address family under wine, against a loopback server that records what
// it received: a chosen family sends both requests of an update to one address of that family,
// with the server's name in the Host header; a family the name has no address of sends nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/wininet_transport.h"
#include "support/loopback_http_server.h"

namespace lumafort::test {
namespace {

constexpr HttpResult kNameNotResolved = 12007;

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

RoutePreference FamilyPreference(AddressFamily family) {
    RoutePreference preference;
    preference.family = family;
    return preference;
}

TEST(WinInetFamily, SendsBothRequestsOfAnUpdateToTheChosenFamilysAddressWithTheNameAsHost) {
    LoopbackHttpServer server({{HttpReply("200 OK", "ack\n")}});
    const RefusingLoopbackPort alternative;
    WinInetTransport transport("localhost", server.port(), alternative.port());
    transport.BeginUpdate(FamilyPreference(AddressFamily::Ipv4));
    std::string reply;
    EXPECT_EQ(transport.HttpGetPage("/challenge.php?u=h", reply, false), 0u);
    EXPECT_EQ(transport.HttpGetPage("/auth.php?u=h&p=x", reply, false), 0u);

    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string host = "Host: localhost:" + std::to_string(server.port()) + "\r\n";
    for (const std::string& request : requests) {
        EXPECT_EQ(CountOf(request, host), 1) << request;
        EXPECT_EQ(CountOf(request, "Host:"), 1) << request;
    }
    const RouteReport route = transport.LastRoute();
    EXPECT_EQ(route.family, AddressFamily::Ipv4);
    EXPECT_EQ(route.serverAddress, "127.0.0.1");
    EXPECT_EQ(route.problem, RouteProblem::None);
}

TEST(WinInetFamily, FollowsARedirectOnTheSameAddressWithTheNameAsHost) {
    LoopbackHttpServer server({{HttpReply("302 Found", "", "Location: /moved.php\r\n")},
                               {HttpReply("200 OK", "salt1\nsalt2\n")}});
    const RefusingLoopbackPort alternative;
    WinInetTransport transport("localhost", server.port(), alternative.port());
    transport.BeginUpdate(FamilyPreference(AddressFamily::Ipv4));
    std::string reply;
    EXPECT_EQ(transport.HttpGetPage("/challenge.php?u=h", reply, false), 0u);
    EXPECT_EQ(reply, "salt1\nsalt2\n");
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("GET /moved.php ", 0), 0u) << requests[1];
    EXPECT_EQ(CountOf(requests[1], "Host: localhost:" + std::to_string(server.port()) + "\r\n"), 1)
        << requests[1];
}

// An IPv4 literal has no IPv6 address: nothing is sent, and the route says why.
TEST(WinInetFamily, SendsNothingWhenTheServerHasNoAddressOfTheChosenFamily) {
    LoopbackHttpServer server({{HttpReply("200 OK", "ack\n")}});
    const RefusingLoopbackPort alternative;
    WinInetTransport transport("127.0.0.1", server.port(), alternative.port());
    transport.BeginUpdate(FamilyPreference(AddressFamily::Ipv6));
    std::string reply;
    EXPECT_EQ(transport.HttpGetPage("/challenge.php?u=h", reply, false), kNameNotResolved);
    EXPECT_TRUE(server.requests().empty());
    const RouteReport route = transport.LastRoute();
    EXPECT_EQ(route.problem, RouteProblem::NoAddressForFamily);
    EXPECT_EQ(RouteProblemText(route), "No IPv6 address for the update server.");
}

// Automatic keeps WinInet's own lookup and sends the Host header WinInet makes; the route names
// the address the system's order puts first.
TEST(WinInetFamily, AutomaticConnectsByName) {
    LoopbackHttpServer server({{HttpReply("200 OK", "ack\n")}});
    const RefusingLoopbackPort alternative;
    WinInetTransport transport("127.0.0.1", server.port(), alternative.port());
    transport.BeginUpdate(RoutePreference{});
    std::string reply;
    EXPECT_EQ(transport.HttpGetPage("/challenge.php?u=h", reply, false), 0u);
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(CountOf(requests[0], "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"), 1)
        << requests[0];
    EXPECT_EQ(transport.LastRoute().serverAddress, "127.0.0.1");
}

}  // namespace
}  // namespace lumafort::test
