// The challenge and authorisation exchanges: build the request object, GET it, reduce the reply.
#include "protocol/exchanges.h"

#include <cstddef>
#include <string>

namespace lumafort {
namespace {

constexpr char kChallengePage[] = "/challenge.php";
constexpr char kAuthorizationPage[] = "/auth.php";
constexpr char kHostQuery[] = "?u=";
constexpr char kResponseQuery[] = "&p=";
constexpr char kRegisteredWithAddress[] = " has been registered with IP address ";
constexpr char kLineFeed = '\n';
// The space and every control character (code 32 and below) are trimmed. Bytes of 128 and above
// are kept because the char is read as unsigned.
constexpr unsigned char kHighestTrimmedCode = 32;

bool Contains(const std::string& body, const char* word) {
    return body.find(word) != std::string::npos;
}

bool IsTrimmed(char c) {
    return static_cast<unsigned char>(c) <= kHighestTrimmedCode;
}

// Trims from both ends; a field made only of trimmed characters gives an empty string. Example: "
// \tabc\r" gives "abc".
std::string Trim(const std::string& field) {
    std::size_t begin = 0;
    std::size_t end = field.size();
    while (begin < end && IsTrimmed(field[begin])) {
        ++begin;
    }
    while (end > begin && IsTrimmed(field[end - 1])) {
        --end;
    }
    return field.substr(begin, end - begin);
}

// The field that starts at `begin` and runs to the end of the body, without the body's last
// character; empty when `begin` is at or past that character.
std::string FieldToEnd(const std::string& body, std::size_t begin) {
    // Writing the test as begin + 1 keeps body.size() - 1 from wrapping around on an empty body.
    // Example: for "a\nxyz\n", begin 2 gives "xyz" and begin 5 gives "".
    if (begin + 1 >= body.size()) {
        return {};
    }
    return body.substr(begin, body.size() - 1 - begin);
}

}  // namespace

ExchangeResult RequestChallenge(HttpTransport& transport, const std::string& hostname,
                                std::string& salt1, std::string& salt2, bool useAlternativePort) {
    const std::string object = std::string(kChallengePage) + kHostQuery + hostname;
    std::string body;
    const HttpResult transportResult = transport.HttpGetPage(object, body, useAlternativePort);
    if (transportResult != 0) {
        return transportResult;
    }
    // Any occurrence of "error" in the body, even inside a longer word, ends the exchange with the
    // service code before any salt is read.
    if (Contains(body, "error")) {
        return ResultChallengeError;
    }
    // The first line feed splits the two salts. Example: "ab\r\ncd\n" gives "ab" (the \r is
    // trimmed) and "cd". A reply without a line feed succeeds with the salts left as they came in.
    const std::size_t lineFeed = body.find(kLineFeed);
    if (lineFeed == std::string::npos) {
        return 0;
    }
    salt1 = Trim(body.substr(0, lineFeed));
    salt2 = Trim(FieldToEnd(body, lineFeed + 1));
    return 0;
}

ExchangeResult SendAuthorization(HttpTransport& transport, const std::string& hostname,
                                 const std::string& response, std::string& registrationLine,
                                 bool useAlternativePort) {
    const std::string object =
        std::string(kAuthorizationPage) + kHostQuery + hostname + kResponseQuery + response;
    std::string body;
    const HttpResult transportResult = transport.HttpGetPage(object, body, useAlternativePort);
    if (transportResult != 0) {
        return transportResult;
    }
    // The checks are ordered: a body holding both "error" and "ack" is an authorisation error, and
    // one holding both "nak" and "ack" is declined.
    if (Contains(body, "error")) {
        return ResultAuthError;
    }
    if (Contains(body, "nak")) {
        return ResultAuthDeclined;
    }
    if (!Contains(body, "ack")) {
        return ResultUnrecognized;
    }
    // The reply is read as three parts: the text up to the first line feed (not used), the address
    // line, and the host name up to the last character. If either line feed is missing, the
    // exchange still succeeds with registrationLine untouched.
    const std::size_t first = body.find(kLineFeed);
    if (first == std::string::npos) {
        return 0;
    }
    const std::size_t second = body.find(kLineFeed, first + 1);
    if (second == std::string::npos) {
        return 0;
    }
    const std::string address = Trim(body.substr(first + 1, second - first - 1));
    const std::string registeredHost = Trim(FieldToEnd(body, second + 1));
    registrationLine = "Hostname " + registeredHost + kRegisteredWithAddress + address;
    return 0;
}

std::string RegisteredAddressOf(const std::string& registrationLine) {
    // The host name comes from the server too, so the last marker is the one before the address.
    const std::size_t marker = registrationLine.rfind(kRegisteredWithAddress);
    if (marker == std::string::npos) {
        return {};
    }
    // sizeof counts the terminating null, hence the - 1, so the result starts right after the
    // marker's trailing space.
    return registrationLine.substr(marker + sizeof kRegisteredWithAddress - 1);
}

}  // namespace lumafort
