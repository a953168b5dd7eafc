// lumafort-dnsd end to end: the real program (its test copy, built for loopback ports) against the
// reference update server, with its settings in a temporary folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "platform/linux/registry_file_format.h"
#include "settings/fixed_values.h"
#include "support/test_socket.h"

namespace lumafort {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::ProgramRun;
using test::RunProgramToEnd;

// Bound, in milliseconds, for every wait on a child process in this file: a program run to its
// end, a line of output, a server log entry or a notify message. The namespace test allows four
// times as much because it runs a whole test binary.
constexpr int kProcessTimeoutMs = 30'000;
// A service manager's stop must end the service in every state within this bound.
constexpr long kStopBoundMs = 2'000;
// The single account the reference server is started with; every successful update registers this
// name, so kRegistered is the line expected after one.
constexpr const char* kHost = "home.lumafort.example";
constexpr const char* kPassword = "correct horse";
constexpr const char* kRegistered =
    "Hostname home.lumafort.example has been registered with IP address 127.0.0.1";

// Reads the whole file as bytes; a missing file gives an empty string rather than an error, so
// tests that compare contents before and after also detect a file that vanished.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates and rewrites the file in one expression; the temporary stream closes and flushes at
// the end of the statement, before any later read.
void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Fixture giving each test a private temporary home: settings, runtime lock folder, state folders
// and the interface table all live under it, so tests never see each other's files or the user's.
class DnsdEndToEnd : public testing::Test {
  protected:
    // mkdtemp replaces the six X characters in place, which is why the pattern is held in a
    // mutable string and its data() buffer is passed.
    DnsdEndToEnd() {
        std::string pattern = (fs::temp_directory_path() / "lumafort-dnsd-XXXXXX").string();
        home_ = mkdtemp(pattern.data());
        fs::create_directories(home_ / "run");
        sysClassNet_ = home_ / "sys-class-net";
        fs::create_directories(sysClassNet_);
    }
    // The server is stopped before the folder is removed, so no child process still writes into
    // home_ while it is deleted.
    ~DnsdEndToEnd() override {
        server_.reset();
        fs::remove_all(home_);
    }

    // Starts the reference server on a free port with the one account kHost / kPassword, waits
    // until it serves and returns its port. It ends by itself should the test never stop it.
    unsigned StartServer(const std::vector<std::string>& faults = {}) {
        // Port 0 lets the server pick a free port, and the lifetime bound makes it exit by itself
        // if a failed test never resets server_. Fault options from a case are appended after the
        // account.
        std::vector<std::string> arguments = {"--port",       "0",
                                              "--lifetime-s", "300",
                                              "--account",    std::string(kHost) + ":" + kPassword};
        arguments.insert(arguments.end(), faults.begin(), faults.end());
        server_ = std::make_unique<ChildProcess>(LUMAFORT_UPDATE_SERVER_PROGRAM, arguments,
                                                 std::vector<std::string>{});
        // The server's first line of output is expected to be "listening on <port>", for example
        // "listening on 40123\n", from which stoul reads 40123 and stops at the newline.
        const std::string listening = "listening on ";
        EXPECT_TRUE(server_->WaitForOutput("\n", kProcessTimeoutMs)) << server_->Err();
        const std::string& out = server_->Out();
        // rfind with position 0 is a starts-with test; any other first line yields port 0, which
        // no update can reach, so the failure shows in the test's later expectations as well.
        return out.rfind(listening, 0) == 0 ? std::stoul(out.substr(listening.size())) : 0;
    }

    // Every run of the program gets this environment, which points its configuration, runtime,
    // state and interface-table lookups into home_ and its two update ports at the fixture's
    // ports. LC_ALL=C keeps system error texts such as "Input/output error" in the fixed wording
    // the tests compare against.
    std::vector<std::string> Environment() const {
        return {"XDG_CONFIG_HOME=" + (home_ / "config").string(),
                "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
                "LUMAFORT_TEST_UPDATE_PORT=" + std::to_string(port_),
                "LUMAFORT_TEST_ALT_PORT=" + std::to_string(altPort_),
                "LUMAFORT_TEST_SYS_CLASS_NET=" + sysClassNet_.string(),
                "STATE_DIRECTORY=" + (home_ / "state").string(),
                "XDG_STATE_HOME=" + (home_ / "user-state").string(),
                "LC_ALL=C"};
    }

    // Runs the test build of the program to completion with the fixture's environment; `input`
    // becomes its standard input, which is how passwords reach --password-stdin.
    ProgramRun Dnsd(const std::vector<std::string>& arguments, const std::string& input = "") {
        return RunProgramToEnd(LUMAFORT_DNSD_TEST_PROGRAM, arguments, Environment(), input,
                               kProcessTimeoutMs);
    }

