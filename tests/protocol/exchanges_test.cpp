// The two exchanges through a canned transport: request objects, reply parsing, result numbers.
#include "protocol/exchanges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumafort {
namespace {

// Answers every GET with one canned result and body, and records what was asked.
class CannedTransport : public HttpTransport {
  public:
    CannedTransport(HttpResult result, std::string body)
        : result_(result), body_(std::move(body)) {}

    // Every call gets the same reply and result, set at construction. The object and the port flag
    // are recorded before anything else, so a test can count the requests and read what each one
    // carried. The reply is assigned, not appended. The result comes back whatever the body holds,
    // which lets a row check that a failing transport result outweighs a body that would otherwise
    // parse.
    HttpResult HttpGetPage(const std::string& object, std::string& reply,
                           bool useAlternativePort) override {
        objects.push_back(object);
        alternativePorts.push_back(useAlternativePort);
        reply = body_;
        return result_;
    }

    // One entry per call, in call order, kept alongside alternativePorts at the same index.
    std::vector<std::string> objects;
    std::vector<bool> alternativePorts;

  private:
    HttpResult result_;
    std::string body_;
};

// A transportResult of 0 means the transport succeeded. The result field is the ExchangeResult the
// exchange should return, and the salts are what it should leave behind.
struct ChallengeCase {
    const char* name;
    HttpResult transportResult;
    std::string body;
    ExchangeResult result;
    std::string salt1;
    std::string salt2;
};

TEST(RequestChallenge, ReducesTheReplyToTwoSalts) {
    using namespace std::string_literals;
    // Taken together, the rows show how a salt is cut. A salt line without a final line feed loses
    // its last character ("ijklmnop" gives "ijklmno", and "x" gives ""). Blanks and control bytes
    // are trimmed from both ends, but 0x7f is kept. A zero byte stays inside a salt. A lowercase
    // "error" line empties both salts, even after two good ones.
    const ChallengeCase cases[] = {
        {"two salts", 0, "abcdefgh\nijklmnop\n", 0, "abcdefgh", "ijklmnop"},
        {"no final line feed", 0, "abcdefgh\nijklmnop", 0, "abcdefgh", "ijklmno"},
        {"first salt only", 0, "abcdefgh\n", 0, "abcdefgh", ""},
        {"line feed next to last", 0, "abcdefgh\nx", 0, "abcdefgh", ""},
        {"CR LF line ends", 0, "abcdefgh\r\nijklmnop\r\n", 0, "abcdefgh", "ijklmnop"},
        {"blanks and controls trimmed", 0, " \tab\x01\n\x1f cd \x7f\n", 0, "ab", "cd \x7f"},
        {"no line feed", 0, "abcdefgh", 0, "", ""},
        {"empty body", 0, "", 0, "", ""},
        {"only a line feed", 0, "\n", 0, "", ""},
        {"error", 0, "error\n", ResultChallengeError, "", ""},
        {"error after two salts", 0, "abcdefgh\nijklmnop\nerror\n", ResultChallengeError, "", ""},
        {"capital ERROR is no error", 0, "ERROR\nx\n", 0, "ERROR", "x"},
        {"zero byte in a salt", 0, "ab\0cd\nef\n"s, 0, "ab\0cd"s, "ef"},
        {"HTTP status", 404, "", 404, "", ""},
        {"platform error", 12029, "", 12029, "", ""},
        {"transport result wins over body", 12030, "abc\ndef\n", 12030, "", ""},
    };
    // Each row gets a fresh transport and empty salts, so a value left over from one row cannot
    // make another row pass.
    for (const ChallengeCase& c : cases) {
        CannedTransport transport(c.transportResult, c.body);
        std::string salt1;
        std::string salt2;
        // The last argument, false, asks for the default port. The row name is streamed so that a
        // failing row identifies itself.
        EXPECT_EQ(RequestChallenge(transport, "host.example", salt1, salt2, false), c.result)
            << c.name;
        EXPECT_EQ(salt1, c.salt1) << c.name;
        EXPECT_EQ(salt2, c.salt2) << c.name;
    }
}

struct AuthorizationCase {
    const char* name;
    HttpResult transportResult;
    std::string body;
    ExchangeResult result;
    std::string registrationLine;
};

TEST(SendAuthorization, ReducesTheReplyToAResultAndRegistrationLine) {
    // The rows show the checks an authorization reply goes through. Lowercase "ack" counts even
    // inside a word. "nak" outranks "ack", and "error" outranks both. The host and address come
    // from the two lines after the ack, and a host with no final line feed loses its last
    // character. An ack with fewer than two line feeds after it succeeds but gives no registration
    // line.
    const AuthorizationCase cases[] = {
        {"complete ack", 0, "ack\n192.0.2.7\nhome.example\n", 0,
         "Hostname home.example has been registered with IP address 192.0.2.7"},
        {"host from the server, last character dropped", 0, "ack\n192.0.2.7\nother.examplX", 0,
         "Hostname other.exampl has been registered with IP address 192.0.2.7"},
        {"CR LF line ends", 0, "ack\r\n 192.0.2.7\r\nhome.example\r\n", 0,
         "Hostname home.example has been registered with IP address 192.0.2.7"},
        {"second line feed last", 0, "ack\n192.0.2.7\n", 0,
         "Hostname  has been registered with IP address 192.0.2.7"},
        {"empty address", 0, "ack\n\nh\n", 0, "Hostname h has been registered with IP address "},
        {"ack with one line feed", 0, "ack\n192.0.2.7", 0, ""},
        {"ack without line feed", 0, "ack", 0, ""},
        {"ack inside a word", 0, "feedback\n192.0.2.7\nh\n", 0,
         "Hostname h has been registered with IP address 192.0.2.7"},
        {"capital ACK", 0, "ACK\n192.0.2.7\nh\n", ResultUnrecognized, ""},
        {"empty body", 0, "", ResultUnrecognized, ""},
        {"nak", 0, "nak\n", ResultAuthDeclined, ""},
        {"nak and ack", 0, "ack\nnak\n", ResultAuthDeclined, ""},
        {"error and ack", 0, "ack\n192.0.2.7\nerror\n", ResultAuthError, ""},
        {"error and nak", 0, "nak error\n", ResultAuthError, ""},
        {"HTTP status", 503, "", 503, ""},
        {"platform error", 12007, "", 12007, ""},
    };
    for (const AuthorizationCase& c : cases) {
        CannedTransport transport(c.transportResult, c.body);
        std::string registrationLine;
        // The response "$1$s$r" is passed as it is, and the host is the short name "h".
        EXPECT_EQ(SendAuthorization(transport, "h", "$1$s$r", registrationLine, false), c.result)
            << c.name;
        EXPECT_EQ(registrationLine, c.registrationLine) << c.name;
    }
}

// The host holds a space, '&', '?' and bytes above 0x7f. The objects must carry it verbatim,
// because no escaping happens at this step. The challenge uses the alternative port and the
// authorization the default one, which shows the flag passes straight through.
TEST(Exchanges, SendObjectsUnescapedOnTheChosenPort) {
    const std::string host = "my host&x=1?y \xe9\xff";
    CannedTransport challenge(0, "a\nb\n");
    std::string salt1;
    std::string salt2;
    RequestChallenge(challenge, host, salt1, salt2, true);
    ASSERT_EQ(challenge.objects.size(), 1u);
    EXPECT_EQ(challenge.objects[0], "/challenge.php?u=my host&x=1?y \xe9\xff");
    EXPECT_TRUE(challenge.alternativePorts[0]);

    CannedTransport authorization(0, "nak\n");
    std::string registrationLine;
    SendAuthorization(authorization, host, "$1$ab/.$x y", registrationLine, false);
    ASSERT_EQ(authorization.objects.size(), 1u);
    // The object is "/auth.php?u=" followed by the host, then "&p=" followed by the response, with
    // nothing between.
    EXPECT_EQ(authorization.objects[0], "/auth.php?u=my host&x=1?y \xe9\xff&p=$1$ab/.$x y");
    EXPECT_FALSE(authorization.alternativePorts[0]);
}

}  // namespace
}  // namespace lumafort
