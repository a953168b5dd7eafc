// Winsock for the loopback test servers under wine.
#include "support/test_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace lumafort::test {
namespace {

// Converts the header's handle to Winsock's SOCKET; every function below reaches Winsock through
// it.
SOCKET AsSocket(SocketHandle socket) {
    return static_cast<SOCKET>(socket);
}

// Polls the one socket for normal data. A listening socket also reads as ready when a connection
// is waiting, which is why AcceptWithin uses this too. A timeout or a poll error both give false.
bool WaitReadable(SocketHandle socket, int timeoutMs) {
    WSAPOLLFD entry{AsSocket(socket), POLLRDNORM, 0};
    return WSAPoll(&entry, 1, timeoutMs) > 0;
}

SocketHandle BindLoopback(unsigned& port) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        return kNoSocket;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(s);
        return kNoSocket;
    }
    port = ntohs(address.sin_port);
    return static_cast<SocketHandle>(s);
}

}  // namespace

// Winsock 2.2 is started for the object's lifetime, and the destructor's WSACleanup balances it.
SocketLibrary::SocketLibrary() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}

SocketLibrary::~SocketLibrary() {
    WSACleanup();
}

SocketHandle ListenOnLoopback(unsigned& port) {
    const SocketHandle s = BindLoopback(port);
    // Only a socket that bound is put to listening; if listen fails, it is closed here so no
    // handle leaks.
    if (s != kNoSocket && listen(AsSocket(s), SOMAXCONN) != 0) {
        closesocket(AsSocket(s));
        return kNoSocket;
    }
    return s;
}

SocketHandle AcceptWithin(SocketHandle listener, int timeoutMs) {
    if (!WaitReadable(listener, timeoutMs)) {
        return kNoSocket;
    }
    const SOCKET s = accept(AsSocket(listener), nullptr, nullptr);
    return s == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(s);
}

// Returns -1 on timeout, -2 when recv fails, and otherwise the byte count, where 0 means the peer
// closed.
int ReceiveWithin(SocketHandle socket, char* buffer, int size, int timeoutMs) {
    if (!WaitReadable(socket, timeoutMs)) {
        return -1;
    }
    const int received = recv(AsSocket(socket), buffer, size, 0);
    return received < 0 ? -2 : received;
}

// Loops because send may take only part of the buffer. A zero or negative return ends with false,
// possibly after some bytes already went out.
bool SendAll(SocketHandle socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const int n =
            send(AsSocket(socket), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

void CloseSocket(SocketHandle socket) {
    closesocket(AsSocket(socket));
}

// Binds but never listens, so the port stays taken while a connect to it is refused.
RefusingLoopbackPort::RefusingLoopbackPort() : socket_(BindLoopback(port_)) {}

// Closes only a socket that bound, since a failed bind holds none.
RefusingLoopbackPort::~RefusingLoopbackPort() {
    if (socket_ != kNoSocket) {
        closesocket(AsSocket(socket_));
    }
}

}  // namespace lumafort::test
