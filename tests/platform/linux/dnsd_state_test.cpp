// lumafort-dnsd's state record, --status and the heartbeat end to end: the real program (its test
// copy) against the reference update server and small HTTP servers on loopback.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "support/loopback_http_server.h"
#include "support/test_socket.h"
#include "ui/state_record.h"
#include "ui/status_verdict.h"

namespace lumafort {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::ProgramRun;
using Clock = std::chrono::steady_clock;

// Upper bound for every wait in this file: child process runs, output waits and the polling loops.
constexpr int kProcessTimeoutMs = 30'000;
// The longest a SIGTERM stop may take while a heartbeat ping hangs.
constexpr long kStopBoundMs = 2'000;
// Sleep between polls of the record file and of the heartbeat server's request count.
constexpr int kPollMs = 20;
constexpr const char* kHost = "home.lumafort.example";
constexpr const char* kPassword = "correct horse";
// The line the service prints after each successful update; waiting for its second occurrence
// proves a second update.
constexpr const char* kRegistered =
    "Hostname home.lumafort.example has been registered with IP address 127.0.0.1";

// A missing file yields an empty string rather than an error, so WaitForRecord can poll before the
// service has written anything.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets its own temporary home, and Environment points every config, runtime and state
// folder of the program into it, so runs never share a state record or settings.
class DnsdState : public testing::Test {
  protected:
    // mkdtemp fills in the XXXXXX in place, hence the writable copy of the pattern. The state and
    // config folders are left absent, so a first --status finds no record.
    DnsdState() {
        std::string pattern = (fs::temp_directory_path() / "lumafort-state-XXXXXX").string();
        home_ = mkdtemp(pattern.data());
        fs::create_directories(home_ / "run");
        fs::create_directories(home_ / "sys-class-net");
    }
    // Stops the update server child before its folder tree is removed.
    ~DnsdState() override {
        server_.reset();
        fs::remove_all(home_);
    }

    // Port 0 lets the kernel choose a free port, which the server reports on its first line. For
    // "listening on 40123\n", stoul reads 40123 and stops at the newline. Any other first line
    // leaves port_ at 0.
    void StartServer() {
        server_ = std::make_unique<ChildProcess>(
            LUMAFORT_UPDATE_SERVER_PROGRAM,
            std::vector<std::string>{"--port", "0", "--lifetime-s", "300", "--account",
                                     std::string(kHost) + ":" + kPassword},
            std::vector<std::string>{});
        const std::string listening = "listening on ";
        ASSERT_TRUE(server_->WaitForOutput("\n", kProcessTimeoutMs)) << server_->Err();
        const std::string& out = server_->Out();
        // rfind with position 0 is a starts-with test.
        port_ = out.rfind(listening, 0) == 0 ? std::stoul(out.substr(listening.size())) : 0;
    }

    // LC_ALL=C and TZ=UTC give the program fixed message text and a fixed time zone, so the prefix
    // checks on its output hold on any machine.
    std::vector<std::string> Environment() const {
        return {"XDG_CONFIG_HOME=" + (home_ / "config").string(),
                "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
                "STATE_DIRECTORY=" + (home_ / "state").string(),
                "XDG_STATE_HOME=" + (home_ / "user-state").string(),
                "LUMAFORT_TEST_UPDATE_PORT=" + std::to_string(port_),
                "LUMAFORT_TEST_ALT_PORT=" + std::to_string(refusing_.port()),
                "LUMAFORT_TEST_SYS_CLASS_NET=" + (home_ / "sys-class-net").string(),
                "LC_ALL=C",
                "TZ=UTC"};
    }

    // Runs the test copy to completion with this fixture's environment; `input` is its standard
    // input.
    ProgramRun Dnsd(const std::vector<std::string>& arguments, const std::string& input = "") {
        return test::RunProgramToEnd(LUMAFORT_DNSD_TEST_PROGRAM, arguments, Environment(), input,
                                     kProcessTimeoutMs);
    }

