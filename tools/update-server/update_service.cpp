// Challenges and authorisations of the reference update service.
#include "update_service.h"

#include "system_md5_crypt.h"
#include "update_query.h"

namespace lumafort::server {
namespace {

// Answers the two update pages. A challenge gives a known host two fresh 8-character salts and
// stores them per host. An authorisation compares the client's response with ExpectedResponse of
// the host's password and those salts. Protocol failures return status 200 with "error", a wrong
// response returns "nak", and a right one returns "ack", the client address and the host; an
// unknown path returns 404.
constexpr char kCryptAlphabet[] =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kSaltCharacters = 8;
constexpr int kNotFoundStatus = 404;

ServiceReply ErrorReply() {
    return {200, "error\n"};
}

}  // namespace

UpdateService::UpdateService(Accounts accounts)
    : accounts_(std::move(accounts)), random_(std::random_device{}()) {}

ServiceReply UpdateService::Handle(const std::string& target, const std::string& clientAddress) {
    const UpdateQuery query = ParseUpdateTarget(target);
    switch (query.page) {
        case UpdatePage::Challenge:
            return query.host ? Challenge(*query.host) : ErrorReply();
        case UpdatePage::Authorization:
            return query.host && query.response
                       ? Authorize(*query.host, *query.response, clientAddress)
                       : ErrorReply();
        case UpdatePage::Other:
            break;
    }
    return {kNotFoundStatus, "not found\n"};
}

std::string UpdateService::FreshSalt() {
    // sizeof counts the terminating NUL, so subtracting 2 gives positions 0 to 63 over the 64
    // characters.
    std::uniform_int_distribution<int> position(0, sizeof kCryptAlphabet - 2);
    std::string salt;
    for (int i = 0; i < kSaltCharacters; ++i) {
        salt += kCryptAlphabet[position(random_)];
    }
    return salt;
}

ServiceReply UpdateService::Challenge(const std::string& host) {
    if (accounts_.count(host) == 0) {
        return ErrorReply();
    }
    // A new challenge replaces any earlier salts for the host, so only the latest one can be
    // answered.
    auto& salts = challenges_[host];
    salts = {FreshSalt(), FreshSalt()};
    return {200, salts.first + "\n" + salts.second + "\n"};
}

ServiceReply UpdateService::Authorize(const std::string& host, const std::string& response,
                                      const std::string& clientAddress) {
    const auto account = accounts_.find(host);
    const auto challenge = challenges_.find(host);
    if (account == accounts_.end() || challenge == challenges_.end()) {
        return ErrorReply();
    }
    const auto [salt1, salt2] = challenge->second;
    // The challenge is erased before the check, so each one allows a single attempt; after a "nak"
    // the client must fetch a new challenge.
    challenges_.erase(challenge);
    const std::string expected = ExpectedResponse(account->second, salt1, salt2);
    if (expected.empty() || response != expected) {
        return {200, "nak\n"};
    }
    return {200, "ack\n" + clientAddress + "\n" + host + "\n"};
}

}  // namespace lumafort::server
