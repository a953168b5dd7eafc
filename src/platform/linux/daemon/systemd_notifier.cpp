// The service manager's notification protocol, which systemd documents as stable for programs to
// speak themselves (sd_notify(3), "Notes"): one datagram of newline-separated assignments to the
// AF_UNIX socket named by NOTIFY_SOCKET, a path, or with a leading '@' an abstract name. Nothing
// is sent when the variable is unset or names no such socket, and a failed send is ignored: a
// service manager that does not listen is no reason to stop updating.
#include "platform/linux/daemon/systemd_notifier.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/core_text.h"
#include "ui/plain_status_text.h"

namespace lumafort {

namespace {

struct SocketAddress {
    sockaddr_un address{};
    socklen_t length = 0;
};

// The address that NOTIFY_SOCKET names, or none for a name that is empty, too long, or neither
// an absolute path nor an abstract name.
std::optional<SocketAddress> NotifyAddress(std::string_view name) {
    SocketAddress result;
    result.address.sun_family = AF_UNIX;
    if (name.size() < 2 || name.size() > sizeof result.address.sun_path ||
        (name.front() != '/' && name.front() != '@')) {
        return std::nullopt;
    }
    // A path ends with its zero byte; an abstract name is its bytes after a leading zero byte.
    const bool abstract = name.front() == '@';
    if (!abstract && name.size() == sizeof result.address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(result.address.sun_path, name.data(), name.size());
    if (abstract) {
        result.address.sun_path[0] = '\0';
    }
    result.length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (abstract ? 0 : 1));
    return result;
}

void Notify(const std::string& state) {
    const char* name = std::getenv("NOTIFY_SOCKET");
    if (name == nullptr) {
        return;
    }
    const std::optional<SocketAddress> target = NotifyAddress(name);
    if (!target) {
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    (void)::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&target->address), target->length);
    ::close(fd);
}

}  // namespace

void SystemdNotifier::Ready() {
    Notify("READY=1");
}

void SystemdNotifier::Stopping() {
    Notify("STOPPING=1");
}

void SystemdNotifier::ShowStatus(const StatusDisplay& display) {
    // A line feed would start another assignment, and the status is shown on terminals.
    Notify("STATUS=" + CoreTextToUtf8(PlainStatusText(display.line, InsertSequences::Keep)));
}

}  // namespace lumafort
