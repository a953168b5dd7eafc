// Whole update cycles over a platform's transport against the reference update server and
// loopback servers, as one typed test suite. A platform's test instantiates it with the setup
// of the exchange contract (Ports, Make, AccountsFile).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/file_time.h"
#include "protocol/update_cycle.h"
#include "support/loopback_http_server.h"
#include "support/update_cycle_fakes.h"
#include "support/update_server_contract.h"

namespace lumafort::test {

// The fixed clock hands out kCycleStart on its first read and kCycleAck on every later read, so
// each cycle sees the same two times whatever it asks.
inline const LocalTime kCycleStart = {2024, 6, 5, 13, 5, 9, 250};
inline const LocalTime kCycleAck = {2024, 6, 5, 13, 5, 10, 0};
// This is the sent line that the acknowledged and declined cases expect first. Its time is
// kCycleStart in the fixed clock's default-constructed regional formats.
inline const std::string kCycleSent = "DNS msg sent at: 6/5/24 1:05:09 pm";

// Gathers what a cycle returned and what its host recorded, so tests can compare them after the
// fakes are gone.
struct CycleRecord {
    UpdateOutcome outcome;
    std::vector<std::string> messages;
    std::string label;
    // Starts at 0 and is handed to RunUpdateCycle by reference; Cycle expects it to come back as
    // the file time of kCycleStart.
    std::int64_t lastUpdateStamp = 0;
};

template <typename Setup>
class UpdateCycleContract : public ::testing::Test {
  protected:
    // An assertion failing in SetUp stops the test body, so no cycle runs against a server that
    // reported port 0.
    void SetUp() override {
        ASSERT_NE(Setup::Ports().port, 0u) << "the update server did not start";
    }

    // Fresh fakes on every call give each cycle the same two times. The label and stamp checks run
    // for every outcome, so even declined, erroring or unreachable cycles must set both to the
    // start time.
    static CycleRecord Cycle(HttpTransport& transport, const ClientSettings& settings) {
        FixedClock clock({kCycleStart, kCycleAck});
        RecordingCycleHost host;
        CycleRecord record;
        record.outcome = RunUpdateCycle(settings, transport, clock, host, record.lastUpdateStamp);
        record.messages = host.messages;
        record.label = host.label;
        EXPECT_EQ(record.label, "6/5/24 1:05:09 pm");
        EXPECT_EQ(record.lastUpdateStamp, LocalTimeToFileTime(kCycleStart));
        return record;
    }

    // A new transport is built from the server's ports for every cycle, so nothing from one loop
    // pass carries into the next.
    static CycleRecord CycleWithServer(const ClientSettings& settings) {
        const ServerPorts ports = Setup::Ports();
        const std::unique_ptr<HttpTransport> transport =
            Setup::Make(ports.port, ports.alternativePort);
        return Cycle(*transport, settings);
    }

    // at() throws std::out_of_range when the accounts file holds fewer than index + 1 accounts;
    // other settings keep their defaults.
    static ClientSettings Account(std::size_t index) {
        const auto [host, password] = ReadAccounts(Setup::AccountsFile()).at(index);
        ClientSettings settings;
        settings.Hostname = host;
        settings.Password = password;
        return settings;
    }
};

TYPED_TEST_SUITE_P(UpdateCycleContract);

// Three accounts on both ports make six full cycles, each expecting the sent line, the ack line
// and the server's registration line.
TYPED_TEST_P(UpdateCycleContract, IsAcknowledgedWithTheRegistrationLine) {
    for (std::size_t index : {0u, 1u, 2u}) {
        for (const bool alternative : {false, true}) {
            ClientSettings settings = this->Account(index);
            settings.UseAltPort = alternative;
            const CycleRecord record = this->CycleWithServer(settings);
            EXPECT_EQ(record.outcome.kind, UpdateOutcome::Kind::Acknowledged);
            EXPECT_EQ(record.messages, (std::vector<std::string>{
                                           kCycleSent, "DNS msg ack received at: 6/5/24 1:05:10 pm",
                                           "Hostname " + settings.Hostname +
                                               " has been registered with IP address 127.0.0.1"}));
        }
    }
}

// Appending a character makes the password wrong; the cycle still sends, then stops at the
// declined authorization.
TYPED_TEST_P(UpdateCycleContract, IsDeclinedForAWrongPassword) {
    ClientSettings settings = this->Account(0);
    settings.Password += "x";
    const CycleRecord record = this->CycleWithServer(settings);
    EXPECT_EQ(record.outcome.kind, UpdateOutcome::Kind::AuthorizationFailed);
    EXPECT_EQ(record.outcome.result, ResultAuthDeclined);
    EXPECT_EQ(record.messages,
              (std::vector<std::string>{
                  kCycleSent, "DNS Server has declined authorization.  Time: 6/5/24 1:05:09 pm"}));
}

// Only the error line is expected, with no sent line before it, so the cycle ends at the challenge
// for a host the server does not know.
TYPED_TEST_P(UpdateCycleContract, ReportsTheServersErrorForAnUnknownHost) {
    ClientSettings settings;
    settings.Hostname = "nobody.lumafort.example";
    settings.Password = "secret";
    const CycleRecord record = this->CycleWithServer(settings);
    EXPECT_EQ(record.outcome.result, ResultChallengeError);
    EXPECT_EQ(record.messages,
              (std::vector<std::string>{"DNS Server reported an error while processing "
                                        "challenge.  Time: 6/5/24 1:05:09 pm"}));
}

// Neither transport reaches the reference server. One talks to a loopback server holding a single
// 404 reply; the other uses a port that refuses connections on both of its ports.
TYPED_TEST_P(UpdateCycleContract, ReportsAMissingPageAndARefusedConnectionByNumber) {
    LoopbackHttpServer missing({{HttpReply("404 Not Found", "<html>no such page</html>")}});
    const std::unique_ptr<HttpTransport> notFound = TypeParam::Make(missing.port(), 0);
    const RefusingLoopbackPort closed;
    const std::unique_ptr<HttpTransport> refused = TypeParam::Make(closed.port(), closed.port());
    const ClientSettings settings = this->Account(0);

    const CycleRecord pageMissing = this->Cycle(*notFound, settings);
    EXPECT_EQ(pageMissing.outcome.kind, UpdateOutcome::Kind::ChallengeFailed);
    EXPECT_EQ(pageMissing.messages,
              (std::vector<std::string>{"Error occurred while sending challenge: 404"}));
    // One request reached the 404 server, so the cycle sent nothing after the failed challenge.
    EXPECT_EQ(missing.requests().size(), 1u);

    const CycleRecord noServer = this->Cycle(*refused, settings);
    // The refused connection comes back as the number 12029, both in the outcome's result and in
    // the message.
    EXPECT_EQ(noServer.outcome.result, 12029u);
    EXPECT_EQ(noServer.messages,
              (std::vector<std::string>{"Error occurred while sending challenge: 12029"}));
}

// Each TYPED_TEST_P above must be named here for a platform's instantiation to run it.
REGISTER_TYPED_TEST_SUITE_P(UpdateCycleContract, IsAcknowledgedWithTheRegistrationLine,
                            IsDeclinedForAWrongPassword, ReportsTheServersErrorForAnUnknownHost,
                            ReportsAMissingPageAndARefusedConnectionByNumber);

}  // namespace lumafort::test
