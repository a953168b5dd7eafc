// The update's family and source address as the server sees them, in network namespaces the test
// makes (as root): the reference server in a namespace of its own at 198.51.100.1 and
// 2001:db8:1::1, reached over a veth pair; the client's end with a stable IPv6 address and a
// temporary one the kernel makes; the update host named in a private /etc/hosts. Also the
// interface kinds of a real listing, a tun device among them, fed to the warning rule.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/linux/linux_interface_table.h"
#include "platform/linux/registry_file_format.h"
#include "protocol/address_warnings.h"
#include "settings/fixed_values.h"
#include "settings/settings_store.h"

namespace lumafort::test {
namespace {

namespace fs = std::filesystem;

constexpr int kProcessTimeoutMs = 30'000;
constexpr int kPollMs = 50;
constexpr const char* kInNamespaces = "LUMAFORT_TEST_IN_ROUTE_NAMESPACES";
constexpr const char* kServerNamespace = "lumafort-server";
constexpr const char* kUpdateHost = "update.lumafort.example";
constexpr const char* kServerPort = "8080";
constexpr const char* kHost = "home.lumafort.example";
constexpr const char* kPassword = "correct horse";
constexpr const char* kClientIpv4 = "198.51.100.2";
constexpr const char* kClientStable = "2001:db8:1::5";
constexpr const char* kIp = "/usr/sbin/ip";

void Ip(const std::vector<std::string>& arguments) {
    const ProgramRun run = RunProgramToEnd(kIp, arguments, {}, "", kProcessTimeoutMs);
    ASSERT_EQ(run.exitCode, 0) << "ip " << testing::PrintToString(arguments) << ": " << run.err;
}

void InServer(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"netns", "exec", kServerNamespace, kIp});
    Ip(arguments);
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The client's temporary IPv6 address on `link`, once the kernel has made it and it can be a
// source (bounded wait).
std::optional<std::string> TemporaryAddressOf(const std::string& link) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kProcessTimeoutMs);
    const int index = static_cast<int>(if_nametoindex(link.c_str()));
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<LinkAddress> addresses;
        if (ListLinkAddresses(addresses)) {
            for (const LinkAddress& address : addresses) {
                if (address.index == index && address.temporary && !address.tentative) {
                    return address.address;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return std::nullopt;
}

// The source addresses the server logged for each request, in order.
std::vector<std::string> Sources(const std::string& log) {
    std::vector<std::string> sources;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t quote = line.find(" \"GET /");
        if (quote != std::string::npos) {
            sources.push_back(line.substr(0, quote));
        }
    }
    return sources;
}

class RouteAndSource : public testing::Test {
  protected:
    void SetUp() override {
        if (getenv(kInNamespaces) == nullptr) {
            GTEST_SKIP() << "runs only inside the namespaces that DnsdRouteAndSource makes";
        }
        // The server's namespace is named in a folder of this mount namespace's own, so that
        // nothing of it is left on the machine.
        fs::create_directories("/run/netns");
        ASSERT_EQ(mount("tmpfs", "/run/netns", "tmpfs", 0, nullptr), 0);
        std::string pattern = (fs::temp_directory_path() / "lumafort-route-XXXXXX").string();
        home_ = mkdtemp(pattern.data());
        MakeNetwork();
        WriteFile(home_ / "hosts", std::string("198.51.100.1 ") + kUpdateHost + "\n" +
                                       "2001:db8:1::1 " + kUpdateHost + "\n");
        ASSERT_EQ(mount((home_ / "hosts").c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr), 0);
    }
    void TearDown() override {
        server_.reset();
        if (!home_.empty()) {
            umount("/etc/hosts");
            // The pair goes with its first end; the server's namespace may outlive its deletion
            // for a moment, and the next test makes the pair again.
            RunProgramToEnd(kIp, {"link", "del", "c0"}, {}, "", kProcessTimeoutMs);
            RunProgramToEnd(kIp, {"netns", "del", kServerNamespace}, {}, "", kProcessTimeoutMs);
            umount("/run/netns");
            fs::remove_all(home_);
        }
    }

    void MakeNetwork() {
        // Temporary addresses preferred as sources, as most desktops have it, and as little
        // duplicate detection as the kernel allows; the tests still wait until an address is
        // no longer tentative before they count on it as a source.
        WriteFile("/proc/sys/net/ipv6/conf/default/dad_transmits", "0");
        WriteFile("/proc/sys/net/ipv6/conf/default/use_tempaddr", "2");
        Ip({"netns", "add", kServerNamespace});
        Ip({"link", "add", "c0", "type", "veth", "peer", "name", "s0", "netns", kServerNamespace});
        InServer({"link", "set", "lo", "up"});
        InServer({"link", "set", "s0", "up"});
        InServer({"addr", "add", "198.51.100.1/24", "dev", "s0"});
        InServer({"-6", "addr", "add", "2001:db8:1::1/64", "dev", "s0", "nodad"});
        Ip({"link", "set", "c0", "up"});
        Ip({"addr", "add", std::string(kClientIpv4) + "/24", "dev", "c0"});
        Ip({"-6", "addr", "add", std::string(kClientStable) + "/64", "dev", "c0", "mngtmpaddr",
            "nodad"});
    }

    void StartServer(const std::vector<std::string>& more = {}) {
        std::vector<std::string> arguments = {
            "netns",          "exec",
            kServerNamespace, LUMAFORT_UPDATE_SERVER_PROGRAM,
            "--address",      "198.51.100.1",
            "--address",      "2001:db8:1::1",
            "--port",         kServerPort,
            "--lifetime-s",   "300",
            "--account",      std::string(kHost) + ":" + kPassword};
        arguments.insert(arguments.end(), more.begin(), more.end());
        server_.reset();
        server_ = std::make_unique<ChildProcess>(kIp, arguments, std::vector<std::string>{});
        ASSERT_TRUE(server_->WaitForOutput("listening on", kProcessTimeoutMs)) << server_->Err();
    }

    ProgramRun Dnsd(const std::vector<std::string>& arguments, const std::string& input = "") {
        return RunProgramToEnd(
            LUMAFORT_DNSD_TEST_PROGRAM, arguments,
            {"XDG_CONFIG_HOME=" + (home_ / "config").string(), "XDG_RUNTIME_DIR=" + home_.string(),
             std::string("LUMAFORT_TEST_UPDATE_HOST=") + kUpdateHost,
             std::string("LUMAFORT_TEST_UPDATE_PORT=") + kServerPort,
             "LUMAFORT_TEST_SYS_CLASS_NET=/sys/class/net", "LC_ALL=C"},
            input, kProcessTimeoutMs);
    }

    // Stores "UseTemporaryIPv6" as a hand edit of the settings file would.
    void StoreUseTemporary(bool on) {
        const fs::path file = home_ / "config/lumafort/dynamic-dns-service.reg";
        RegistryDocument document = ParseRegistryFile(ReadFile(file));
        document.at(kSettingsKeyPath)[kUseTemporaryIpv6Value] =
            RegistryValue{RegistryType::Dword, {on ? std::uint8_t{1} : std::uint8_t{0}, 0, 0, 0}};
        WriteFile(file, FormatRegistryFile(document));
    }

    // Runs one update and returns the sources the server logged for it.
    std::vector<std::string> UpdateOnce(ProgramRun& run) {
        const std::size_t logged = server_->Err().size();
        run = Dnsd({"--once"});
        server_->WaitForError("/auth.php", kProcessTimeoutMs, 1 + authorisations_);
        ++authorisations_;
        return Sources(server_->Err().substr(logged));
    }

    fs::path home_;
    std::unique_ptr<ChildProcess> server_;
    int authorisations_ = 0;
};

TEST_F(RouteAndSource, TheServerSeesTheChosenFamilyAndTheStableSource) {
    const std::optional<std::string> temporary = TemporaryAddressOf("c0");
    ASSERT_TRUE(temporary.has_value()) << "the kernel made no temporary address";
    StartServer();
    ASSERT_EQ(Dnsd({"--configure", "--hostname", kHost, "--password-stdin"},
                   std::string(kPassword) + "\n")
                  .exitCode,
              0);
    struct Case {
        const char* family;
        bool useTemporary;
        // Empty: the temporary address.
        std::string source;
    };
    const Case cases[] = {
        {"ipv4", false, kClientIpv4},
        {"ipv6", false, kClientStable},
        // Either family may win the race; the IPv6 one leaves by the stable address.
        {"auto", false, ""},
        {"ipv6", true, *temporary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + (c.useTemporary ? " with the temporary" : ""));
        ASSERT_EQ(Dnsd({"--configure", "--address-family", c.family}).exitCode, 0);
        StoreUseTemporary(c.useTemporary);
        if (c.useTemporary) {
            // The kernel may check the address for duplicates again meanwhile.
            ASSERT_EQ(TemporaryAddressOf("c0"), *temporary);
        }
        ProgramRun run;
        const std::vector<std::string> sources = UpdateOnce(run);
        std::cout << "server saw, " << c.family << (c.useTemporary ? " UseTemporaryIPv6=1" : "")
                  << ": " << testing::PrintToString(sources) << "\n";
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        // Both requests of the update come from one address, the one registered.
        ASSERT_EQ(sources.size(), 2U) << server_->Err();
        EXPECT_EQ(sources[0], sources[1]);
        EXPECT_NE(run.out.find("has been registered with IP address " + sources[1] + "\n"),
                  std::string::npos)
            << run.out;
        if (!c.source.empty()) {
            EXPECT_EQ(sources[0], c.source)
                << RunProgramToEnd(kIp, {"-6", "addr", "show", "dev", "c0"}, {}, "",
                                   kProcessTimeoutMs)
                       .out;
        } else {
            EXPECT_TRUE(sources[0] == kClientIpv4 || sources[0] == kClientStable) << sources[0];
        }
        const std::string warning = "Warning: " + *temporary +
                                    " is a temporary IPv6 address of this machine and will "
                                    "change within a day.\n";
        EXPECT_EQ(run.out.find(warning) != std::string::npos, c.useTemporary) << run.out;
    }
}

TEST_F(RouteAndSource, AFamilyWithoutAnAddressIsNamedAndAnAddressTheServerWasToldIsWarned) {
    StartServer();
    ASSERT_EQ(
        Dnsd({"--configure", "--hostname", kHost, "--password-stdin", "--address-family", "ipv6"},
             std::string(kPassword) + "\n")
            .exitCode,
        0);
    // The name has only an IPv4 address now.
    WriteFile(home_ / "hosts", std::string("198.51.100.1 ") + kUpdateHost + "\n");
    const ProgramRun noIpv6 = Dnsd({"--once"});
    EXPECT_EQ(noIpv6.exitCode, 1);
    // libcurl finds no address of the family to connect to (12029), rather than no name (12007).
    EXPECT_NE(noIpv6.out.find("Error occurred while sending challenge: 12029\n"
                              "No IPv6 address for the update server.\n"),
              std::string::npos)
        << noIpv6.out;

    // Bound to the veth, the update goes; bound to a link that is down, nothing is sent.
    WriteFile(home_ / "hosts", std::string("198.51.100.1 ") + kUpdateHost + "\n");
    ASSERT_EQ(Dnsd({"--configure", "--address-family", "ipv4", "--interface", "c0"}).exitCode, 0);
    ProgramRun bound;
    EXPECT_EQ(UpdateOnce(bound), (std::vector<std::string>{kClientIpv4, kClientIpv4}));
    EXPECT_EQ(bound.exitCode, 0) << bound.out;
    Ip({"tuntap", "add", "dev", "tun8", "mode", "tun"});
    ASSERT_EQ(Dnsd({"--configure", "--interface", "tun8"}).exitCode, 0);
    const ProgramRun down = Dnsd({"--once"});
    EXPECT_NE(down.out.find("Error occurred while sending challenge: 12029\n"
                            "The interface tun8 is down: the update was not sent.\n"),
              std::string::npos)
        << down.out;
    // The next update's requests are the only ones the server logs after the bound one.
    ASSERT_EQ(Dnsd({"--configure", "--interface", ""}).exitCode, 0);
    ProgramRun any;
    EXPECT_EQ(UpdateOnce(any).size(), 2U) << server_->Err();

    StartServer({"--register-as", "100.64.7.7"});
    ASSERT_EQ(Dnsd({"--configure", "--address-family", "ipv4"}).exitCode, 0);
    const ProgramRun shared = Dnsd({"--once"});
    const std::string warning =
        "Warning: 100.64.7.7 is shared by your provider, not reachable from the internet.";
    EXPECT_NE(shared.out.find("registered with IP address 100.64.7.7\n" + warning + "\n"),
              std::string::npos)
        << shared.out;
    EXPECT_NE(Dnsd({"--show"}).out.find("Last warning: " + warning + "\n"), std::string::npos);
}

// A real listing of this namespace's links, a tun device among them, gives each local address its
// interface and kind, and the rule warns of the tunnel only.
TEST_F(RouteAndSource, ATunnelInTheRealListingIsWarnedAboutAsAVpn) {
    Ip({"tuntap", "add", "dev", "tun7", "mode", "tun"});
    Ip({"addr", "add", "10.8.0.6", "peer", "10.8.0.1", "dev", "tun7"});
    Ip({"link", "set", "tun7", "up"});
    const std::optional<std::string> temporary = TemporaryAddressOf("c0");
    ASSERT_TRUE(temporary.has_value());
    std::vector<LinkAddress> addresses;
    ASSERT_TRUE(ListLinkAddresses(addresses));
    struct Case {
        std::string local;
        const char* interfaceName;
        InterfaceKind kind;
        bool vpnWarning;
    };
    const Case cases[] = {
        {"10.8.0.6", "tun7", InterfaceKind::Tunnel, true},
        {kClientIpv4, "c0", InterfaceKind::Ordinary, false},
        {kClientStable, "c0", InterfaceKind::Ordinary, false},
        {*temporary, "c0", InterfaceKind::Ordinary, false},
        {"127.0.0.1", "lo", InterfaceKind::Ordinary, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        RouteReport route;
        route.serverAddress = "203.0.113.10";
        route.localAddress = c.local;
        DescribeLocalEnd(c.local, addresses, route);
        EXPECT_EQ(route.interfaceName, c.interfaceName);
        EXPECT_EQ(route.interfaceKind, c.kind);
        const auto temporaryFlag =
            std::find_if(route.machineAddresses.begin(), route.machineAddresses.end(),
                         [&](const MachineAddress& own) { return own.address == c.local; });
        ASSERT_NE(temporaryFlag, route.machineAddresses.end());
        EXPECT_EQ(temporaryFlag->temporary, c.local == *temporary);
        const std::vector<std::string> warnings = RegisteredAddressWarnings("203.0.113.9", route);
        EXPECT_EQ(warnings.size(), c.vpnWarning ? 1U : 0U);
        if (c.vpnWarning) {
            EXPECT_EQ(warnings[0],
                      "Warning: 203.0.113.9 was registered, but the update went through tun7, "
                      "probably a VPN.");
        }
    }
}

// Makes the client's namespaces (as root: unshare -n -m, the loopback link up, sysfs mounted
// afresh) and runs the tests above in them; each makes the server's namespace inside.
TEST(DnsdRouteAndSource, TheUpdateLeavesByTheChosenFamilyAndSource) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "network namespaces of its own need root";
    }
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string script =
        "ip link set lo up && mount -t sysfs sysfs /sys && exec \"$0\" \"$@\"";
    const ProgramRun run = RunProgramToEnd(
        "/usr/bin/unshare",
        {"-n", "-m", "--", "/bin/sh", "-c", script, self, "--gtest_filter=RouteAndSource.*"},
        {std::string(kInNamespaces) + "=1"}, "", 8 * kProcessTimeoutMs);
    if (run.exitCode != 0 && run.err.find("unshare failed") != std::string::npos) {
        GTEST_SKIP() << "no network namespace can be made here: " << run.err;
    }
    std::cout << run.out;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 3 tests"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace lumafort::test
