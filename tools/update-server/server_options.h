// The command line of the reference update server: where it listens, its accounts, and the
// faults it can be told to inject for tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumafort::server {

// Faults applied to every reply. The defaults answer normally.
struct FaultOptions {
    int fixedStatus = 0;                   // --status N: this status instead of 200
    std::optional<std::string> fixedBody;  // --body TEXT: this body (\n, \r, \t, \\, \xHH)
    long bodySize = -1;                    // --body-size N: N bytes of "x" as the body
    int delayMs = 0;                       // --delay-ms N: wait before answering
    bool truncate = false;                 // --truncate: announce more than is sent, then close
    int dripMs = 0;                        // --drip-ms N: send one byte every N ms
    bool neverAnswer = false;              // --never-answer: read the request, send nothing
};

struct ServerOptions {
    // --address ADDRESS (repeatable; --bind is the same): IPv4 or IPv6 addresses to listen on,
    // each on the same port; 127.0.0.1 when none is given.
    std::vector<std::string> addresses;
    int port = 0;  // --port N, 0: a free port, printed
    // --register-as ADDRESS: the address an acknowledgement names instead of the peer's.
    std::string registerAs;
    std::optional<int> alternativePort;     // --alt-port N: a second listening port
    std::vector<std::string> accountFiles;  // --accounts FILE
    std::vector<std::string> accountArgs;   // --account HOST:PASSWORD
    int lifetimeS = 0;                      // --lifetime-s N: stop by itself after N s
    FaultOptions faults;
};

// Fills `options` from the arguments; false with a message for a bad or unknown argument.
bool ParseServerOptions(int argc, char** argv, ServerOptions& options, std::string& error);

// The usage text printed for --help and after a bad argument.
const char* UsageText();

}  // namespace lumafort::server