    // --password-stdin takes the password from standard input, so it is passed as a line ending in
    // a newline. Extra arguments are appended after the hostname.
    void Configure(const std::vector<std::string>& more = {}) {
        std::vector<std::string> arguments = {"--configure", "--hostname", kHost,
                                              "--password-stdin"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const ProgramRun run = Dnsd(arguments, std::string(kPassword) + "\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }

    // The record is expected under STATE_DIRECTORY, not under the user's XDG_STATE_HOME.
    fs::path RecordFile() const { return home_ / "state" / "state.json"; }

    // The record once its state is `state`, waiting for the service to write it.
    StateRecord WaitForRecord(RecordedState state) const {
        // The do-while reads at least once. A file that does not parse and a record in another
        // state are both retried until the deadline. After a timeout the last parsed record is
        // returned alongside a non-fatal failure.
        const auto end = Clock::now() + std::chrono::milliseconds(kProcessTimeoutMs);
        StateRecord record;
        std::string problem;
        do {
            if (ParseStateRecord(ReadFile(RecordFile()), record, problem) &&
                record.state == state) {
                return record;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        } while (Clock::now() < end);
        ADD_FAILURE() << "no record in state " << RecordedStateText(state) << ": "
                      << ReadFile(RecordFile());
        return record;
    }

    // The temporary home; every path in Environment hangs below it.
    fs::path home_;
    // Must be declared before port_, because members are initialised in declaration order and
    // port_ copies this port.
    test::RefusingLoopbackPort refusing_;
    // Until StartServer replaces it, the update port is the same port passed as the alternate
    // port.
    unsigned port_ = refusing_.port();
    // Resetting this ends the update server, which is how the tests make updates fail.
    std::unique_ptr<ChildProcess> server_;
};

// Follows the verdict through its steps: no record gives 3, a success gives 0, one failure gives 1
// and a second failure in a row gives 2.
TEST_F(DnsdState, StatusFollowsOnceRunsFromNoRecordToFailingTwice) {
    ProgramRun status = Dnsd({"--status"});
    // Nothing has run yet, so no record exists and the exit code is 3.
    EXPECT_EQ(status.exitCode, 3) << status.out << status.err;
    EXPECT_EQ(status.out.rfind("LUMAFORT DNS UNKNOWN - no state record", 0), 0u) << status.out;

    StartServer();
    Configure();
    EXPECT_EQ(Dnsd({"--once"}).exitCode, 0);
    status = Dnsd({"--status"});
    EXPECT_EQ(status.exitCode, 0) << status.out;
    EXPECT_EQ(status.out.rfind("LUMAFORT DNS OK - registered 127.0.0.1 at ", 0), 0u) << status.out;
    EXPECT_NE(status.out.find(" | age="), std::string::npos) << status.out;
    // The only newline is the last character, so the OK verdict is exactly one line.
    EXPECT_EQ(status.out.find('\n'), status.out.size() - 1) << "one line: " << status.out;

    server_.reset();
    // With the server gone, --once exits 1 and records its first failure in a row.
    EXPECT_EQ(Dnsd({"--once"}).exitCode, 1);
    status = Dnsd({"--status"});
    EXPECT_EQ(status.exitCode, 1) << status.out;
    EXPECT_EQ(Dnsd({"--once"}).exitCode, 1);
    status = Dnsd({"--status"});
    // A second failure in a row raises the verdict from 1 to 2.
    EXPECT_EQ(status.exitCode, 2) << status.out;
    EXPECT_EQ(status.out.rfind("LUMAFORT DNS CRITICAL - update failed at ", 0), 0u) << status.out;
    // The critical verdict carries a second line pointing at the journal.
    EXPECT_NE(status.out.find("\nHistory: journalctl -u lumafort-dnsd"), std::string::npos);

    // The JSON form parses as a state record and also carries the verdict and its exit code.
    const ProgramRun json = Dnsd({"--status", "--json"});
    EXPECT_EQ(json.exitCode, 2);
    StateRecord record;
    std::string problem;
    ASSERT_TRUE(ParseStateRecord(json.out, record, problem)) << problem << json.out;
    EXPECT_EQ(record.failuresInRow, 2);
    EXPECT_EQ(record.writer, RecordWriter::Once);
    EXPECT_NE(json.out.find("\"verdict\": \"CRITICAL\", \"exit_code\": 2"), std::string::npos);
    // The user's place holds nothing.
    EXPECT_EQ(Dnsd({"--status", "--user"}).exitCode, 3);
}

// A record left by a service that was killed still says registered, but the status checks whether
// its pid is alive and whether its next update is overdue.
TEST_F(DnsdState, AServiceWhoseRecordOutlivesItIsCritical) {
    StartServer();
    Configure();
    auto service = std::make_unique<ChildProcess>(LUMAFORT_DNSD_TEST_PROGRAM,
                                                  std::vector<std::string>{}, Environment());
    const StateRecord record = WaitForRecord(RecordedState::Registered);
    // The record names the long-running service's own pid and marks it as the service's writing,
    // not a --once run.
    EXPECT_EQ(record.pid, service->Pid());
    EXPECT_EQ(record.writer, RecordWriter::Service);
    ProgramRun status = Dnsd({"--status"});
    EXPECT_EQ(status.exitCode, 0) << status.out;

    // SIGKILL gives the service no chance to rewrite its record, so the registered record outlives
    // it.
    service->Signal(SIGKILL);
    // Waiting reaps the child, so its pid is no longer a live process when --status looks.
    service->Wait(kProcessTimeoutMs);
    status = Dnsd({"--status"});
    EXPECT_EQ(status.exitCode, 2) << status.out;
    EXPECT_NE(status.out.find(" is not running; last: registered 127.0.0.1"), std::string::npos)
        << status.out;

    // Its next update long past, as a record left behind by a machine that was switched off.
    StateRecord overdue = record;
    // The test's own pid is certainly running, so only the overdue check can make this record
    // critical.
    overdue.pid = ::getpid();
    // Moves the due time 3600 before the one the service recorded.
    overdue.nextDue = *record.nextDue - 3600;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // --status reads it.
    std::ofstream(RecordFile(), std::ios::trunc) << StateRecordJson(overdue);
    status = Dnsd({"--status"});
    EXPECT_EQ(status.exitCode, 2) << status.out;
    EXPECT_NE(status.out.find("CRITICAL - overdue: the next update was due at "), std::string::npos)
        << status.out;
}

// Three contents that are not a record, and then a FIFO, must each give UNKNOWN with a reason
// rather than a crash or a hang.
TEST_F(DnsdState, AFileThatIsNoRecordIsUnknownWithItsReason) {
    // No program has run, so the state folder must be made by hand.
    fs::create_directories(home_ / "state");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {{"cut short", "{\"state\": \"registered\", \"pid"},
                 {"binary", std::string("\x7f"
                                        "ELF\0\0\xff",
                                        7)},
                 {"huge", std::string(1 << 20, '{')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Binary mode and truncation write exactly these bytes over the previous case's file.
        std::ofstream(RecordFile(), std::ios::binary | std::ios::trunc) << c.text;
        const ProgramRun status = Dnsd({"--status"});
        EXPECT_EQ(status.exitCode, 3) << status.out;
        EXPECT_EQ(status.out.rfind("LUMAFORT DNS UNKNOWN - the state record cannot be read: ", 0),
                  0u)
            << status.out;
    }
    fs::remove(RecordFile());
    // Opening a FIFO that has no writer for reading blocks. The expected "not a regular file"
    // message shows the file type is checked instead of the file being read.
    ASSERT_EQ(::mkfifo(RecordFile().c_str(), 0644), 0);
    const ProgramRun status = Dnsd({"--status"});
    EXPECT_EQ(status.exitCode, 3) << status.out;
    EXPECT_NE(status.out.find("not a regular file"), std::string::npos) << status.out;
}

// The heartbeat is pinged after a successful update and pinged on its /fail path only once
// failures reach two in a row. The same count turns the status critical in the first test.
TEST_F(DnsdState, TheHeartbeatPingsAfterAnAckAndFailAfterTheAnnouncedFailure) {
    // The loopback server records every request it receives and answers with 200 OK.
    test::LoopbackHttpServer heartbeat({{test::HttpReply("200 OK", "OK")}});
    const std::string url = "http://127.0.0.1:" + std::to_string(heartbeat.port()) + "/ping/abc";
    StartServer();
    Configure({"--heartbeat-url", url});
    EXPECT_NE(Dnsd({"--show"}).out.find("Heartbeat URL: " + url + "\n"), std::string::npos);
    ASSERT_EQ(Dnsd({"--once"}).exitCode, 0);
    // A successful --once pings the heartbeat exactly once, with a GET on the configured path.
    ASSERT_EQ(heartbeat.requests().size(), 1u);
    EXPECT_EQ(heartbeat.requests()[0].rfind("GET /ping/abc HTTP/1.1\r\n", 0), 0u)
        << heartbeat.requests()[0];

    server_.reset();
    ASSERT_EQ(Dnsd({"--once"}).exitCode, 1);
    EXPECT_EQ(heartbeat.requests().size(), 1u) << "one failure is not announced";
    ASSERT_EQ(Dnsd({"--once"}).exitCode, 1);
    // The second failure in a row appends /fail to the configured path.
    ASSERT_EQ(heartbeat.requests().size(), 2u);
    EXPECT_EQ(heartbeat.requests()[1].rfind("GET /ping/abc/fail HTTP/1.1\r\n", 0), 0u)
        << heartbeat.requests()[1];
    // Neither the update password nor any credential header reaches the heartbeat host.
    for (const std::string& request : heartbeat.requests()) {
        EXPECT_EQ(request.find(kPassword), std::string::npos);
        EXPECT_EQ(request.find("Authorization"), std::string::npos);
    }

    // Alone, it changes only the URL and reads no password; empty removes it.
    EXPECT_EQ(Dnsd({"--configure", "--heartbeat-url", ""}).exitCode, 0);
    // After the empty URL, --show prints no heartbeat line at all.
    EXPECT_EQ(Dnsd({"--show"}).out.find("Heartbeat URL"), std::string::npos);
    // The ftp URL is refused at configure time with exit code 64.
    EXPECT_EQ(Dnsd({"--configure", "--heartbeat-url", "ftp://x/"}).exitCode, 64);
}

// A hanging ping must delay neither a refresh's update nor the SIGTERM stop.
TEST_F(DnsdState, AHeartbeatThatNeverAnswersCostsTheUpdateNothingAndHoldsNoStop) {
    // The heartbeat server is set up so that its ping never answers, as the comment below relies
    // on.
    test::LoopbackHttpServer heartbeat({{"", true}});
    StartServer();
    Configure(
        {"--heartbeat-url", "http://127.0.0.1:" + std::to_string(heartbeat.port()) + "/ping/abc"});
    auto service = std::make_unique<ChildProcess>(LUMAFORT_DNSD_TEST_PROGRAM,
                                                  std::vector<std::string>{}, Environment());
    ASSERT_TRUE(service->WaitForOutput(kRegistered, kProcessTimeoutMs)) << service->Out();
    WaitForRecord(RecordedState::Registered);
    // The ping hangs; a refresh still updates at once, and its ping is not sent beside it.
    const auto end = Clock::now() + std::chrono::milliseconds(kProcessTimeoutMs);
    // Waits, within the process timeout, for the first ping to arrive and hang.
    while (heartbeat.requests().empty() && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    ASSERT_EQ(heartbeat.requests().size(), 1u);
    // SIGUSR1 asks the running service for a refresh.
    service->Signal(SIGUSR1);
    // The count 2 waits for the second registration line, and the 5 s bound shows the update did
    // not wait on the hung ping.
    EXPECT_TRUE(service->WaitForOutput(kRegistered, 5'000, 2)) << service->Out();
    // Still one request: no second ping is started while the first is outstanding.
    EXPECT_EQ(heartbeat.requests().size(), 1u) << "one ping outstanding at most";

    const auto stop = Clock::now();
    service->Signal(SIGTERM);
    // The service must exit with status 0 even though its ping never finished.
    EXPECT_EQ(service->Wait(kProcessTimeoutMs), 0) << service->Err();
    const auto stopMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stop).count();
    EXPECT_LT(stopMs, kStopBoundMs);
    // The measured time is printed for information only; the bound above is the check.
    std::cerr << "stop during a hanging heartbeat took " << stopMs << " ms\n";
}

// An HTTPS heartbeat against OpenSSL's own test server, with a certificate for 127.0.0.1 from a
// CA made for the test: refused without that CA, sent with it.
TEST_F(DnsdState, AnHttpsHeartbeatChecksTheServersCertificate) {
    // std::system returns non-zero when the shell cannot run openssl, so the test is skipped
    // instead of failing.
    if (std::system("openssl version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no openssl command";
    }
    const std::string dir = home_.string();
    // Makes a throwaway CA with a P-256 key and no passphrase (-nodes), then a server key and a
    // certificate for localhost, with subjectAltName DNS:localhost, signed by that CA. Every file
    // goes in the temporary home.
    const std::string make =
        "cd '" + dir +
        "' && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
        "-keyout ca.key -out ca.pem -days 2 -subj /CN=Heartbeat-Test-CA && "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout tls.key "
        "-out tls.csr -subj /CN=localhost && printf 'subjectAltName=DNS:localhost\\n' >ext.cnf && "
        "openssl x509 -req -in tls.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out tls.pem "
        "-days 2 -extfile ext.cnf";
    // The tool's chatter is discarded; on failure the whole command is shown.
    ASSERT_EQ(std::system(("(" + make + ") >/dev/null 2>&1").c_str()), 0) << make;
    // s_server listens on a kernel-chosen loopback port, answers each request with its -www status
    // page, and exits after 10 connections.
    ChildProcess tls("/usr/bin/openssl",
                     {"s_server", "-accept", "127.0.0.1:0", "-cert", dir + "/tls.pem", "-key",
                      dir + "/tls.key", "-www", "-naccept", "10"},
                     {});
    ASSERT_TRUE(tls.WaitForOutput("ACCEPT 127.0.0.1:", kProcessTimeoutMs)) << tls.Err();
    // The second wait ensures the whole port number, up to its newline, is in the output.
    ASSERT_TRUE(tls.WaitForOutput("\n", kProcessTimeoutMs)) << tls.Out();
    const std::string& accept = tls.Out();
    const std::string port =
        accept.substr(accept.find("127.0.0.1:") + 10, accept.find('\n', accept.find("127.0.0.1:")) -
                                                          accept.find("127.0.0.1:") - 10);
    StartServer();
    // By name: the service's TLS library checks names, not addresses, against a certificate.
    Configure({"--heartbeat-url", "https://localhost:" + port + "/ping/abc"});

    ProgramRun once = Dnsd({"--once"});
    // Without the test CA the certificate is rejected, yet the update still succeeds. Only a
    // message about the ping reaches stderr.
    EXPECT_EQ(once.exitCode, 0) << once.err;
    EXPECT_NE(once.err.find("The heartbeat ping failed: SSL peer certificate"), std::string::npos)
        << once.err;

    // The lambda is called at once to build a copy of the environment with the test CA added as
    // CURL_CA_BUNDLE.
    once = test::RunProgramToEnd(
        LUMAFORT_DNSD_TEST_PROGRAM, {"--once"},
        [&] {
            std::vector<std::string> environment = Environment();
            environment.push_back("CURL_CA_BUNDLE=" + dir + "/ca.pem");
            return environment;
        }(),
        "", kProcessTimeoutMs);
    EXPECT_EQ(once.exitCode, 0) << once.err;
    // With the CA the ping is accepted, so nothing at all is written to stderr.
    EXPECT_EQ(once.err, "");
}

}  // namespace
}  // namespace lumafort