    // Builds a --configure run for `host`, feeding `passwordLine` on standard input; `more` adds
    // options such as --interval or --alt-port after the fixed ones.
    ProgramRun Configure(const std::string& host, const std::string& passwordLine,
                         const std::vector<std::string>& more = {}) {
        std::vector<std::string> arguments = {"--configure", "--hostname", host,
                                              "--password-stdin"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return Dnsd(arguments, passwordLine);
    }

    // Starts the program with no arguments, which runs it as the long-lived service; the caller
    // owns the returned process and ends it with a signal.
    std::unique_ptr<ChildProcess> StartService() {
        return std::make_unique<ChildProcess>(LUMAFORT_DNSD_TEST_PROGRAM,
                                              std::vector<std::string>{}, Environment());
    }

    // Path of the settings store the program writes under XDG_CONFIG_HOME; tests read, edit,
    // damage or replace it directly.
    fs::path SettingsFile() const { return home_ / "config/lumafort/dynamic-dns-service.reg"; }

    // Replaces the stored "UpdateInterval" with `value`, or removes it when `value` is empty, as
    // a hand edit of the settings file would.
    void EditStoredInterval(const std::optional<RegistryValue>& value) const {
        EditStoredValue("UpdateInterval", value);
    }

    // Replaces the stored value `name` with `value`, or removes it when `value` is empty.
    void EditStoredValue(const std::string& name, const std::optional<RegistryValue>& value) const {
        // Parses the whole store, changes one value of the settings key and writes the document
        // back formatted anew, so other values survive the edit.
        std::ifstream in(SettingsFile(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        RegistryDocument document = ParseRegistryFile(text.str());
        // at() rather than [] so that a store without the settings key throws instead of quietly
        // gaining an empty key.
        RegistryValues& values = document.at(kSettingsKeyPath);
        // The value must already be stored exactly once; ASSERT in a void helper ends only this
        // helper, leaving the caller to continue, but the test is still marked failed.
        ASSERT_EQ(values.erase(name), 1u) << name;
        // An empty optional leaves the value erased, which is how a test simulates a store that
        // lacks it.
        if (value) {
            values[name] = *value;
        }
        std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc)
            << FormatRegistryFile(document);
    }

    // Temporary folder made by the constructor and removed with everything in it by the
    // destructor.
    fs::path home_;
    // The service sees this machine's links, but, as in a container or many virtual machines, none
    // with a "device" entry: all are virtual. A test may point this at the real /sys/class/net.
    fs::path sysClassNet_;
    // The client's two ports: both refuse connections until a test starts the server on one.
    test::RefusingLoopbackPort refusingPort_;
    // Listed before port_ and altPort_, and members initialise in order of declaration, so the two
    // port numbers below are read from sockets that already exist.
    test::RefusingLoopbackPort refusingAltPort_;
    // Tests overwrite these with StartServer's result to point the next program run at a live
    // server; Environment() reads them at each call, so a change applies from the next run on.
    unsigned port_ = refusingPort_.port();
    unsigned altPort_ = refusingAltPort_.port();
    // Reset by tests to stop the server mid-test, for example to make the next update fail, and
    // replaced by each StartServer call.
    std::unique_ptr<ChildProcess> server_;
};

// Configure must write the store readable by its owner only, then a single --once run must load
// it, send, get the acknowledgement and see the registration line, with nothing on standard error.
TEST_F(DnsdEndToEnd, ConfiguredSettingsAreAcknowledgedByTheServer) {
    port_ = StartServer();
    const ProgramRun configure = Configure(kHost, std::string(kPassword) + "\n");
    ASSERT_EQ(configure.exitCode, 0) << configure.err;
    EXPECT_EQ(configure.out, "Settings successfully saved to registry.\n");
    // stat of the stored file; only the permission bits are compared, so 0600 means owner read and
    // write and nothing else.
    struct stat status {};
    ASSERT_EQ(stat(SettingsFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    const ProgramRun once = Dnsd({"--once"});
    EXPECT_EQ(once.exitCode, 0) << once.out << once.err;
    EXPECT_NE(once.out.find("Settings successfully loaded from registry.\nDNS msg sent at: "),
              std::string::npos)
        << once.out;
    EXPECT_NE(once.out.find("\nDNS msg ack received at: "), std::string::npos) << once.out;
    EXPECT_NE(once.out.find(std::string("\n") + kRegistered + "\n"), std::string::npos) << once.out;
    EXPECT_EQ(once.err, "");
}

// Same update as above but with the machine's real interface table instead of the fixture's empty
// one, so detection of real links must not stop the update.
TEST_F(DnsdEndToEnd, TheMachinesOwnInterfaceTableServesToo) {
    sysClassNet_ = "/sys/class/net";
    port_ = StartServer();
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    const ProgramRun once = Dnsd({"--once"});
    EXPECT_EQ(once.exitCode, 0) << once.out << once.err;
    EXPECT_NE(once.out.find(kRegistered), std::string::npos) << once.out;
}

// --show must list every stored setting, with defaults for those not given, while the stored
// password appears nowhere in its output.
TEST_F(DnsdEndToEnd, ShowPrintsTheStoredSettingsButNeverThePassword) {
    ASSERT_EQ(
        Configure(kHost, std::string(kPassword) + "\n", {"--interval", "45", "--alt-port", "on"})
            .exitCode,
        0);
    const ProgramRun show = Dnsd({"--show"});
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_EQ(show.out,
              "Hostname: home.lumafort.example\nUpdate interval: 45 minutes\n"
              "Alternative port: on\nUpdate on network change: on\nAddress family: auto\n"
              "IPv6 source: stable\nInterface: any\nLast warning: none\n");
    EXPECT_EQ(show.out.find(kPassword), std::string::npos);
}

// Setting only the network-change switch needs an existing record: without one it exits with
// status 2 and creates no file; with one it reads no password and changes nothing else.
TEST_F(DnsdEndToEnd, TheNetworkSwitchIsStoredAloneOrWithARecordAndKeptOtherwise) {
    const ProgramRun withoutRecord = Dnsd({"--configure", "--network-updates", "off"});
    EXPECT_EQ(withoutRecord.exitCode, 2);
    EXPECT_NE(withoutRecord.err.find("no settings are stored"), std::string::npos);
    EXPECT_FALSE(fs::exists(SettingsFile()));

    ASSERT_EQ(
        Configure(kHost, std::string(kPassword) + "\n", {"--network-updates", "off"}).exitCode, 0);
    EXPECT_NE(ReadFile(SettingsFile()).find("\"UpdateOnNetworkChange\"=dword:00000000"),
              std::string::npos)
        << ReadFile(SettingsFile());
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n", {"--interval", "30"}).exitCode, 0);
    EXPECT_NE(Dnsd({"--show"}).out.find("Update on network change: off\n"), std::string::npos);

    // The switch alone reads no password and leaves the record as it was.
    const std::string before = Dnsd({"--show"}).out;
    // No standard input is given here, so success shows that the switch alone does not ask for a
    // password.
    const ProgramRun on = Dnsd({"--configure", "--network-updates", "on"});
    EXPECT_EQ(on.exitCode, 0) << on.err;
    EXPECT_EQ(on.out, "Settings successfully saved to registry.\n");
    const std::string after = Dnsd({"--show"}).out;
    // Everything --show prints before the switch's line, the host name and interval among it, must
    // be identical before and after.
    EXPECT_EQ(after.substr(0, after.find("Update on network change")),
              before.substr(0, before.find("Update on network change")));
    EXPECT_NE(after.find("Update on network change: on\n"), std::string::npos);
    EXPECT_NE(ReadFile(SettingsFile()).find("\"UpdateOnNetworkChange\"=dword:00000001"),
              std::string::npos);
}

// The family and the interface, each stored alone without a password, and what an update makes
// of them: a family the server has no address of, an interface that is not there, and one that is.
TEST_F(DnsdEndToEnd, TheFamilyAndInterfaceAreStoredAloneAndFollowedByTheUpdate) {
    // The family and interface settings are changed later without a password, so the whole record
    // is first stored once and kept in `record` for the comparison at the end.
    port_ = StartServer();
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    const std::string record = ReadFile(SettingsFile());
    const ProgramRun family = Dnsd({"--configure", "--address-family", "ipv6"});
    EXPECT_EQ(family.exitCode, 0) << family.err;
    EXPECT_EQ(family.out, "Settings successfully saved to registry.\n");
    EXPECT_NE(ReadFile(SettingsFile()).find("\"AddressFamily\"=dword:00000006"), std::string::npos);
    EXPECT_NE(Dnsd({"--show"}).out.find("\nAddress family: ipv6\n"), std::string::npos);

    // The server's name here is 127.0.0.1, which has no IPv6 address: libcurl does not connect.
    const ProgramRun ipv6 = Dnsd({"--once"});
    // The failure is reported with status 1 and the same error number a down server gives,
    // followed by a sentence that names the family as the reason.
    EXPECT_EQ(ipv6.exitCode, 1);
    EXPECT_NE(ipv6.out.find("\nError occurred while sending challenge: 12029\n"
                            "No IPv6 address for the update server.\n"),
              std::string::npos)
        << ipv6.out;

    // Returning the family to auto and naming an interface that does not exist still saves
    // successfully: the interface is only checked when an update runs.
    ASSERT_EQ(Dnsd({"--configure", "--address-family", "auto", "--interface", "nosuch0"}).exitCode,
              0);
    EXPECT_NE(Dnsd({"--show"})
                  .out.find("\nAddress family: auto\nIPv6 source: stable\n"
                            "Interface: nosuch0\n"),
              std::string::npos);
    const ProgramRun missing = Dnsd({"--once"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("\nError occurred while sending challenge: 12029\n"
                               "The interface nosuch0 does not exist: the update was not sent.\n"),
              std::string::npos)
        << missing.out;

    // With IPv4 and the loopback link named, the update goes through because the server listens on
    // loopback.
    ASSERT_EQ(Dnsd({"--configure", "--address-family", "ipv4", "--interface", "lo"}).exitCode, 0);
    const ProgramRun throughLoopback = Dnsd({"--once"});
    EXPECT_EQ(throughLoopback.exitCode, 0) << throughLoopback.out;
    EXPECT_NE(throughLoopback.out.find(kRegistered), std::string::npos);
    // A server on loopback registers a loopback address by design: no warning.
    EXPECT_EQ(throughLoopback.out.find("Warning: "), std::string::npos) << throughLoopback.out;

    // The record itself never changed.
    const std::string now = ReadFile(SettingsFile());
    // Compares the password, key and host lines of the store before and after all these edits;
    // each line runs from the quoted name to the next newline.
    for (const char* name : {"\"Hostname\"", "\"Password\"", "\"Key\""}) {
        const auto line = [&](const std::string& text) {
            const std::size_t at = text.find(name);
            return text.substr(at, text.find('\n', at) - at);
        };
        EXPECT_EQ(line(now), line(record)) << name;
    }
}

// Three failing updates, each ending with status 1, an identifying message and no acknowledgement
// line.
TEST_F(DnsdEndToEnd, FailuresOfTheUpdateAreReportedAndExitWithOne) {
    struct Case {
        const char* name;
        bool serverUp;
        std::string host;
        std::string password;
        std::string message;
    };
    const Case cases[] = {
        {"wrong password", true, kHost, "wrong", "DNS Server has declined authorization.  Time: "},
        {"unknown host", true, "nobody.lumafort.example", kPassword,
         "DNS Server reported an error while processing challenge.  Time: "},
        {"server down", false, kHost, kPassword, "Error occurred while sending challenge: 12029\n"},
    };
    // Each case stops the previous server first; in the down case port_ still names the port of
    // the server just stopped, so nothing answers there.
    for (const Case& c : cases) {
        server_.reset();
        if (c.serverUp) {
            port_ = StartServer();
        }
        // The wrong password and the unknown host are stored without complaint, since Configure
        // does not contact the server; only --once discovers them.
        ASSERT_EQ(Configure(c.host, c.password + "\n").exitCode, 0) << c.name;
        const ProgramRun once = Dnsd({"--once"});
        EXPECT_EQ(once.exitCode, 1) << c.name;
        EXPECT_NE(once.out.find(c.message), std::string::npos) << c.name << ":\n" << once.out;
        EXPECT_EQ(once.out.find("DNS msg ack received at: "), std::string::npos) << c.name;
    }
}

// The server runs only on the alternative port while the default port keeps refusing, so the first
// update must fail and the second, with --alt-port on, must succeed.
TEST_F(DnsdEndToEnd, TheAlternativePortIsUsedWhenSet) {
    altPort_ = StartServer();
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    const ProgramRun defaultPort = Dnsd({"--once"});
    EXPECT_NE(defaultPort.out.find("Error occurred while sending challenge: 12029"),
              std::string::npos)
        << defaultPort.out;

    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n", {"--alt-port", "on"}).exitCode, 0);
    const ProgramRun alternative = Dnsd({"--once"});
    EXPECT_EQ(alternative.exitCode, 0) << alternative.out;
    EXPECT_NE(alternative.out.find(kRegistered), std::string::npos) << alternative.out;
}

// Without a store, --once prints the defaults notice, refuses with status 2 and no server is even
// started here, so any attempt would show as a connection error.
TEST_F(DnsdEndToEnd, OnceWithoutStoredSettingsDoesNotContactTheServer) {
    const ProgramRun once = Dnsd({"--once"});
    EXPECT_EQ(once.exitCode, 2);
    EXPECT_EQ(once.out, "Registry values were not present, using defaults.\n");
    EXPECT_NE(once.err.find("no settings are stored"), std::string::npos) << once.err;
    EXPECT_EQ(Dnsd({"--show"}).exitCode, 2);
}

// Both spellings must print usage starting at the first byte, exit 0 and never start the service.
TEST_F(DnsdEndToEnd, DashHPrintsTheHelpInsteadOfStartingTheService) {
    for (const char* option : {"-h", "--help"}) {
        const ProgramRun help = Dnsd({option});
        EXPECT_EQ(help.exitCode, 0) << option;
        EXPECT_EQ(help.out.rfind("Usage: lumafort-dnsd", 0), 0u) << option << ": " << help.out;
        EXPECT_EQ(help.out.find("has been started"), std::string::npos) << option;
        EXPECT_EQ(help.err, "") << option;
    }
    // A started service would leave its lock in the runtime folder, so an empty folder shows that
    // neither run reached that point.
    EXPECT_TRUE(fs::is_empty(home_ / "run")) << "no service took its lock";
}

// Settings no update could use are refused as a usage error, and what was stored stays.
TEST_F(DnsdEndToEnd, ConfigureRefusesSettingsNoUpdateCouldUseAndKeepsTheStoredOnes) {
    const std::string password = std::string(kPassword) + "\n";
    struct Case {
        std::string host;
        std::string passwordLine;
        std::vector<std::string> more;
        const char* problem;
    };
    // The control-byte cases cover a carriage return, a newline, another C0 byte and DEL; the
    // message names the byte in hex, for example 0x0d.
    const Case cases[] = {
        {"", password, {}, "the host name is empty"},
        {"home.lumafort.example\r", password, {}, "the control byte 0x0d"},
        {"home\nlumafort.example", password, {}, "the control byte 0x0a"},
        {"home\x01.example", password, {}, "the control byte 0x01"},
        {"home\x7f.example", password, {}, "the control byte 0x7f"},
        {kHost, "\n", {}, "the password is empty"},
        {kHost, "", {}, "the password is empty"},
        {kHost, password, {"--interval", "20"}, "--interval takes"},
        {kHost, password, {"--interval", "0"}, "--interval takes"},
    };
    // First pass: nothing is stored yet, so a refused run must not create the store either.
    for (const Case& c : cases) {
        const ProgramRun configure = Configure(c.host, c.passwordLine, c.more);
        EXPECT_EQ(configure.exitCode, 64) << c.problem;
        EXPECT_NE(configure.err.find(c.problem), std::string::npos) << configure.err;
        EXPECT_EQ(configure.out, "") << c.problem;
    }
    EXPECT_FALSE(fs::exists(SettingsFile()));

    // Second pass over the same cases with a valid store present; its bytes must be identical
    // after every refusal.
    ASSERT_EQ(Configure(kHost, password, {"--interval", "45"}).exitCode, 0);
    const std::string stored = ReadFile(SettingsFile());
    for (const Case& c : cases) {
        EXPECT_EQ(Configure(c.host, c.passwordLine, c.more).exitCode, 64) << c.problem;
    }
    EXPECT_EQ(ReadFile(SettingsFile()), stored);

    // The length argument keeps the embedded NUL; without it the string would end after "se". A
    // password with a NUL is refused with status 1, not the usage status 64, and the store stays
    // as it was.
    const ProgramRun nul = Configure(kHost, std::string("se\0cret\n", 8));
    EXPECT_EQ(nul.exitCode, 1);
    EXPECT_NE(nul.err.find("NUL"), std::string::npos) << nul.err;
    EXPECT_EQ(ReadFile(SettingsFile()), stored);
}

// 20 minutes, which only a stored file can hold, is kept when no interval is given and replaced
// when one is.
TEST_F(DnsdEndToEnd, AStoredIntervalOfNoWholeStepsIsKeptOrReplaced) {
    // A fresh Configure stores the default interval as the byte string named fifteen below; the
    // test swaps in another byte string, which --show must then read as 20 minutes.
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    std::string text = ReadFile(SettingsFile());
    const std::string fifteen = "\"UpdateInterval\"=hex:ab,aa,aa,2a,50,a9,fa,c0";
    ASSERT_NE(text.find(fifteen), std::string::npos) << text;
    text.replace(text.find(fifteen), fifteen.size(),
                 "\"UpdateInterval\"=hex:39,8e,e3,38,50,a9,fa,c0");
    WriteFile(SettingsFile(), text);
    EXPECT_NE(Dnsd({"--show"}).out.find("Update interval: 20 minutes"), std::string::npos);

    // A later Configure without --interval keeps the hand-stored 20 minutes; one with --interval
    // 30 replaces it while the alternative port stays on.
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n", {"--alt-port", "on"}).exitCode, 0);
    EXPECT_NE(Dnsd({"--show"}).out.find("Update interval: 20 minutes"), std::string::npos);
    const ProgramRun replace =
        Configure(kHost, std::string(kPassword) + "\n", {"--interval", "30"});
    EXPECT_EQ(replace.exitCode, 0) << replace.err;
    const ProgramRun show = Dnsd({"--show"});
    EXPECT_NE(show.out.find("Update interval: 30 minutes\nAlternative port: on"), std::string::npos)
        << show.out;
}

// A check value without the key or password that every save writes with it: the store is
// damaged, --once sends nothing and --show does not pass the password as usable.
TEST_F(DnsdEndToEnd, ADamagedStoredPasswordIsNeverSent) {
    // The server runs so that any update the program did send would show in its log, which is
    // checked at the end of the test.
    port_ = StartServer();
    const std::string damaged =
        "The stored password is damaged and cannot be used: enter the password and accept it "
        "again.";
    // Three damages: the key removed, the key replaced by 15 bytes of value 1, and the password
    // removed.
    const std::pair<const char*, std::optional<RegistryValue>> damages[] = {
        {"Key", std::nullopt},
        {"Key", RegistryValue{RegistryType::Binary, std::vector<std::uint8_t>(15, 1)}},
        {"Password", std::nullopt},
    };
    // Each round first restores a whole record with Configure, then applies one damage, so the
    // rounds do not build on each other.
    for (const auto& [name, value] : damages) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
        EditStoredValue(name, value);
        const ProgramRun once = Dnsd({"--once"});
        // Both --once and --show must stop with status 4 and the same sentence on standard error;
        // --once also prints it after the load message on standard output.
        EXPECT_EQ(once.exitCode, 4) << once.out << once.err;
        EXPECT_EQ(once.out, "Settings successfully loaded from registry.\n" + damaged + "\n");
        EXPECT_EQ(once.err, "lumafort-dnsd: " + damaged + "\n");
        const ProgramRun show = Dnsd({"--show"});
        EXPECT_EQ(show.exitCode, 4) << show.out << show.err;
        EXPECT_EQ(show.err, "lumafort-dnsd: " + damaged + "\n");
    }
    // The server logs each request it receives; no challenge request across all three rounds means
    // the damaged password was never sent.
    EXPECT_EQ(server_->Err().find("/challenge.php"), std::string::npos) << server_->Err();
}

// The installer's key before anything is stored in it, and a switch added by hand with a slip:
// no settings, and a named switch beside settings that still work.
TEST_F(DnsdEndToEnd, AKeyWithoutARecordHoldsNoSettingsAndAMalformedSwitchIsNamed) {
    // A store holding the settings key with only a Notifications dword of four zero bytes and no
    // record: it counts as no settings, status 2.
    RegistryDocument empty;
    empty[kSettingsKeyPath]["Notifications"] =
        RegistryValue{RegistryType::Dword, std::vector<std::uint8_t>(4, 0)};
    fs::create_directories(SettingsFile().parent_path());
    WriteFile(SettingsFile(), FormatRegistryFile(empty));
    const ProgramRun once = Dnsd({"--once"});
    EXPECT_EQ(once.exitCode, 2) << once.out << once.err;
    EXPECT_EQ(once.out, "Registry values were not present, using defaults.\n");
    EXPECT_EQ(Dnsd({"--show"}).exitCode, 2);

    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    // The whole record is stored first, then Notifications becomes a string. The erase in
    // EditStoredValue must find Notifications, so Configure has stored it by then.
    EditStoredValue("Notifications", RegistryValue{RegistryType::String, {'0', 0}});
    const ProgramRun show = Dnsd({"--show"});
    EXPECT_EQ(show.exitCode, 0) << show.err;
    EXPECT_EQ(show.err, "lumafort-dnsd: The value 'Notifications' is malformed and is ignored.\n");
}

// A store that exists but cannot be read (here a folder where the file should be) is an error
// with its number, not "no settings".
TEST_F(DnsdEndToEnd, AnUnreadableStoreIsAFailureWithItsNumber) {
    // A folder at the store's path makes the store exist but fail to read, which must be status 1
    // with the error number, never the no-settings message.
    fs::create_directories(SettingsFile());
    for (const char* mode : {"--show", "--once"}) {
        const ProgramRun run = Dnsd({mode});
        EXPECT_EQ(run.exitCode, 1) << mode;
        EXPECT_NE(run.err.find("Settings could not be read from registry (error "),
                  std::string::npos)
            << mode << ": " << run.err;
        EXPECT_EQ(run.err.find("no settings are stored"), std::string::npos) << run.err;
    }
}

// The data key comes from the system's generator: two stores made at once differ.
TEST_F(DnsdEndToEnd, TwoConfiguresInTheSameSecondStoreDifferentKeys) {
    // Two Configure runs one right after the other, each time reading back the line that starts
    // with "Key"=; equal lines would mean the key follows from something the two runs share, such
    // as the time.
    std::string keys[2];
    for (std::string& key : keys) {
        ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
        const std::string text = ReadFile(SettingsFile());
        const std::size_t line = text.find("\"Key\"=");
        ASSERT_NE(line, std::string::npos) << text;
        key = text.substr(line, text.find('\n', line) - line);
    }
    EXPECT_NE(keys[0], keys[1]);
}

// The service updates once at start, again on SIGUSR1, reloads its settings on SIGHUP and exits 0
// on SIGTERM with an empty error stream.
TEST_F(DnsdEndToEnd, TheServiceUpdatesAtStartOnSigusr1AndReloadsOnSighupUntilSigterm) {
    port_ = StartServer();
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    std::unique_ptr<ChildProcess> service = StartService();
    ASSERT_TRUE(service->WaitForOutput(kRegistered, kProcessTimeoutMs)) << service->Out();
    // Position 0 requires the start banner, the load message and the send line to open the
    // service's output in this order.
    EXPECT_EQ(service->Out().find("Lumafort Dynamic DNS Service has been started.\n"
                                  "Settings successfully loaded from registry.\n"
                                  "DNS msg sent at: "),
              0u)
        << service->Out();

    service->Signal(SIGUSR1);
    EXPECT_TRUE(service->WaitForOutput(kRegistered, kProcessTimeoutMs, 2)) << service->Out();
    service->Signal(SIGHUP);
    EXPECT_TRUE(service->WaitForOutput("Settings successfully loaded from registry.\n",
                                       kProcessTimeoutMs, 2))
        << service->Out();

    service->Signal(SIGTERM);
    EXPECT_EQ(service->Wait(kProcessTimeoutMs), 0) << service->Err();
    EXPECT_EQ(service->Err(), "");
    // Exactly two registrations, at start and after SIGUSR1, so the SIGHUP reload did not trigger
    // an update of its own.
    EXPECT_EQ(test::Occurrences(service->Out(), kRegistered), 2) << service->Out();
}

// The service manager's end of sd_notify: a datagram socket that keeps every message it receives.
class NotifySocket {
  public:
    // Binds a datagram socket at `path` inside the temporary home; the child finds it through
    // NOTIFY_SOCKET. The zeroed address plus a copy of at most size minus one bytes keeps sun_path
    // NUL-terminated.
    explicit NotifySocket(const fs::path& path) : path_(path) {
        socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    // The socket file stays in home_ and is removed with the folder by the fixture.
    ~NotifySocket() { ::close(socket_); }
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    // Collects messages until one starts with `prefix` and holds `text` (true) or `timeoutMs`
    // passes (false); messages before it stay in Messages().
    bool WaitFor(const std::string& prefix, const std::string& text, int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Each call rescans every collected message from the first one, so a message received
        // during an earlier call still satisfies a later call that matches it. An empty `text`
        // matches any message with the prefix.
        for (std::size_t next = 0;;) {
            for (; next < messages_.size(); ++next) {
                const std::string& message = messages_[next];
                if (message.rfind(prefix, 0) == 0 && message.find(text) != std::string::npos) {
                    ++next;
                    return true;
                }
            }
            // The time left is recomputed on each pass, so repeated polls never wait past the
            // single deadline set at the start.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{socket_, POLLIN, 0};
            // A timeout, a poll error or a deadline already passed all end the wait with false.
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            // Each recv takes one whole datagram; a message longer than the buffer would be cut to
            // 4096 bytes, and an empty datagram is not stored.
            char buffer[4096];
            const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
            if (got > 0) {
                messages_.emplace_back(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    const std::vector<std::string>& Messages() const { return messages_; }
    std::string Path() const { return path_.string(); }

  private:
    fs::path path_;
    int socket_ = -1;
    std::vector<std::string> messages_;
};

// Formats the collected messages one per line for failure output.
std::string Joined(const std::vector<std::string>& messages) {
    std::string text;
    for (const std::string& message : messages) {
        text += message + "\n";
    }
    return text;
}

// The service gets NOTIFY_SOCKET beside the usual environment and must send READY=1, a status
// naming the registered address, a failure status after the server is stopped, and STOPPING=1 on
// SIGTERM.
TEST_F(DnsdEndToEnd, TheServiceTellsTheServiceManagerItsStateThroughNotifySocket) {
    port_ = StartServer();
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    NotifySocket manager(home_ / "notify");
    std::vector<std::string> environment = Environment();
    environment.push_back("NOTIFY_SOCKET=" + manager.Path());
    ChildProcess service(LUMAFORT_DNSD_TEST_PROGRAM, {}, environment);

    EXPECT_TRUE(manager.WaitFor("READY=1", "", kProcessTimeoutMs)) << Joined(manager.Messages());
    EXPECT_TRUE(manager.WaitFor("STATUS=Registered 127.0.0.1 at ", "", kProcessTimeoutMs))
        << Joined(manager.Messages()) << service.Out();

    // Stopping the server before SIGUSR1 makes the next update fail, so its status line must carry
    // the error text.
    server_.reset();
    service.Signal(SIGUSR1);
    EXPECT_TRUE(manager.WaitFor("STATUS=Update failed at ",
                                ": Error occurred while sending challenge: 12029",
                                kProcessTimeoutMs))
        << Joined(manager.Messages()) << service.Out();

    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(kProcessTimeoutMs), 0) << service.Err();
    // STOPPING=1 may have arrived before Wait returned; WaitFor finds it among the collected
    // messages or receives it from the socket.
    EXPECT_TRUE(manager.WaitFor("STOPPING=1", "", kProcessTimeoutMs)) << Joined(manager.Messages());
    // The ellipsis reaches the manager as UTF-8, and nothing but the four kinds is sent.
    const std::vector<std::string>& messages = manager.Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "STATUS=Updating\xE2\x80\xA6"),
              messages.end())
        << Joined(messages);
    // Every received message must be READY=1, STOPPING=1 or a STATUS= line, including the Updating
    // status checked above.
    for (const std::string& message : messages) {
        EXPECT_TRUE(message == "READY=1" || message == "STOPPING=1" ||
                    message.rfind("STATUS=", 0) == 0)
            << message;
    }
}

// A registered address that cannot reach this machine: the service's status line says so, the
// journal has the warning after the registration, and --show tells it afterwards.
TEST_F(DnsdEndToEnd, AWarningAboutTheRegisteredAddressReachesTheStatusLineAndShow) {
    // The server is told to register a shared provider address instead of the caller's, which
    // makes the service warn.
    const std::string warning =
        "Warning: 100.64.7.7 is shared by your provider, not reachable from the internet.";
    port_ = StartServer({"--register-as", "100.64.7.7"});
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    NotifySocket manager(home_ / "notify");
    std::vector<std::string> environment = Environment();
    environment.push_back("NOTIFY_SOCKET=" + manager.Path());
    ChildProcess service(LUMAFORT_DNSD_TEST_PROGRAM, {}, environment);
    // The warning must appear as the status text itself, and in the service's output on the line
    // right after the registration.
    EXPECT_TRUE(manager.WaitFor("STATUS=" + warning, "", kProcessTimeoutMs))
        << Joined(manager.Messages()) << service.Out();
    EXPECT_TRUE(service.WaitForOutput(
        "has been registered with IP address 100.64.7.7\n" + warning + "\n", kProcessTimeoutMs))
        << service.Out();
    service.Signal(SIGTERM);
    EXPECT_EQ(service.Wait(kProcessTimeoutMs), 0);
    // After the service has ended, --show reads the last warning from the stored state.
    EXPECT_NE(Dnsd({"--show"}).out.find("\nLast warning: " + warning + "\n"), std::string::npos);

    // The next update without a warning clears it.
    port_ = StartServer();
    EXPECT_EQ(Dnsd({"--once"}).exitCode, 0);
    EXPECT_NE(Dnsd({"--show"}).out.find("\nLast warning: none\n"), std::string::npos);
}

// Standard output goes to /dev/full, where every write fails, for each mode that prints: the run
// must exit 1 and report the write error once, at the start of standard error.
TEST_F(DnsdEndToEnd, OutputThatCannotBeWrittenIsAFailureToldOnStandardError) {
    port_ = StartServer();
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    for (const char* mode : {"--show", "--once", "--help", "--version"}) {
        SCOPED_TRACE(mode);
        // exec replaces the shell, so the exit status is the program's own; $0 and $1 are the
        // program path and the mode passed after the script.
        const ProgramRun run = RunProgramToEnd(
            "/bin/sh", {"-c", "exec \"$0\" \"$1\" > /dev/full", LUMAFORT_DNSD_TEST_PROGRAM, mode},
            Environment(), "", kProcessTimeoutMs);
        EXPECT_EQ(run.exitCode, 1);
        // As GNU tools do, the reason is named when the last write is the one that failed.
        EXPECT_EQ(run.err.rfind("lumafort-dnsd: write error on standard output"), 0u) << run.err;
        EXPECT_EQ(test::Occurrences(run.err, "write error"), 1) << run.err;
    }
}

// A store that cannot be parsed, and one larger than 1 MiB, must make Configure fail with status
// 1, with or without further options, with one message naming the file, the fault and the way out,
// and leave the file byte for byte as it was.
TEST_F(DnsdEndToEnd, ConfigureOverADamagedStoreSaysOnceWhereItIsAndKeepsIt) {
    struct Case {
        const char* name;
        std::string contents;
        const char* fault;
    };
    const Case cases[] = {
        {"unreadable", "Windows Registry Editor Version 5.00\n\nnot a key\n", "(line 3)"},
        {"over 1 MiB", std::string(1024 * 1024 + 1, ';'), "larger than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(SettingsFile().parent_path());
        WriteFile(SettingsFile(), c.contents);
        for (const std::vector<std::string>& more :
             {std::vector<std::string>{}, {"--interval", "30", "--alt-port", "on"}}) {
            const ProgramRun configure = Configure(kHost, std::string(kPassword) + "\n", more);
            EXPECT_EQ(configure.exitCode, 1);
            EXPECT_EQ(test::Occurrences(configure.err, "lumafort-dnsd: "), 1) << configure.err;
            EXPECT_EQ(test::Occurrences(configure.err, "is damaged"), 1) << configure.err;
            EXPECT_NE(configure.err.find(SettingsFile().string()), std::string::npos);
            EXPECT_NE(configure.err.find(c.fault), std::string::npos) << configure.err;
            EXPECT_NE(configure.err.find("Remove that file to start afresh.\n"), std::string::npos)
                << configure.err;
            EXPECT_EQ(ReadFile(SettingsFile()), c.contents);
        }
    }
}

// Under strace, whose -f follows children and whose -o /dev/null discards the trace, the second
// fsync call is made to fail with EIO, and Configure must still save, exit 0 and warn with both
// paths and the system's reason.
TEST_F(DnsdEndToEnd, AFolderThatCannotBeFlushedStoresTheSettingsWithAWarning) {
    if (!fs::exists("/usr/bin/strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    // The second fsync is the folder's, after the new file is in place. The leak checker of a
    // sanitizer build cannot work under ptrace, and would end the run with an error of its own.
    std::vector<std::string> environment = Environment();
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    const ProgramRun configure = RunProgramToEnd(
        "/usr/bin/strace",
        {"-f", "-o", "/dev/null", "-e", "inject=fsync:error=EIO:when=2", LUMAFORT_DNSD_TEST_PROGRAM,
         "--configure", "--hostname", kHost, "--password-stdin"},
        environment, std::string(kPassword) + "\n", kProcessTimeoutMs);
    EXPECT_EQ(configure.exitCode, 0) << configure.err;
    EXPECT_EQ(configure.out, "Settings successfully saved to registry.\n");
    EXPECT_EQ(configure.err, "lumafort-dnsd: warning: the settings were stored in " +
                                 SettingsFile().string() + ", but flushing " +
                                 SettingsFile().parent_path().string() +
                                 " to disk failed (Input/output error), so they might not "
                                 "survive a power loss now\n");
    const ProgramRun show = Dnsd({"--show"});
    EXPECT_EQ(show.exitCode, 0);
    EXPECT_EQ(show.out.rfind(std::string("Hostname: ") + kHost + "\n", 0), 0u) << show.out;
}

// The first service holds the lock, so a second start exits with status 3 and prints nothing on
// standard output; once the first exits after SIGINT, a new service starts normally.
TEST_F(DnsdEndToEnd, ASecondServiceIsRefusedWhileOneRuns) {
    std::unique_ptr<ChildProcess> first = StartService();
    ASSERT_TRUE(first->WaitForOutput("has been started.", kProcessTimeoutMs)) << first->Err();

    const ProgramRun second = RunProgramToEnd(LUMAFORT_DNSD_TEST_PROGRAM, {}, Environment());
    EXPECT_EQ(second.exitCode, 3);
    EXPECT_NE(second.err.find("Lumafort Dynamic DNS Service is already running"), std::string::npos)
        << second.err;
    EXPECT_EQ(second.out, "");

    first->Signal(SIGINT);
    EXPECT_EQ(first->Wait(kProcessTimeoutMs), 0);
    std::unique_ptr<ChildProcess> next = StartService();
    EXPECT_TRUE(next->WaitForOutput("has been started.", kProcessTimeoutMs)) << next->Err();
    next->Signal(SIGTERM);
    EXPECT_EQ(next->Wait(kProcessTimeoutMs), 0);
}

// Reads the core file size limits ("soft hard") of a running process from /proc.
std::string CoreLimits(pid_t pid) {
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind("Max core file size", 0) == 0) {
            std::istringstream fields(line.substr(std::string("Max core file size").size()));
            std::string soft;
            std::string hard;
            fields >> soft >> hard;
            return soft + " " + hard;
        }
    }
    return "(not found)";
}

// The test process raises its own soft core limit to the hard limit and moves into home_ before
// starting the service, which inherits both; it then restores them. The service must have lowered
// both limits to zero, and SIGQUIT, whose default action dumps core, must leave no core.
TEST_F(DnsdEndToEnd, TheServiceHoldingThePasswordNeverDumpsCore) {
    port_ = StartServer();
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    // The service would be allowed the largest core file there may be, and would write it into
    // its temporary home.
    rlimit before{};
    // The original limits are kept so the test process gets them back right after the service has
    // started.
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &before), 0);
    rlimit raised = before;
    raised.rlim_cur = before.rlim_max;
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &raised), 0);
    // The working folder is restored immediately after the start, so the rest of the test and
    // later tests see the usual one.
    const fs::path workingFolder = fs::current_path();
    fs::current_path(home_);
    std::unique_ptr<ChildProcess> service = StartService();
    fs::current_path(workingFolder);
    setrlimit(RLIMIT_CORE, &before);

    ASSERT_TRUE(service->WaitForOutput(kRegistered, kProcessTimeoutMs)) << service->Out();
    // Read from /proc only after the registration, when the password has been loaded, so the
    // limits are those of the service in use.
    EXPECT_EQ(CoreLimits(service->Pid()), "0 0");
    // SIGQUIT's default action dumps core.
    service->Signal(SIGQUIT);
    EXPECT_EQ(service->Wait(kProcessTimeoutMs), -1);
    EXPECT_FALSE(service->DumpedCore());
}

// Sends `signalNumber` and returns the milliseconds until the service ended with exit code 0, or
// -1 when it did not end so within the process bound.
long StopMs(ChildProcess& service, int signalNumber) {
    const auto start = std::chrono::steady_clock::now();
    service.Signal(signalNumber);
    const int exitCode = service.Wait(kProcessTimeoutMs);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return exitCode == 0 ? static_cast<long>(elapsed.count()) : -1;
}

// A four-byte value of the Dword type, used in place of the stored UpdateInterval so that the
// service finds it malformed.
const RegistryValue kDwordInterval{RegistryType::Dword, {1, 0, 0, 0}};

// Each case brings the service into one state and then stops it; the stop must finish with status
// 0 within kStopBoundMs, and its measured time is printed for each case.
TEST_F(DnsdEndToEnd, AStopEndsTheServiceAtOnceInEveryState) {
    enum class Edit { None, AtStart, BeforeReload };
    struct Case {
        const char* name;
        std::vector<std::string> faults;
        Edit edit;
        std::optional<RegistryValue> interval;
        // What the service shows once it is in the state to be stopped in.
        const char* out;
        const char* err;
        int stopSignal;
    };
    // Cases without an edit reach the idle state or a pending request; AtStart edits the store
    // before launch; BeforeReload edits it after the first registration and then sends SIGHUP.
    const Case cases[] = {
        {"idle after an update", {}, Edit::None, {}, kRegistered, "", SIGTERM},
        {"the stored settings lack UpdateInterval",
         {},
         Edit::AtStart,
         {},
         "",
         "'UpdateInterval'",
         SIGTERM},
        {"UpdateInterval is stored as a dword",
         {},
         Edit::AtStart,
         kDwordInterval,
         "",
         "'UpdateInterval'",
         SIGINT},
        {"a reload failed",
         {},
         Edit::BeforeReload,
         kDwordInterval,
         "",
         "'UpdateInterval'",
         SIGTERM},
        {"an update waits on a silent server", {"--never-answer"}, Edit::None, {}, "", "", SIGTERM},
        {"an update waits on a silent server (SIGINT)",
         {"--never-answer"},
         Edit::None,
         {},
         "",
         "",
         SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first so that each case's Configure starts from nothing rather than from the
        // previous case's edited store.
        fs::remove(SettingsFile());
        // Replaces the previous case's server; with --never-answer the new one accepts a request
        // but never replies.
        port_ = StartServer(c.faults);
        ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
        if (c.edit == Edit::AtStart) {
            EditStoredInterval(c.interval);
        }
        std::unique_ptr<ChildProcess> service = StartService();
        if (c.edit == Edit::BeforeReload) {
            ASSERT_TRUE(service->WaitForOutput(kRegistered, kProcessTimeoutMs)) << service->Out();
            EditStoredInterval(c.interval);
            service->Signal(SIGHUP);
        }
        const bool silent = !c.faults.empty();
        if (silent) {
            // The update has begun: the server holds its request and will never answer.
            ASSERT_TRUE(server_->WaitForError("GET /challenge.php", kProcessTimeoutMs))
                << server_->Err();
        }
        // An empty out or err string means there is no line to wait for in that stream.
        if (*c.out != '\0') {
            EXPECT_TRUE(service->WaitForOutput(c.out, kProcessTimeoutMs)) << service->Out();
        }
        if (*c.err != '\0') {
            EXPECT_TRUE(service->WaitForError(c.err, kProcessTimeoutMs)) << service->Err();
        }

        const long stopMs = StopMs(*service, c.stopSignal);
        std::cout << "stop latency, " << c.name << ": " << stopMs << " ms\n";
        EXPECT_GE(stopMs, 0) << service->Out() << service->Err();
        EXPECT_LE(stopMs, kStopBoundMs);
        // Standard error must not contain a "Continue?" prompt in any state, which no one could
        // answer during a stop.
        EXPECT_EQ(service->Err().find("Continue?"), std::string::npos) << service->Err();
        // Stopping during an unanswered request must say it abandons the update and report the
        // failure with error number 12017.
        if (silent) {
            EXPECT_NE(service->Err().find("the update in progress is abandoned"), std::string::npos)
                << service->Err();
            EXPECT_NE(service->Out().find("Error occurred while sending challenge: 12017"),
                      std::string::npos)
                << service->Out();
        }
    }
}

// Set in the namespace that ARemovedAdapterStopsUpdatesUntilConfiguredAgain makes for its inner
// test.
constexpr const char* kInNetworkNamespace = "LUMAFORT_TEST_IN_NETWORK_NAMESPACE";

// Counts occurrences of `part`, overlapping ones included, since each search restarts one byte
// after the last match: "aa" occurs twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Runs ip with an empty environment; a failed ASSERT here ends only this helper, so its caller
// continues after marking the test failed.
void Ip(const std::vector<std::string>& arguments) {
    const ProgramRun run = RunProgramToEnd("/usr/sbin/ip", arguments, {}, "", kProcessTimeoutMs);
    ASSERT_EQ(run.exitCode, 0) << "ip failed: " << run.err;
}

// A veth pair with addresses of the test's choosing; the links have no "device" entry, so the
// table marks no hardware adapter and a save binds to the first qualifying link.
void AddVethPair(const std::string& name, const std::string& address,
                 const std::string& peerAddress) {
    // The peer's name is the given name plus "p", for example lan0 and lan0p, each with the given
    // MAC address.
    Ip({"link", "add", name, "address", address, "type", "veth", "peer", "name", name + "p",
        "address", peerAddress});
}

// Runs inside a network and mount namespace of its own, with the real interface table of that
// namespace: the settings are stored under one veth pair, the pair is replaced by one with other
// addresses (another machine, or its adapter swapped), and the stored password can then no longer
// be decrypted. Nothing may be sent with it; a new --configure makes updates work again.
TEST_F(DnsdEndToEnd, InItsOwnNetworkNamespaceAReplacedAdapterStopsUpdates) {
    // Outside the namespace made by DnsdAdapterChange this test would add links to the real
    // machine, so it only runs when that variable is set.
    if (getenv(kInNetworkNamespace) == nullptr) {
        GTEST_SKIP() << "runs only inside the namespace that the DnsdAdapterChange test makes";
    }
    sysClassNet_ = "/sys/class/net";
    AddVethPair("lan0", "02:00:00:00:00:01", "02:00:00:00:00:02");
    port_ = StartServer();
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    // Deleting one end of a veth pair also removes its peer, so after this call only lan1 and its
    // peer, with other addresses, remain besides loopback.
    Ip({"link", "del", "lan0"});
    AddVethPair("lan1", "02:00:00:00:01:01", "02:00:00:00:01:02");

    const std::string sentence =
        "The stored password cannot be decrypted on this machine because its network adapters "
        "changed: enter the password and accept it again.";
    // Both --once and --show stop with status 4 and the same sentence; --show still prints the
    // stored host name, so the rest of the record stays readable.
    const ProgramRun once = Dnsd({"--once"});
    EXPECT_EQ(once.exitCode, 4) << once.out << once.err;
    EXPECT_EQ(once.out, "Settings successfully loaded from registry.\n" + sentence + "\n");
    EXPECT_EQ(once.err, "lumafort-dnsd: " + sentence + "\n");
    const ProgramRun show = Dnsd({"--show"});
    EXPECT_EQ(show.exitCode, 4) << show.err;
    EXPECT_NE(show.out.find("Hostname: home.lumafort.example\n"), std::string::npos) << show.out;
    EXPECT_EQ(show.err, "lumafort-dnsd: " + sentence + "\n");

    // A new Configure under the new links stores a password that can be used, and the update
    // registers again.
    ASSERT_EQ(Configure(kHost, std::string(kPassword) + "\n").exitCode, 0);
    const ProgramRun again = Dnsd({"--once"});
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_NE(again.out.find(kRegistered), std::string::npos) << again.out;
    // The server logs every request: one challenge and one authorisation, both of the last run.
    ASSERT_TRUE(server_->WaitForError("/auth.php", kProcessTimeoutMs)) << server_->Err();
    EXPECT_EQ(CountOf(server_->Err(), "/challenge.php"), 1) << server_->Err();
}

// Makes the namespace (as root: unshare -n -m, the loopback link up, sysfs mounted afresh so that
// /sys/class/net shows the namespace's links) and runs the test above in it.
TEST(DnsdAdapterChange, ARemovedAdapterStopsUpdatesUntilConfiguredAgain) {
    // A network namespace of its own needs root; without it the inner test is never run.
    if (geteuid() != 0) {
        GTEST_SKIP() << "a network namespace of its own needs root";
    }
    // The running test binary itself is run again inside the namespace, filtered to the one inner
    // test.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // Inside the new namespaces the shell brings loopback up, mounts a fresh sysfs so that
    // /sys/class/net lists the namespace's links, and then execs the binary; $0 is the binary's
    // path and "$@" the filter argument.
    const std::string script =
        "ip link set lo up && mount -t sysfs sysfs /sys && exec \"$0\" \"$@\"";
    const ProgramRun run = RunProgramToEnd(
        "/usr/bin/unshare",
        {"-n", "-m", "--", "/bin/sh", "-c", script, self,
         "--gtest_filter=DnsdEndToEnd.InItsOwnNetworkNamespaceAReplacedAdapterStopsUpdates"},
        {std::string(kInNetworkNamespace) + "=1"}, "", 4 * kProcessTimeoutMs);
    // When unshare itself cannot make the namespaces, for example in a container that forbids it,
    // the test is skipped rather than failed.
    if (run.exitCode != 0 && run.err.find("unshare failed") != std::string::npos) {
        GTEST_SKIP() << "no network namespace can be made here: " << run.err;
    }
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // gtest's summary line shows that the inner test ran and passed, not merely that the binary
    // exited 0 after skipping.
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
}

// --settings-from-environment, the container's entry point: the settings from the environment and
// a password file, stored before the update; or one line, status 64 and nothing stored.
class DnsdSettingsFromEnvironment : public DnsdEndToEnd {
  protected:
    // The given variables are added after the fixture's environment, and
    // --settings-from-environment always comes first on the command line, followed by `arguments`,
    // --once by default.
    ProgramRun Run(const std::vector<std::string>& variables,
                   const std::vector<std::string>& arguments = {"--once"}) {
        std::vector<std::string> environment = Environment();
        environment.insert(environment.end(), variables.begin(), variables.end());
        std::vector<std::string> all = {"--settings-from-environment"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return RunProgramToEnd(LUMAFORT_DNSD_TEST_PROGRAM, all, environment, "", kProcessTimeoutMs);
    }
    // Path of the password file inside the temporary home; tests write it themselves or leave it
    // missing.
    std::string PasswordFile() const { return (home_ / "password").string(); }
};

// The host, password file, interval and port switch come from the environment; the run must save
// them, then update, with the save message at the very start of its output.
TEST_F(DnsdSettingsFromEnvironment, StoresThemAndUpdates) {
    port_ = StartServer();
    WriteFile(PasswordFile(), std::string(kPassword) + "\n");
    const ProgramRun once =
        Run({std::string("LUMAFORT_HOSTNAME=") + kHost, "LUMAFORT_PASSWORD_FILE=" + PasswordFile(),
             "LUMAFORT_INTERVAL=30", "LUMAFORT_ALT_PORT=off"});
    EXPECT_EQ(once.exitCode, 0) << once.out << once.err;
    EXPECT_EQ(once.out.rfind("Settings successfully saved to registry.\n", 0), 0u) << once.out;
    EXPECT_NE(once.out.find(kRegistered), std::string::npos) << once.out;
    EXPECT_EQ(once.err, "");
    const ProgramRun show = Dnsd({"--show"});
    // A later plain --show reads the interval stored from the environment and never shows the
    // password.
    EXPECT_NE(show.out.find("30"), std::string::npos) << show.out;
    EXPECT_EQ(show.out.find(kPassword), std::string::npos) << show.out;
}

// One refused environment: a label for failure output, the variables added for the run, and the
// expected start of the single error line.
struct RefusedEnvironment {
    const char* name;
    std::vector<std::string> variables;
    // How the line on the error stream starts, after "lumafort-dnsd: ".
    std::string line;
};

// Each missing or bad setting must give exactly one line on standard error, status 64, empty
// standard output and no store.
TEST_F(DnsdSettingsFromEnvironment, AMissingOrBadSettingIsOneLineAndStatus64) {
    const std::string file = PasswordFile();
    // A folder, an empty file and a valid password file are prepared to name in the password-file
    // variable.
    fs::create_directories(home_ / "a-folder");
    WriteFile(home_ / "empty", "");
    WriteFile(file, std::string(kPassword) + "\n");
    const std::string host = std::string("LUMAFORT_HOSTNAME=") + kHost;
    const std::vector<RefusedEnvironment> cases = {
        {"no host name",
         {"LUMAFORT_PASSWORD_FILE=" + file},
         "LUMAFORT_HOSTNAME is not set: give the host name to update"},
        {"an empty host name",
         {"LUMAFORT_HOSTNAME=", "LUMAFORT_PASSWORD_FILE=" + file},
         "LUMAFORT_HOSTNAME is not set: give the host name to update"},
        {"no password file",
         {host},
         "LUMAFORT_PASSWORD_FILE is not set: give the file that holds the password (a secret)"},
        {"a missing password file",
         {host, "LUMAFORT_PASSWORD_FILE=" + file + "-missing"},
         "the password file " + file + "-missing does not exist or cannot be read"},
        {"a folder for a file",
         {host, "LUMAFORT_PASSWORD_FILE=" + (home_ / "a-folder").string()},
         "the password file " + (home_ / "a-folder").string() +
             " does not exist or cannot be read"},
        {"an empty password file",
         {host, "LUMAFORT_PASSWORD_FILE=" + (home_ / "empty").string()},
         "the password file " + (home_ / "empty").string() + " is empty"},
        {"an interval off the steps",
         {host, "LUMAFORT_PASSWORD_FILE=" + file, "LUMAFORT_INTERVAL=20"},
         "the environment's settings: --interval takes a number of minutes"},
        {"an alternative port neither on nor off",
         {host, "LUMAFORT_PASSWORD_FILE=" + file, "LUMAFORT_ALT_PORT=yes"},
         "the environment's settings: --alt-port takes on or off"},
    };
    for (const RefusedEnvironment& refused : cases) {
        const ProgramRun run = Run(refused.variables);
        EXPECT_EQ(run.exitCode, 64) << refused.name;
        EXPECT_EQ(run.err.rfind("lumafort-dnsd: " + refused.line, 0), 0u)
            << refused.name << ": " << run.err;
        // Exactly one newline on standard error means one line only, with no second message or
        // usage text after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "") << refused.name;
        EXPECT_FALSE(fs::exists(SettingsFile())) << refused.name;
    }
    // Combined with --show, the option is refused with status 64 even when the variables are
    // valid, and nothing is stored.
    const ProgramRun show = Run({host, "LUMAFORT_PASSWORD_FILE=" + file}, {"--show"});
    EXPECT_EQ(show.exitCode, 64) << show.err;
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

}  // namespace
}  // namespace lumafort
