// Reply bodies of the challenge and the authorisation: the result, the salts and the
// registration line keep to the reply rules for any body and any transport result, and a reply
// in the update server's own form gives back exactly what the server sent.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "fuzz/fuzz_check.h"
#include "protocol/exchanges.h"

namespace lumafort {
namespace {

constexpr char kCryptAlphabet[] =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr char kRegisteredPhrase[] = " has been registered with IP address ";

class CannedTransport : public HttpTransport {
  public:
    HttpResult result = 0;
    std::string body;
    std::string object;

    HttpResult HttpGetPage(const std::string& requested, std::string& reply, bool) override {
        object = requested;
        reply = result == 0 ? body : std::string();
        return result;
    }
};

bool Contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

bool IsTrimmed(unsigned char c) {
    return c <= 32;
}

// `field` is `region` with only trimmed bytes around it, and has none at its own ends.
bool IsTrimmedFieldOf(const std::string& field, const std::string& region) {
    if (!field.empty() && (IsTrimmed(field.front()) || IsTrimmed(field.back()))) {
        return false;
    }
    const std::size_t at = field.empty() ? 0 : region.find(field);
    if (at == std::string::npos) {
        return false;
    }
    for (std::size_t i = 0; i < region.size(); ++i) {
        if ((i < at || i >= at + field.size()) && !IsTrimmed(region[i])) {
            return false;
        }
    }
    return true;
}

std::string SaltFrom(FuzzedDataProvider& input) {
    std::string salt;
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    for (std::size_t i = 0; i < length; ++i) {
        salt += kCryptAlphabet[input.ConsumeIntegralInRange<int>(0, 63)];
    }
    return salt;
}

void CheckChallenge(CannedTransport& transport, const std::string& host) {
    std::string salt1;
    std::string salt2;
    const ExchangeResult result = RequestChallenge(transport, host, salt1, salt2, false);
    FUZZ_CHECK(transport.object == "/challenge.php?u=" + host);
    const std::string& body = transport.body;
    const std::size_t lineFeed = body.find('\n');
    if (transport.result != 0 || Contains(body, "error") || lineFeed == std::string::npos) {
        FUZZ_CHECK(result == (transport.result != 0     ? transport.result
                              : Contains(body, "error") ? ResultChallengeError
                                                        : 0));
        FUZZ_CHECK(salt1.empty() && salt2.empty());
        return;
    }
    FUZZ_CHECK(result == 0);
    FUZZ_CHECK(IsTrimmedFieldOf(salt1, body.substr(0, lineFeed)));
    const std::size_t rest = body.size() - lineFeed - 1;
    FUZZ_CHECK(IsTrimmedFieldOf(salt2, body.substr(lineFeed + 1, rest == 0 ? 0 : rest - 1)));
}

void CheckAuthorization(CannedTransport& transport, const std::string& host,
                        const std::string& response) {
    std::string line;
    const ExchangeResult result = SendAuthorization(transport, host, response, line, true);
    FUZZ_CHECK(transport.object == "/auth.php?u=" + host + "&p=" + response);
    const std::string& body = transport.body;
    const ExchangeResult expected = transport.result != 0     ? transport.result
                                    : Contains(body, "error") ? ResultAuthError
                                    : Contains(body, "nak")   ? ResultAuthDeclined
                                    : !Contains(body, "ack")  ? ResultUnrecognized
                                                              : 0;
    FUZZ_CHECK(result == expected);
    const std::size_t first = body.find('\n');
    const std::size_t second = first == std::string::npos ? first : body.find('\n', first + 1);
    if (result != 0 || second == std::string::npos) {
        FUZZ_CHECK(line.empty());
        return;
    }
    // "Hostname " + host + phrase + address, the host and the address taken from the reply. Both
    // may hold the phrase themselves, so some place of it must split the line that way.
    FUZZ_CHECK(line.rfind("Hostname ", 0) == 0);
    const std::string addressRegion = body.substr(first + 1, second - first - 1);
    const std::size_t rest = body.size() - second - 1;
    const std::string hostRegion = body.substr(second + 1, rest == 0 ? 0 : rest - 1);
    bool splits = false;
    for (std::size_t phrase = line.find(kRegisteredPhrase, 9);
         phrase != std::string::npos && !splits;
         phrase = line.find(kRegisteredPhrase, phrase + 1)) {
        splits =
            IsTrimmedFieldOf(line.substr(9, phrase - 9), hostRegion) &&
            IsTrimmedFieldOf(line.substr(phrase + sizeof kRegisteredPhrase - 1), addressRegion);
    }
    FUZZ_CHECK(splits);
}

// The replies of the update server: two salts of the crypt alphabet, or "ack", the address and
// the host, each line ended by a line feed.
void CheckServerForm(FuzzedDataProvider& input, const std::string& host) {
    CannedTransport transport;
    const std::string salt1 = SaltFrom(input);
    const std::string salt2 = SaltFrom(input);
    transport.body = salt1 + "\n" + salt2 + "\n";
    std::string got1;
    std::string got2;
    FUZZ_CHECK(RequestChallenge(transport, host, got1, got2, false) == 0);
    FUZZ_CHECK(got1 == salt1 && got2 == salt2);

    const std::string address = std::to_string(input.ConsumeIntegral<std::uint8_t>()) + ".0.2." +
                                std::to_string(input.ConsumeIntegral<std::uint8_t>());
    std::string registeredHost = input.ConsumeRandomLengthString(64);
    if (registeredHost.find_first_of("\n") != std::string::npos ||
        IsTrimmedFieldOf(registeredHost, registeredHost) == false) {
        registeredHost = "host.example";
    }
    transport.body = "ack\n" + address + "\n" + registeredHost + "\n";
    if (Contains(transport.body, "error") || Contains(transport.body, "nak")) {
        return;
    }
    std::string line;
    FUZZ_CHECK(SendAuthorization(transport, host, "response", line, false) == 0);
    FUZZ_CHECK(line == "Hostname " + registeredHost + kRegisteredPhrase + address);
}

}  // namespace
}  // namespace lumafort

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumafort;
    FuzzedDataProvider input(data, size);
    const std::uint8_t mode = input.ConsumeIntegral<std::uint8_t>();
    const std::string host = input.ConsumeRandomLengthString(32);
    if (mode % 4 == 3) {
        CheckServerForm(input, host);
        return 0;
    }
    CannedTransport transport;
    // Mostly a read body; sometimes an HTTP status or a platform error number instead.
    if ((mode & 0xf0) == 0xf0) {
        transport.result = input.ConsumeIntegral<std::uint32_t>();
    }
    const std::string response = input.ConsumeRandomLengthString(40);
    transport.body = input.ConsumeRemainingBytesAsString();
    if (mode % 2 == 0) {
        CheckChallenge(transport, host);
    } else {
        CheckAuthorization(transport, host, response);
    }
    return 0;
}
