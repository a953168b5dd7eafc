// POSIX sockets for the loopback test servers.
#include "support/test_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lumafort::test {
namespace {

// Returns true only when poll reports the socket readable within timeoutMs; a timeout (poll gives
// 0) and a poll error (-1) both give false, so callers cannot tell them apart.
bool WaitReadable(SocketHandle socket, int timeoutMs) {
    pollfd entry{static_cast<int>(socket), POLLIN, 0};
    return poll(&entry, 1, timeoutMs) > 0;
}

// The port is cast to uint16_t before htons, so a value above 65535 wraps; 0 lets the kernel
// choose a free port at bind.
sockaddr_in LoopbackAddress(unsigned port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// Binds without listening, then getsockname reads back the port the kernel chose; port is written
// only when both calls succeed, and on either failure the descriptor is closed and port is left as
// it was.
SocketHandle BindLoopback(unsigned& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return kNoSocket;
    }
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return kNoSocket;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

SocketLibrary::SocketLibrary() = default;

SocketLibrary::~SocketLibrary() = default;

SocketHandle ListenOnLoopback(unsigned& port) {
    const SocketHandle fd = BindLoopback(port);
    // listen is attempted only on a bound socket, and a failure closes it so the caller gets
    // kNoSocket rather than a bound but not listening descriptor.
    if (fd != kNoSocket && listen(static_cast<int>(fd), SOMAXCONN) != 0) {
        close(static_cast<int>(fd));
        return kNoSocket;
    }
    return fd;
}

SocketHandle AcceptWithin(SocketHandle listener, int timeoutMs) {
    if (!WaitReadable(listener, timeoutMs)) {
        return kNoSocket;
    }
    // Waiting first keeps accept4 from blocking past the timeout; SOCK_CLOEXEC keeps the accepted
    // descriptor out of programs started by exec.
    const int fd = accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? kNoSocket : fd;
}

// Returns -1 when nothing arrived in time, -2 when recv fails, otherwise the byte count, where 0
// means the peer closed the connection.
int ReceiveWithin(SocketHandle socket, char* buffer, int size, int timeoutMs) {
    if (!WaitReadable(socket, timeoutMs)) {
        return -1;
    }
    const ssize_t received = recv(static_cast<int>(socket), buffer, static_cast<size_t>(size), 0);
    return received < 0 ? -2 : static_cast<int>(received);
}

// Loops because send may take fewer bytes than asked; MSG_NOSIGNAL turns a send to a closed peer
// into a failed call instead of SIGPIPE. An empty string returns true without any send.
bool SendAll(SocketHandle socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            send(static_cast<int>(socket), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

void CloseSocket(SocketHandle socket) {
    close(static_cast<int>(socket));
}

// The socket is bound but never listens, so while this object lives port_ stays taken and
// connections to it are refused.
RefusingLoopbackPort::RefusingLoopbackPort() : socket_(BindLoopback(port_)) {}

RefusingLoopbackPort::~RefusingLoopbackPort() {
    if (socket_ != kNoSocket) {
        close(static_cast<int>(socket_));
    }
}

}  // namespace lumafort::test
