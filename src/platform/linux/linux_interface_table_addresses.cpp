// The machine's IPv4 and IPv6 addresses with their flags, from an rtnetlink address dump:
// getifaddrs does not say which IPv6 addresses are temporary. Messages are copied out of the
// datagram field by field, so a datagram of any length or alignment is read safely.
#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/linux/linux_interface_table.h"

namespace lumafort {
namespace {

// Larger than any one datagram rtnetlink sends.
constexpr std::size_t kDatagramBytes = 32 * 1024;
// A dump is answered at once; a kernel that sends nothing for this long is not waited for.
constexpr long kDumpSilenceS = 1;
constexpr std::size_t kIpv4Bytes = 4;
constexpr std::size_t kIpv6Bytes = 16;

template <typename T>
bool CopyAt(const std::uint8_t* data, std::size_t size, std::size_t offset, T& out) {
    if (offset > size || size - offset < sizeof(T)) {
        return false;
    }
    std::memcpy(&out, data + offset, sizeof(T));
    return true;
}

class Socket {
  public:
    Socket() : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return fd_; }

  private:
    int fd_;
};

// The address and flags of one RTM_NEWADDR message; false when it holds no IP address.
bool ReadAddress(const std::uint8_t* message, std::size_t size, LinkAddress& out) {
    ifaddrmsg header{};
    if (!CopyAt(message, size, NLMSG_HDRLEN, header) ||
        (header.ifa_family != AF_INET && header.ifa_family != AF_INET6)) {
        return false;
    }
    const std::size_t wanted = header.ifa_family == AF_INET ? kIpv4Bytes : kIpv6Bytes;
    std::uint32_t flags = header.ifa_flags;
    const std::uint8_t* address = nullptr;
    bool local = false;
    std::size_t offset = NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifaddrmsg));
    rtattr attribute{};
    while (CopyAt(message, size, offset, attribute) && attribute.rta_len >= sizeof(rtattr) &&
           attribute.rta_len <= size - offset) {
        const std::uint8_t* data = message + offset + RTA_LENGTH(0);
        const std::size_t length = attribute.rta_len - RTA_LENGTH(0);
        const unsigned short type = attribute.rta_type & NLA_TYPE_MASK;
        // A point-to-point link's own end is IFA_LOCAL; IFA_ADDRESS is then the peer.
        if ((type == IFA_LOCAL || (type == IFA_ADDRESS && !local)) && length == wanted) {
            address = data;
            local = local || type == IFA_LOCAL;
        } else if (type == IFA_FLAGS && length == sizeof flags) {
            std::memcpy(&flags, data, sizeof flags);
        }
        offset += RTA_ALIGN(attribute.rta_len);
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (address == nullptr ||
        ::inet_ntop(header.ifa_family, address, text, sizeof text) == nullptr) {
        return false;
    }
    out = LinkAddress{static_cast<int>(header.ifa_index), text, (flags & IFA_F_TEMPORARY) != 0,
                      (flags & IFA_F_TENTATIVE) != 0};
    return true;
}

bool RequestDump(int fd) {
    struct {
        nlmsghdr header;
        ifaddrmsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    request.header.nlmsg_type = RTM_GETADDR;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ifa_family = AF_UNSPEC;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    return ::sendto(fd, &request, request.header.nlmsg_len, 0,
                    reinterpret_cast<const sockaddr*>(&kernel),
                    sizeof kernel) == static_cast<ssize_t>(request.header.nlmsg_len);
}

}  // namespace

bool TakeAddressDump(const std::uint8_t* data, std::size_t size,
                     std::vector<LinkAddress>& addresses) {
    std::size_t offset = 0;
    nlmsghdr header{};
    while (CopyAt(data, size, offset, header) && header.nlmsg_len >= NLMSG_HDRLEN &&
           header.nlmsg_len <= size - offset) {
        if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) {
            return true;
        }
        LinkAddress address;
        if (header.nlmsg_type == RTM_NEWADDR &&
            ReadAddress(data + offset, header.nlmsg_len, address)) {
            addresses.push_back(std::move(address));
        }
        offset += NLMSG_ALIGN(header.nlmsg_len);
    }
    return false;
}

bool ListLinkAddresses(std::vector<LinkAddress>& addresses) {
    addresses.clear();
    const Socket socket;
    const timeval silence{kDumpSilenceS, 0};
    if (socket.Fd() < 0 ||
        ::setsockopt(socket.Fd(), SOL_SOCKET, SO_RCVTIMEO, &silence, sizeof silence) != 0 ||
        !RequestDump(socket.Fd())) {
        return false;
    }
    std::vector<std::uint8_t> datagram(kDatagramBytes);
    for (;;) {
        sockaddr_nl source{};
        socklen_t sourceSize = sizeof source;
        const ssize_t got = ::recvfrom(socket.Fd(), datagram.data(), datagram.size(), 0,
                                       reinterpret_cast<sockaddr*>(&source), &sourceSize);
        if (got < 0) {
            addresses.clear();
            return false;
        }
        // Only the kernel (port 0) answers a dump.
        if (source.nl_pid == 0 &&
            TakeAddressDump(datagram.data(), static_cast<std::size_t>(got), addresses)) {
            return true;
        }
    }
}

}  // namespace lumafort
