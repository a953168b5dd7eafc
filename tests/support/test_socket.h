// The few socket calls the loopback test servers need, implemented once per platform (POSIX
// sockets natively, Winsock under wine) so that the servers themselves are shared.
#pragma once

#include <cstdint>
#include <string>

namespace lumafort::test {

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// Keeps the platform's socket library started while it lives. Winsock counts its users, so
// every start is balanced and a test program leaves Winsock as it found it.
class SocketLibrary {
  public:
    SocketLibrary();
    ~SocketLibrary();
    SocketLibrary(const SocketLibrary&) = delete;
    SocketLibrary& operator=(const SocketLibrary&) = delete;
};

// The calls below need a SocketLibrary alive.

// A socket listening on 127.0.0.1 at a port the system picks; `port` receives it.
SocketHandle ListenOnLoopback(unsigned& port);

// The next connection, or kNoSocket when none arrives within `timeoutMs`.
SocketHandle AcceptWithin(SocketHandle listener, int timeoutMs);

// Received bytes: their count, 0 when the peer closed, -1 when nothing came within `timeoutMs`,
// -2 on a failure.
int ReceiveWithin(SocketHandle socket, char* buffer, int size, int timeoutMs);

bool SendAll(SocketHandle socket, const std::string& bytes);

void CloseSocket(SocketHandle socket);

// A port on 127.0.0.1 that refuses connections while this lives: bound and never listening, so
// nothing else can take the port and start answering in the meantime.
class RefusingLoopbackPort {
  public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

    unsigned port() const { return port_; }

  private:
    SocketLibrary library_;
    SocketHandle socket_ = kNoSocket;
    unsigned port_ = 0;
};

}  // namespace lumafort::test
