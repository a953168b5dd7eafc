// Watches the machine's addresses and routes through rtnetlink and tells whether a change came
// that could move the address the update server sees. Shared by the service and the desktop
// program, which each put the socket into their own event loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace lumafort {

// Sorts rtnetlink messages into changes that matter and noise: loopback and link-local addresses
// and routes, an address announced again with nothing but its lifetimes changed (IPv6 refreshes
// them on every router advertisement), cloned or cached routes, routes of tables other than the
// main one, and anything but unicast routes.
class NetworkChangeFilter {
  public:
    // One datagram read from the socket. Replies to this socket's own address dump (port
    // `ownPort`, sequence `dumpSequence`) only teach the addresses already there. True when the
    // datagram carries a change that matters.
    bool TakeDatagram(const std::uint8_t* data, std::size_t size, std::uint32_t ownPort,
                      std::uint32_t dumpSequence);
    std::size_t KnownAddressCount() const { return known_.size(); }

  private:
    // True when the address message is a change that matters.
    bool TakeAddress(const std::uint8_t* message, std::size_t size, bool fromDump);

    // Each known address: family, interface, prefix, the flags that matter, the address bytes.
    std::set<std::string> known_;
};

class NetworkWatch {
  public:
    // Opens the socket, non-blocking and closed on exec, and asks for the addresses there now.
    // When that fails the watch is closed (Fd() is -1) and Problem() says why; the program goes
    // on without it.
    NetworkWatch();
    ~NetworkWatch();
    NetworkWatch(const NetworkWatch&) = delete;
    NetworkWatch& operator=(const NetworkWatch&) = delete;

    int Fd() const { return fd_; }
    const std::string& Problem() const { return problem_; }

    // Reads what has come, at most a bounded number of datagrams (the rest wakes the loop
    // again). True when a change that matters came, or when the kernel dropped messages because
    // the socket overran: something may have changed unseen. Datagrams that do not come from
    // the kernel are dropped unread.
    bool ReadChanges();

  private:
    int fd_ = -1;
    std::uint32_t port_ = 0;
    std::uint32_t dumpSequence_ = 0;
    std::string problem_;
    NetworkChangeFilter filter_;
};

}  // namespace lumafort
