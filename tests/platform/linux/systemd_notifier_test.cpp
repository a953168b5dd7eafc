// What the service manager receives as the status: the state line as UTF-8, one assignment, with
// no control byte that a terminal showing `systemctl status` would obey.
#include "platform/linux/daemon/systemd_notifier.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace lumafort {
namespace {

constexpr int kReceiveTimeoutMs = 5'000;

// A datagram socket standing in for the service manager, named by NOTIFY_SOCKET while it lives.
class ManagerSocket {
  public:
    ManagerSocket()
        : path_(std::filesystem::temp_directory_path() /
                ("lumafort-notify-" + std::to_string(::getpid()))) {
        std::filesystem::remove(path_);
        socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.string().copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::setenv("NOTIFY_SOCKET", path_.c_str(), 1);
    }
    ~ManagerSocket() {
        ::unsetenv("NOTIFY_SOCKET");
        ::close(socket_);
        std::filesystem::remove(path_);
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

}  // namespace
}  // namespace lumafort
