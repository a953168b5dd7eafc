// What the service manager receives on a real datagram socket, named by NOTIFY_SOCKET as a path
// or as an abstract name ('@'): readiness, stopping, and the status as UTF-8, one assignment, with
// no control byte that a terminal showing `systemctl status` would obey.
#include "platform/linux/daemon/systemd_notifier.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>

namespace lumafort {
namespace {

constexpr int kReceiveTimeoutMs = 5'000;

enum class SocketName { Path, Abstract };

// A datagram socket standing in for the service manager, named by NOTIFY_SOCKET while it lives.
class ManagerSocket {
  public:
    explicit ManagerSocket(SocketName kind = SocketName::Path) {
        const std::string name = "lumafort-notify-" + std::to_string(::getpid());
        socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socklen_t length = sizeof address;
        if (kind == SocketName::Abstract) {
            // The name's bytes after a zero byte, and nothing more: the length says where it ends.
            name.copy(address.sun_path + 1, sizeof address.sun_path - 2);
            length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            ::setenv("NOTIFY_SOCKET", ("@" + name).c_str(), 1);
        } else {
            path_ = std::filesystem::temp_directory_path() / name;
            std::filesystem::remove(path_);
            path_.string().copy(address.sun_path, sizeof address.sun_path - 1);
            ::setenv("NOTIFY_SOCKET", path_.c_str(), 1);
        }
        EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), length), 0);
    }
    ~ManagerSocket() {
        ::unsetenv("NOTIFY_SOCKET");
        ::close(socket_);
        if (!path_.empty()) {
            std::filesystem::remove(path_);
        }
    }
    ManagerSocket(const ManagerSocket&) = delete;
    ManagerSocket& operator=(const ManagerSocket&) = delete;

    // The next datagram, or empty when none comes in time.
    std::string Receive() {
        pollfd ready{socket_, POLLIN, 0};
        if (::poll(&ready, 1, kReceiveTimeoutMs) <= 0) {
            return {};
        }
        char buffer[4096];
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }

  private:
    std::filesystem::path path_;
    int socket_ = -1;
};

TEST(SystemdNotifier, TheStatusIsOneAssignmentWithoutControlBytes) {
    struct Case {
        const char* line;
        const char* received;
    };
    const Case cases[] = {
        {"Registered 192.0.2.7 at 10:01 am", "STATUS=Registered 192.0.2.7 at 10:01 am"},
        {"Updating\x85", "STATUS=Updating\xE2\x80\xA6"},
        {"failed: \x1b[31mred\x1b[0m\nREADY=1\r\x9b"
         "2J",
         "STATUS=failed: [31mred[0mREADY=12J"},
        {"<b>100%</b> caf\xe9", "STATUS=<b>100%</b> caf\xC3\xA9"},
    };
    ManagerSocket manager;
    SystemdNotifier notifier;
    for (const Case& c : cases) {
        StatusDisplay display;
        display.line = c.line;
        notifier.ShowStatus(display);
        EXPECT_EQ(manager.Receive(), c.received) << c.line;
    }
}

void PrintTo(SocketName kind, std::ostream* out) {
    *out << (kind == SocketName::Abstract ? "abstract name" : "path");
}

class SystemdNotifierSocket : public testing::TestWithParam<SocketName> {};

TEST_P(SystemdNotifierSocket, ReadyStatusAndStoppingArriveAsOneDatagramEach) {
    ManagerSocket manager(GetParam());
    SystemdNotifier notifier;
    notifier.Ready();
    EXPECT_EQ(manager.Receive(), "READY=1");
    StatusDisplay display;
    display.line = "Registered";
    notifier.ShowStatus(display);
    EXPECT_EQ(manager.Receive(), "STATUS=Registered");
    notifier.Stopping();
    EXPECT_EQ(manager.Receive(), "STOPPING=1");
}

INSTANTIATE_TEST_SUITE_P(Names, SystemdNotifierSocket,
                         testing::Values(SocketName::Path, SocketName::Abstract));

// A name that is neither a path nor an abstract name, or none at all, is no reason to fail: the
// notifier sends nothing and the service goes on.
TEST(SystemdNotifier, SendsNothingWithoutAUsableSocketName) {
    ManagerSocket manager;
    const std::string kept = ::getenv("NOTIFY_SOCKET");
    const char* const names[] = {"relative/notify", "@", "/", ""};
    SystemdNotifier notifier;
    for (const char* name : names) {
        ::setenv("NOTIFY_SOCKET", name, 1);
        notifier.Ready();
    }
    ::unsetenv("NOTIFY_SOCKET");
    notifier.Ready();
    ::setenv("NOTIFY_SOCKET", kept.c_str(), 1);
    notifier.Stopping();
    EXPECT_EQ(manager.Receive(), "STOPPING=1");
}

}  // namespace
}  // namespace lumafort
