// One thread, one poll: accept connections, read request heads, answer them (with the faults
// of the command line), stop cleanly on a signal.
#include "server_loop.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <list>
#include <vector>

#include "http_messages.h"

namespace lumafort::server {
namespace {

using Clock = std::chrono::steady_clock;
// Serves on a single thread with one poll call per turn. The first poll entry is a self-pipe
// written by the SIGTERM/SIGINT handler, then one entry per listener, then one per connection in
// list order. A connection moves from Reading, through an optional Waiting delay, to Writing, or
// to Silent under --never-answer. It is closed once its reply is fully sent, the peer closes, or
// an error is reported. Each connection's due time feeds the poll timeout, so no separate timers
// exist. RunServer installs the signals before listening and then loops until a signal arrives or
// the lifetime ends.
constexpr size_t kReceiveChunkBytes = 4096;
constexpr int kListenBacklog = 64;

// The handler writes to index 1 and the loop polls index 0, so a signal wakes poll without the
// handler touching any other state.
int g_wakePipe[2] = {-1, -1};

// Only write is called here. The byte is never read, so the read end stays readable. If the
// non-blocking pipe is full, the write fails instead of blocking the handler.
void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_wakePipe[1], &byte, 1);
}

bool InstallStopSignals() {
    if (pipe2(g_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    // sa_flags stays zero, so with no SA_RESTART a signal interrupts poll with EINTR, and the pipe
    // then wakes the next poll at once.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Ignoring SIGPIPE keeps a write to a vanished peer from ending the process; Send also passes
    // MSG_NOSIGNAL.
    signal(SIGPIPE, SIG_IGN);
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

// The socket address of `address` (IPv4 or IPv6) and `port`; false when it is neither.
bool SocketAddressOf(const std::string& address, int port, sockaddr_storage& socketAddress,
                     socklen_t& length) {
    socketAddress = {};
    auto* ipv4 = reinterpret_cast<sockaddr_in*>(&socketAddress);
    auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&socketAddress);
    if (inet_pton(AF_INET, address.c_str(), &ipv4->sin_addr) == 1) {
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof(sockaddr_in);
        return true;
    }
    if (inet_pton(AF_INET6, address.c_str(), &ipv6->sin6_addr) == 1) {
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// Used on the getsockname result, so a requested port 0 yields the port the system chose, in host
// byte order.
int PortOf(const sockaddr_storage& socketAddress) {
    return ntohs(socketAddress.ss_family == AF_INET6
                     ? reinterpret_cast<const sockaddr_in6&>(socketAddress).sin6_port
                     : reinterpret_cast<const sockaddr_in&>(socketAddress).sin_port);
}

// The text of a peer's address.
std::string AddressText(const sockaddr_storage& socketAddress) {
    char text[INET6_ADDRSTRLEN] = "";
    if (socketAddress.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(socketAddress).sin6_addr, text,
                  sizeof text);
    } else {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(socketAddress).sin_addr, text,
                  sizeof text);
    }
    return text;
}

// A listening socket on address:port, or -1 with a message. `boundPort` receives the port. An
// IPv6 socket takes IPv6 only, so that an IPv4 peer is seen as the IPv4 address it is.
int OpenListener(const std::string& address, int port, int& boundPort) {
    sockaddr_storage socketAddress{};
    socklen_t length = 0;
    if (!SocketAddressOf(address, port, socketAddress, length)) {
        std::fprintf(stderr, "not an IP address: %s\n", address.c_str());
        return -1;
    }
    const int family = socketAddress.ss_family;
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    // Each call must succeed in turn. perror reports the failing call's errno, and any socket that
    // was made is closed before returning.
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        (family == AF_INET6 && setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) ||
        bind(fd, reinterpret_cast<sockaddr*>(&socketAddress), length) != 0 ||
        listen(fd, kListenBacklog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&socketAddress), &length) != 0) {
        std::perror(("cannot listen on " + address + " port " + std::to_string(port)).c_str());
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    boundPort = PortOf(socketAddress);
    return fd;
}

// Waiting holds a built reply until due for --delay-ms; Writing sends it, paced by due under
// --drip-ms; Silent discards input until the peer closes.
enum class Phase { Reading, Waiting, Writing, Silent };

struct Connection {
    int fd = -1;
    std::string peer;
    std::string input;
    std::string output;
    // Bytes of output already sent; the connection is finished when this reaches output.size().
    size_t sent = 0;
    Phase phase = Phase::Reading;
    // The end of the delay while Waiting, or the next drip tick while Writing; unused while
    // Reading or Silent.
    Clock::time_point due;
};

// Owns and closes every listener and connection descriptor; options_ and service_ are references,
// so both must outlive the Server.
class Server {
  public:
    Server(const ServerOptions& options, UpdateService& service)
        : options_(options), service_(service) {}

    ~Server() {
        for (const int fd : listeners_) {
            close(fd);
        }
        for (const Connection& connection : connections_) {
            close(connection.fd);
        }
    }

    // Listens on every address at `port`; a free port (0) is the one the first address got.
    bool Listen(int port) {
        for (const std::string& address : options_.addresses) {
            int boundPort = 0;
            const int fd = OpenListener(address, port, boundPort);
            if (fd < 0) {
                return false;
            }
            listeners_.push_back(fd);
            // With port 0, the first address gets a free port and every later address reuses it,
            // so all addresses share one port.
            port = boundPort;
        }
        // Printed once per Listen call, so --alt-port adds a second line.
        std::printf("listening on %d\n", port);
        std::fflush(stdout);
        return true;
    }

    void Run() {
        // With no --lifetime-s, the end is time_point::max(), so only a signal or a poll failure
        // stops the loop.
        const Clock::time_point end = options_.lifetimeS > 0
                                          ? Clock::now() + std::chrono::seconds(options_.lifetimeS)
                                          : Clock::time_point::max();
        while (Clock::now() < end) {
            std::vector<pollfd> entries = PollEntries();
            if (poll(entries.data(), entries.size(), TimeoutMs(end)) < 0 && errno != EINTR) {
                std::perror("poll");
                return;
            }
            // Any event on the wake pipe ends the loop; the destructor then closes every socket,
            // including connections mid-reply.
            if (entries[0].revents != 0) {
                std::fprintf(stderr, "stopping\n");
                return;
            }
            for (size_t i = 0; i < listeners_.size(); ++i) {
                if (entries[1 + i].revents & POLLIN) {
                    Accept(listeners_[i]);
                }
            }
            // Connections accepted just above have no entry yet; ServeConnections gives them zero
            // revents.
            ServeConnections(entries);
        }
    }

  private:
    std::vector<pollfd> PollEntries() const {
        std::vector<pollfd> entries{{g_wakePipe[0], POLLIN, 0}};
        for (const int fd : listeners_) {
            entries.push_back({fd, POLLIN, 0});
        }
        const Clock::time_point now = Clock::now();
        for (const Connection& c : connections_) {
            short events = 0;
            // Waiting asks for no events. Writing asks for POLLOUT only once due has passed, so a
            // drip does not wake poll early. An entry with no events still reports POLLERR,
            // POLLHUP and POLLNVAL.
            if (c.phase == Phase::Reading || c.phase == Phase::Silent) {
                events = POLLIN;
            } else if (c.phase == Phase::Writing && c.due <= now) {
                events = POLLOUT;
            }
            entries.push_back({c.fd, events, 0});
        }
        return entries;
    }

    // Returns the milliseconds until the earliest of the lifetime end and each pending due time,
    // or -1 (block) when there is none.
    int TimeoutMs(Clock::time_point end) const {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = end;
        for (const Connection& c : connections_) {
            // A writer past its due time waits for POLLOUT, not for the clock.
            if (c.phase == Phase::Waiting || (c.phase == Phase::Writing && c.due > now)) {
                next = std::min(next, c.due);
            }
        }
        if (next == Clock::time_point::max()) {
            return -1;
        }
        // Rounded up so poll does not wake just before a due time and spin; for example, 2.3 ms
        // left waits 3 ms, and a past due time gives 0.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
        return static_cast<int>(std::max<long long>(0, wait.count()));
    }

    void Accept(int listener) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &length,
                               SOCK_CLOEXEC | SOCK_NONBLOCK);
        // A failed accept4 is ignored; the next readable event tries again.
        if (fd < 0) {
            return;
        }
        Connection connection;
        connection.fd = fd;
        connection.peer = AddressText(peer);
        connections_.push_back(std::move(connection));
    }

    // Connection k matches entry 1 + listeners_.size() + k, because entries was built from the
    // same list order and every pass advances index and iterator together.
    void ServeConnections(const std::vector<pollfd>& entries) {
        size_t index = 1 + listeners_.size();
        const Clock::time_point now = Clock::now();
        for (auto c = connections_.begin(); c != connections_.end(); ++index) {
            const short revents = index < entries.size() ? entries[index].revents : 0;
            if (Step(*c, revents, now)) {
                ++c;
            } else {
                close(c->fd);
                // std::list erase leaves the other iterators valid, which this loop relies on.
                c = connections_.erase(c);
            }
        }
    }

    // Moves one connection on; false when it is finished and is to be closed.
    bool Step(Connection& c, short revents, Clock::time_point now) {
        // A delayed reply becomes sendable here, but POLLOUT was not requested this turn, so its
        // first byte goes out after the next poll.
        if (c.phase == Phase::Waiting && c.due <= now) {
            c.phase = Phase::Writing;
        }
        if (revents & (POLLERR | POLLNVAL)) {
            return false;
        }
        if (c.phase == Phase::Reading || c.phase == Phase::Silent) {
            // POLLHUP counts as readable, so recv sees the end of the stream and the connection is
            // closed.
            return (revents & (POLLIN | POLLHUP)) == 0 || Receive(c);
        }
        if (c.phase == Phase::Writing && (revents & POLLOUT)) {
            return Send(c, now);
        }
        return true;
    }

    bool Receive(Connection& c) {
        char buffer[kReceiveChunkBytes];
        const ssize_t received = recv(c.fd, buffer, sizeof buffer, 0);
        // A return of 0 means the peer closed, and other errors end the connection; only EAGAIN
        // keeps it open.
        if (received <= 0) {
            return received < 0 && errno == EAGAIN;
        }
        // Under --never-answer the data is read and dropped until the peer closes.
        if (c.phase == Phase::Silent) {
            return true;
        }
        c.input.append(buffer, static_cast<size_t>(received));
        const size_t headEnd = c.input.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            // Answer receives the head through the last header's CRLF. Bytes after the blank line
            // are ignored, since the new phase stops further reads.
            Answer(c, c.input.substr(0, headEnd + 2));
        } else if (c.input.size() > kMaxRequestHeadBytes) {
            Reply(c, 431, "request head too large\n");
        }
        return true;
    }

    void Answer(Connection& c, const std::string& head) {
        const std::optional<RequestLine> line = ParseRequestLine(head);
        std::fprintf(stderr, "%s \"%s\"\n", c.peer.c_str(),
                     line ? line->text.c_str() : "(malformed request)");
        // The request line is logged before this check, so a never-answered request still appears
        // in the log.
        if (options_.faults.neverAnswer) {
            c.phase = Phase::Silent;
        } else if (!line) {
            Reply(c, 400, "bad request\n");
        } else if (line->method != "GET") {
            Reply(c, 405, "only GET\n");
        } else {
            const ServiceReply reply = service_.Handle(
                line->target, options_.registerAs.empty() ? c.peer : options_.registerAs);
            Reply(c, reply.status, reply.body);
        }
    }

    void Reply(Connection& c, int status, const std::string& body) {
        c.output = ReplyBytes(status, body, options_.faults);
        // With no delay, the phase is Writing and due is now, so the next poll asks for POLLOUT at
        // once.
        c.phase = options_.faults.delayMs > 0 ? Phase::Waiting : Phase::Writing;
        c.due = Clock::now() + std::chrono::milliseconds(options_.faults.delayMs);
    }

    // Sends what is left (one byte a tick when dripping); false once all is sent or on failure.
    bool Send(Connection& c, Clock::time_point now) {
        const size_t left = c.output.size() - c.sent;
        // Dripping sends at most one byte per call; otherwise whatever send accepts goes now, and
        // the rest goes on later POLLOUT events.
        const size_t count = options_.faults.dripMs > 0 ? std::min<size_t>(1, left) : left;
        const ssize_t sent = send(c.fd, c.output.data() + c.sent, count, MSG_NOSIGNAL);
        if (sent < 0) {
            return errno == EAGAIN;
        }
        c.sent += static_cast<size_t>(sent);
        c.due = now + std::chrono::milliseconds(options_.faults.dripMs);
        // Returning false closes the connection right after the last byte, so under --truncate the
        // announced Content-Length is never met.
        return c.sent < c.output.size();
    }

    const ServerOptions& options_;
    UpdateService& service_;
    std::vector<int> listeners_;
    std::list<Connection> connections_;
};

}  // namespace

int RunServer(const ServerOptions& options, UpdateService& service) {
    if (!InstallStopSignals()) {
        std::perror("signals");
        return 1;
    }
    Server server(options, service);
    // A failed Listen returns 1, and the Server destructor closes any listener already open.
    if (!server.Listen(options.port) ||
        (options.alternativePort && !server.Listen(*options.alternativePort))) {
        return 1;
    }
    server.Run();
    return 0;
}

}  // namespace lumafort::server
