// The update service itself: challenges with fresh salts, and authorisations checked against
// the accounts with libcrypt.
#pragma once

#include <map>
#include <random>
#include <string>
#include <utility>

#include "accounts.h"

namespace lumafort::server {

struct ServiceReply {
    int status = 200;
    std::string body;
};

class UpdateService {
  public:
    explicit UpdateService(Accounts accounts);

    // The reply to a GET of `target` from `clientAddress`:
    //   challenge of a known host: "salt1\nsalt2\n", two fresh salts of 8 crypt characters,
    //     remembered for the host (a newer challenge replaces an older one);
    //   authorisation with the right response: "ack\n" + client address + "\n" + host + "\n";
    //   with a wrong one: "nak\n". Either way the challenge is used up;
    //   unknown host, no challenge, or a query without its fields: "error\n";
    //   any other page: status 404.
    ServiceReply Handle(const std::string& target, const std::string& clientAddress);

  private:
    ServiceReply Challenge(const std::string& host);
    ServiceReply Authorize(const std::string& host, const std::string& response,
                           const std::string& clientAddress);
    std::string FreshSalt();

    Accounts accounts_;
    std::map<std::string, std::pair<std::string, std::string>> challenges_;
    std::mt19937 random_;
};

}  // namespace lumafort::server
