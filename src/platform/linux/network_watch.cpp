// The rtnetlink watch: one socket on the address and route groups of IPv4 and IPv6, and a filter
// that keeps only what could change the address seen from outside. Messages are copied out of
// the datagram field by field, so a datagram of any length or alignment is read safely.
#include "platform/linux/network_watch.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

namespace lumafort {

namespace {

// Reads per call: a burst longer than this is read at the next turn of the loop.
constexpr int kMaxDatagramsPerRead = 32;
// Larger than any one datagram rtnetlink sends.
constexpr std::size_t kDatagramBytes = 32 * 1024;
// The kernel's buffer for the socket: room for the burst of a reconnect.
constexpr int kReceiveBufferBytes = 256 * 1024;

// The address flags whose change makes an address usable or not; lifetimes are left out.
constexpr std::uint32_t kAddressStateFlags = IFA_F_TENTATIVE | IFA_F_DADFAILED | IFA_F_DEPRECATED;

constexpr std::uint8_t kIpv4LinkLocalFirst = 169;
constexpr std::uint8_t kIpv4LinkLocalSecond = 254;
constexpr std::uint8_t kIpv4LoopbackFirst = 127;
constexpr std::uint8_t kIpv6LinkLocalFirst = 0xfe;
constexpr std::uint8_t kIpv6LinkLocalSecondMask = 0xc0;
constexpr std::uint8_t kIpv6LinkLocalSecond = 0x80;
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

// The attributes that follow a message's fixed part.
struct Attribute {
    unsigned short type = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

std::vector<Attribute> Attributes(const std::uint8_t* message, std::size_t size,
                                  std::size_t offset) {
    std::vector<Attribute> attributes;
    rtattr header{};
    while (CopyAt(message, size, offset, header) && header.rta_len >= sizeof(rtattr) &&
           header.rta_len <= size - offset) {
        attributes.push_back({static_cast<unsigned short>(header.rta_type & NLA_TYPE_MASK),
                              message + offset + RTA_LENGTH(0), header.rta_len - RTA_LENGTH(0)});
        offset += RTA_ALIGN(header.rta_len);
    }
    return attributes;
}

const Attribute* Find(const std::vector<Attribute>& attributes, unsigned short type) {
    for (const Attribute& attribute : attributes) {
        if (attribute.type == type) {
            return &attribute;
        }
    }
    return nullptr;
}

// Loopback or link-local: an address that never reaches the update server.
bool IsLocalOnly(unsigned char family, const Attribute& address) {
    const std::uint8_t* bytes = address.data;
    if (family == AF_INET && address.size == kIpv4Bytes) {
        return bytes[0] == kIpv4LoopbackFirst ||
               (bytes[0] == kIpv4LinkLocalFirst && bytes[1] == kIpv4LinkLocalSecond);
    }
    if (family == AF_INET6 && address.size == kIpv6Bytes) {
        static const std::uint8_t kLoopback[kIpv6Bytes] = {0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 0, 0, 0, 0, 0, 1};
        return std::memcmp(bytes, kLoopback, kIpv6Bytes) == 0 ||
               (bytes[0] == kIpv6LinkLocalFirst &&
                (bytes[1] & kIpv6LinkLocalSecondMask) == kIpv6LinkLocalSecond);
    }
    return false;
}

bool IsIpFamily(unsigned char family) {
    return family == AF_INET || family == AF_INET6;
}

bool RouteMatters(const std::uint8_t* message, std::size_t size) {
    rtmsg route{};
    if (!CopyAt(message, size, NLMSG_HDRLEN, route) || !IsIpFamily(route.rtm_family) ||
        (route.rtm_flags & RTM_F_CLONED) != 0 || route.rtm_type != RTN_UNICAST) {
        return false;
    }
    const std::vector<Attribute> attributes =
        Attributes(message, size, NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(rtmsg)));
    std::uint32_t table = route.rtm_table;
    if (const Attribute* tableAttribute = Find(attributes, RTA_TABLE);
        tableAttribute != nullptr && tableAttribute->size == sizeof table) {
        std::memcpy(&table, tableAttribute->data, sizeof table);
    }
    if (table != RT_TABLE_MAIN) {
        return false;
    }
    const Attribute* destination = Find(attributes, RTA_DST);
    return destination == nullptr || route.rtm_dst_len == 0 ||
           !IsLocalOnly(route.rtm_family, *destination);
}

// True for a datagram the kernel sent (netlink port 0). A process allowed to send to other
// netlink sockets could otherwise make the watch see changes that never happened.
bool IsFromKernel(const sockaddr_nl& source, socklen_t sourceSize) {
    return sourceSize >= sizeof source && source.nl_family == AF_NETLINK && source.nl_pid == 0;
}

}  // namespace

bool NetworkChangeFilter::TakeDatagram(const std::uint8_t* data, std::size_t size,
                                       std::uint32_t ownPort, std::uint32_t dumpSequence) {
    bool matters = false;
    std::size_t offset = 0;
    nlmsghdr header{};
    while (CopyAt(data, size, offset, header) && header.nlmsg_len >= NLMSG_HDRLEN &&
           header.nlmsg_len <= size - offset) {
        const bool fromDump = header.nlmsg_pid == ownPort && header.nlmsg_seq == dumpSequence &&
                              (header.nlmsg_flags & NLM_F_MULTI) != 0;
        if (header.nlmsg_type == NLMSG_OVERRUN) {
            matters = true;
        } else if (header.nlmsg_type == RTM_NEWADDR || header.nlmsg_type == RTM_DELADDR) {
            matters = TakeAddress(data + offset, header.nlmsg_len, fromDump) || matters;
        } else if (header.nlmsg_type == RTM_NEWROUTE || header.nlmsg_type == RTM_DELROUTE) {
            matters = (!fromDump && RouteMatters(data + offset, header.nlmsg_len)) || matters;
        }
        offset += NLMSG_ALIGN(header.nlmsg_len);
    }
    return matters;
}

bool NetworkChangeFilter::TakeAddress(const std::uint8_t* message, std::size_t size,
                                      bool fromDump) {
    nlmsghdr header{};
    ifaddrmsg address{};
    if (!CopyAt(message, size, 0, header) || !CopyAt(message, size, NLMSG_HDRLEN, address) ||
        !IsIpFamily(address.ifa_family)) {
        return false;
    }
    const std::vector<Attribute> attributes =
        Attributes(message, size, NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifaddrmsg)));
    // A point-to-point link's own end is IFA_LOCAL; IFA_ADDRESS is then the peer.
    const Attribute* local = Find(attributes, IFA_LOCAL);
    const Attribute* value = local != nullptr ? local : Find(attributes, IFA_ADDRESS);
    if (value == nullptr || address.ifa_scope == RT_SCOPE_HOST ||
        address.ifa_scope == RT_SCOPE_LINK || IsLocalOnly(address.ifa_family, *value)) {
        return false;
    }
    std::uint32_t flags = address.ifa_flags;
    if (const Attribute* wide = Find(attributes, IFA_FLAGS);
        wide != nullptr && wide->size == sizeof flags) {
        std::memcpy(&flags, wide->data, sizeof flags);
    }
    flags &= kAddressStateFlags;
    std::string key;
    key.push_back(static_cast<char>(address.ifa_family));
    key.push_back(static_cast<char>(address.ifa_prefixlen));
    key.append(reinterpret_cast<const char*>(&address.ifa_index), sizeof address.ifa_index);
    const std::size_t addressKeySize = key.size() + value->size;
    key.append(reinterpret_cast<const char*>(value->data), value->size);
    if (header.nlmsg_type == RTM_DELADDR) {
        std::erase_if(known_, [&](const std::string& entry) {
            return entry.compare(0, addressKeySize, key) == 0;
        });
        return true;
    }
    key.append(reinterpret_cast<const char*>(&flags), sizeof flags);
    if (known_.contains(key)) {
        return false;
    }
    // A new state of an address replaces its old one.
    std::erase_if(known_, [&](const std::string& entry) {
        return entry.size() == key.size() &&
               entry.compare(0, addressKeySize, key, 0, addressKeySize) == 0;
    });
    known_.insert(key);
    return !fromDump;
}

