// Both exchanges against the reference update server, as one typed test suite. A platform's test
// instantiates it with a setup:
//   static ServerPorts Ports();  // the running server's two ports
//   static std::unique_ptr<HttpTransport> Make(unsigned port, unsigned alternativePort);
//   static std::string AccountsFile();  // the server's accounts file
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "protocol/exchanges.h"
#include "protocol/md5_crypt.h"

namespace lumafort::test {

struct ServerPorts {
    unsigned port = 0;
    unsigned alternativePort = 0;
};

// The ports a server printed on its standard output ("listening on PORT" a line), in order.
inline std::vector<unsigned> ListeningPorts(std::istream& output) {
    std::vector<unsigned> ports;
    std::string word1;
    std::string word2;
    unsigned port = 0;
    while (output >> word1 >> word2 >> port) {
        ports.push_back(port);
    }
    return ports;
}

// The accounts of a server accounts file: host name (up to the last blank) and password.
inline std::vector<std::pair<std::string, std::string>> ReadAccounts(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> accounts;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const size_t blank = line.rfind(' ');
        if (!line.empty() && line[0] != '#' && blank != std::string::npos) {
            accounts.emplace_back(line.substr(0, blank), line.substr(blank + 1));
        }
    }
    return accounts;
}

// The response to a challenge: MD5-crypt of the password with the first salt, then of that
// whole result with the second salt.
inline std::string UpdateResponse(const std::string& password, const std::string& salt1,
                                  const std::string& salt2) {
    const std::string first = Md5Crypt(password.c_str(), salt1.c_str());
    return Md5Crypt(first.c_str(), salt2.c_str());
}

template <typename Setup>
class UpdateServerContract : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(Setup::Ports().port, 0u) << "the update server did not start";
    }

    std::unique_ptr<HttpTransport> Transport() {
        const ServerPorts ports = Setup::Ports();
        return Setup::Make(ports.port, ports.alternativePort);
    }
};

TYPED_TEST_SUITE_P(UpdateServerContract);

TYPED_TEST_P(UpdateServerContract, AcknowledgesTheRightResponseOnEitherPort) {
    const auto accounts = ReadAccounts(TypeParam::AccountsFile());
    ASSERT_EQ(accounts.size(), 3u);
    for (const auto& [host, password] : accounts) {
        for (const bool alternative : {false, true}) {
            const auto transport = this->Transport();
            std::string salt1;
            std::string salt2;
            ASSERT_EQ(RequestChallenge(*transport, host, salt1, salt2, alternative), 0u) << host;
            EXPECT_EQ(salt1.size(), 8u);
            EXPECT_EQ(salt2.size(), 8u);
            std::string line;
            EXPECT_EQ(SendAuthorization(*transport, host, UpdateResponse(password, salt1, salt2),
                                        line, alternative),
                      0u)
                << host;
            EXPECT_EQ(line, "Hostname " + host + " has been registered with IP address 127.0.0.1");
        }
    }
}

TYPED_TEST_P(UpdateServerContract, DeclinesAWrongPassword) {
    const std::string host = ReadAccounts(TypeParam::AccountsFile()).at(0).first;
    const auto transport = this->Transport();
    std::string salt1;
    std::string salt2;
    ASSERT_EQ(RequestChallenge(*transport, host, salt1, salt2, false), 0u);
    std::string line;
    EXPECT_EQ(
        SendAuthorization(*transport, host, UpdateResponse("wrong", salt1, salt2), line, false),
        ResultAuthDeclined);
    EXPECT_EQ(line, "");
}

TYPED_TEST_P(UpdateServerContract, ReportsUnknownHostsAndMissingChallenges) {
    const auto transport = this->Transport();
    std::string salt1;
    std::string salt2;
    EXPECT_EQ(RequestChallenge(*transport, "nobody.lumafort.example", salt1, salt2, false),
              ResultChallengeError);
    EXPECT_EQ(salt1 + salt2, "");
    const auto [host, password] = ReadAccounts(TypeParam::AccountsFile()).at(0);
    std::string line;
    EXPECT_EQ(SendAuthorization(*transport, host, UpdateResponse(password, "", ""), line, false),
              ResultAuthError);
}

REGISTER_TYPED_TEST_SUITE_P(UpdateServerContract, AcknowledgesTheRightResponseOnEitherPort,
                            DeclinesAWrongPassword, ReportsUnknownHostsAndMissingChallenges);

}  // namespace lumafort::test