NetworkWatch::NetworkWatch() {
    fd_ = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd_ < 0) {
        problem_ = std::strerror(errno);
        return;
    }
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups =
        RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    socklen_t localSize = sizeof local;
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) {
        problem_ = std::strerror(errno);
        close(fd_);
        fd_ = -1;
        return;
    }
    port_ = local.nl_pid;
    // The addresses already there are learnt from a dump, so that the first lifetime refresh of
    // each is not taken for a new address.
    struct {
        nlmsghdr header;
        ifaddrmsg body;
    } request{};
    dumpSequence_ = 1;
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    request.header.nlmsg_type = RTM_GETADDR;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = dumpSequence_;
    request.body.ifa_family = AF_UNSPEC;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    // Without the dump the watch still works; the first refresh of an address then counts once.
    sendto(fd_, &request, request.header.nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel),
           sizeof kernel);
}

NetworkWatch::~NetworkWatch() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool NetworkWatch::ReadChanges() {
    if (fd_ < 0) {
        return false;
    }
    std::vector<std::uint8_t> buffer(kDatagramBytes);
    bool changed = false;
    for (int reads = 0; reads < kMaxDatagramsPerRead; ++reads) {
        sockaddr_nl source{};
        socklen_t sourceSize = sizeof source;
        const ssize_t got = recvfrom(fd_, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&source), &sourceSize);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // ENOBUFS: the kernel dropped messages. Anything else: the socket cannot tell.
            return changed || errno != EAGAIN;
        }
        if (!IsFromKernel(source, sourceSize)) {
            continue;
        }
        changed = filter_.TakeDatagram(buffer.data(), static_cast<std::size_t>(got), port_,
                                       dumpSequence_) ||
                  changed;
    }
    return changed;
}

}  // namespace lumafort
