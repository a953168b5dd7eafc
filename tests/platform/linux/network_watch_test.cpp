// The rtnetlink filter against crafted messages laid out as the kernel sends them: which address
// and route messages count as a change, and which are noise; and the watch's socket, which takes
// messages from the kernel only.
#include "platform/linux/network_watch.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace lumafort {
namespace {

// The netlink port id the filter is told is its own. Messages carrying it together with
// kDumpSequence are the reply to the watch's own dump.
constexpr std::uint32_t kOwnPort = 4242;
constexpr std::uint32_t kDumpSequence = 1;
// The interface index written into every crafted address and route.
constexpr int kVethIndex = 3;
// Far longer than the kernel takes to queue a message on a loaded machine.
constexpr int kDeliveryTimeoutMs = 10'000;

using Bytes = std::vector<std::uint8_t>;

// Copies a struct's raw bytes and pads the buffer to NLMSG_ALIGN's 4-byte boundary, as netlink
// lays out headers.
void Append(Bytes& out, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
    out.resize(NLMSG_ALIGN(out.size()));
}

// rta_len counts the 4-byte header plus the value, unpadded. A 4-byte IPv4 value gives 8 and a
// 16-byte IPv6 value gives 20; padding is added afterwards.
void AppendAttribute(Bytes& out, unsigned short type, const Bytes& value) {
    rtattr header{};
    header.rta_len = static_cast<unsigned short>(RTA_LENGTH(value.size()));
    header.rta_type = type;
    Append(out, &header, sizeof header);
    // Drops any padding Append put after the header, so the value starts right where RTA_DATA
    // looks for it.
    out.resize(out.size() - NLMSG_ALIGN(sizeof header) + sizeof header);
    out.insert(out.end(), value.begin(), value.end());
    // Pads up to the next attribute boundary. This padding is not counted in rta_len.
    out.resize(RTA_ALIGN(out.size()));
}

Bytes AddressBytes(const char* text) {
    // A colon marks IPv6 and its 16 bytes; otherwise the text is read as 4 IPv4 bytes.
    Bytes bytes(std::strchr(text, ':') != nullptr ? 16 : 4);
    inet_pton(bytes.size() == 16 ? AF_INET6 : AF_INET, text, bytes.data());
    return bytes;
}

// nlmsg_len is the header plus a body its builders have already aligned. Port 0 is the kernel's
// netlink port id, so the defaults make a message that looks like a kernel notification.
Bytes Message(std::uint16_t type, const Bytes& body, std::uint16_t flags = 0,
              std::uint32_t port = 0, std::uint32_t sequence = 0) {
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(NLMSG_HDRLEN + body.size());
    header.nlmsg_type = type;
    header.nlmsg_flags = flags;
    header.nlmsg_pid = port;
    header.nlmsg_seq = sequence;
    Bytes out;
    Append(out, &header, sizeof header);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The defaults describe a permanent, global-scope address valid for an hour.
struct Address {
    const char* text;
    unsigned char scope = RT_SCOPE_UNIVERSE;
    std::uint32_t flags = IFA_F_PERMANENT;
    std::uint32_t validLifetime = 3600;
};

// IFA_LOCAL is added for IPv4 only. The prefix is fixed at 64 for IPv6 and 24 for IPv4.
Bytes AddressMessage(std::uint16_t type, const Address& address, std::uint16_t flags = 0,
                     std::uint32_t port = 0, std::uint32_t sequence = 0) {
    const Bytes value = AddressBytes(address.text);
    ifaddrmsg fixed{};
    fixed.ifa_family = value.size() == 16 ? AF_INET6 : AF_INET;
    fixed.ifa_prefixlen = value.size() == 16 ? 64 : 24;
    // ifa_flags holds only the low 8 bits; the full 32-bit value goes in IFA_FLAGS below.
    fixed.ifa_flags = static_cast<unsigned char>(address.flags);
    fixed.ifa_scope = address.scope;
    fixed.ifa_index = kVethIndex;
    Bytes body;
    Append(body, &fixed, sizeof fixed);
    AppendAttribute(body, IFA_ADDRESS, value);
    if (fixed.ifa_family == AF_INET) {
        AppendAttribute(body, IFA_LOCAL, value);
    }
    // The fields are preferred and valid lifetimes, then two timestamps. refreshed6 changes only
    // these, and that must not count as a change.
    ifa_cacheinfo lifetimes{address.validLifetime, address.validLifetime, 100, 200};
    AppendAttribute(body, IFA_CACHEINFO,
                    Bytes(reinterpret_cast<const std::uint8_t*>(&lifetimes),
                          reinterpret_cast<const std::uint8_t*>(&lifetimes) + sizeof lifetimes));
    AppendAttribute(
        body, IFA_FLAGS,
        Bytes(reinterpret_cast<const std::uint8_t*>(&address.flags),
              reinterpret_cast<const std::uint8_t*>(&address.flags) + sizeof address.flags));
    return Message(type, body, flags, port, sequence);
}

// The defaults describe the default IPv4 unicast route in the main table.
struct Route {
    const char* destination = nullptr;  // none: the default route
    unsigned char prefix = 0;
    unsigned char table = RT_TABLE_MAIN;
    unsigned char type = RTN_UNICAST;
    unsigned flags = 0;
    // RTA_TABLE carries table ids that do not fit rtm_table's single byte, such as 1000. The cases
    // pair it with rtm_table set to RT_TABLE_UNSPEC.
    std::uint32_t tableAttribute = 0;  // 0: none
};

Bytes RouteMessage(std::uint16_t type, const Route& route) {
    rtmsg fixed{};
    // Without a destination, the default route is IPv4.
    fixed.rtm_family =
        route.destination != nullptr && std::strchr(route.destination, ':') != nullptr ? AF_INET6
                                                                                       : AF_INET;
    fixed.rtm_dst_len = route.prefix;
    fixed.rtm_table = route.table;
    fixed.rtm_protocol = RTPROT_BOOT;
    fixed.rtm_scope = RT_SCOPE_UNIVERSE;
    fixed.rtm_type = route.type;
    fixed.rtm_flags = route.flags;
    Bytes body;
    Append(body, &fixed, sizeof fixed);
    if (route.destination != nullptr) {
        AppendAttribute(body, RTA_DST, AddressBytes(route.destination));
    }
    if (route.tableAttribute != 0) {
        const std::uint32_t table = route.tableAttribute;
        AppendAttribute(body, RTA_TABLE,
                        Bytes(reinterpret_cast<const std::uint8_t*>(&table),
                              reinterpret_cast<const std::uint8_t*>(&table) + sizeof table));
    }
    std::uint32_t outputInterface = kVethIndex;
    AppendAttribute(
        body, RTA_OIF,
        Bytes(reinterpret_cast<const std::uint8_t*>(&outputInterface),
              reinterpret_cast<const std::uint8_t*>(&outputInterface) + sizeof outputInterface));
    return Message(type, body);
}

// An address as it appears in the reply to the watch's own dump: multipart, from the watch's own
// port, with the dump sequence.
Bytes Dumped(const Address& address) {
    return AddressMessage(RTM_NEWADDR, address, NLM_F_MULTI, kOwnPort, kDumpSequence);
}

// Packs several messages into one datagram, as the kernel batches them. Each part is already
// aligned, so no padding is needed between them.
Bytes Concatenated(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// One datagram, and whether TakeDatagram should report it as a change.
struct Step {
    Bytes datagram;
    bool matters;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

const Address kGlobal4{"192.0.2.10"};
const Address kGlobal6{"2001:db8::10"};

// Repeating an identical NEWADDR is noise, while a deletion and a later re-add each count. An IPv6
// address going from tentative to usable counts, but a lifetime refresh does not.
TEST(NetworkChangeFilter, TellsChangesFromNoise) {
    Address refreshed6 = kGlobal6;
    refreshed6.validLifetime = 7200;
    Address tentative6 = kGlobal6;
    tentative6.flags = IFA_F_TENTATIVE;
    const Case cases[] = {
        {"a new global IPv4 address, announced again, then removed",
         {{AddressMessage(RTM_NEWADDR, kGlobal4), true},
          {AddressMessage(RTM_NEWADDR, kGlobal4), false},
          {AddressMessage(RTM_DELADDR, kGlobal4), true},
          {AddressMessage(RTM_NEWADDR, kGlobal4), true}}},
        {"an IPv6 address: tentative, usable, then lifetime refreshes",
         {{AddressMessage(RTM_NEWADDR, tentative6), true},
          {AddressMessage(RTM_NEWADDR, kGlobal6), true},
          {AddressMessage(RTM_NEWADDR, refreshed6), false},
          {AddressMessage(RTM_NEWADDR, kGlobal6), false}}},
        {"addresses of the dump are known, not new",
         {{Concatenated({Dumped(kGlobal4), Dumped(kGlobal6),
                         Message(NLMSG_DONE, Bytes(4), NLM_F_MULTI, kOwnPort, kDumpSequence)}),
           false},
          {AddressMessage(RTM_NEWADDR, refreshed6), false},
          {AddressMessage(RTM_DELADDR, kGlobal4), true}}},
        {"loopback and link-local addresses",
         {{AddressMessage(RTM_NEWADDR, {"127.0.0.1", RT_SCOPE_HOST}), false},
          {AddressMessage(RTM_NEWADDR, {"127.0.0.2"}), false},
          {AddressMessage(RTM_NEWADDR, {"::1", RT_SCOPE_HOST}), false},
          {AddressMessage(RTM_NEWADDR, {"169.254.7.7", RT_SCOPE_LINK}), false},
          {AddressMessage(RTM_NEWADDR, {"169.254.7.8"}), false},
          {AddressMessage(RTM_NEWADDR, {"fe80::1", RT_SCOPE_LINK}), false},
          {AddressMessage(RTM_NEWADDR, {"febf::1"}), false},
          {AddressMessage(RTM_DELADDR, {"fe80::1", RT_SCOPE_LINK}), false},
          {AddressMessage(RTM_NEWADDR, {"fec0::1"}), true}}},
        {"routes of the main table count; cloned, other tables and other types do not",
         {{RouteMessage(RTM_NEWROUTE, {}), true},
          {RouteMessage(RTM_DELROUTE, {}), true},
          {RouteMessage(RTM_NEWROUTE, {"2001:db8::", 64}), true},
          {RouteMessage(RTM_NEWROUTE, {"2001:db8::", 64, RT_TABLE_MAIN, RTN_UNICAST, RTM_F_CLONED}),
           false},
          {RouteMessage(RTM_NEWROUTE, {"192.0.2.10", 32, RT_TABLE_LOCAL, RTN_LOCAL}), false},
          {RouteMessage(RTM_NEWROUTE, {"198.51.100.0", 24, RT_TABLE_LOCAL}), false},
          {RouteMessage(RTM_NEWROUTE, {"198.51.100.0", 24, RT_TABLE_UNSPEC, RTN_UNICAST, 0, 1000}),
           false},
          {RouteMessage(RTM_NEWROUTE,
                        {"198.51.100.0", 24, RT_TABLE_UNSPEC, RTN_UNICAST, 0, RT_TABLE_MAIN}),
           true},
          {RouteMessage(RTM_NEWROUTE, {"::", 96, RT_TABLE_MAIN, RTN_UNREACHABLE}), false},
          {RouteMessage(RTM_NEWROUTE, {"fe80::", 64}), false},
          {RouteMessage(RTM_NEWROUTE, {"169.254.0.0", 16}), false},
          {RouteMessage(RTM_NEWROUTE, {"127.0.0.0", 8}), false}}},
        {"an overrun, links and a burst in one datagram",
         {{Message(NLMSG_OVERRUN, {}), true},
          {Message(RTM_NEWLINK, Bytes(16)), false},
          {Concatenated({AddressMessage(RTM_NEWADDR, {"fe80::2", RT_SCOPE_LINK}),
                         RouteMessage(RTM_NEWROUTE, {"2001:db8:1::", 48})}),
           true}}},
    };
    // Each case gets a fresh filter, so the known addresses carry over between steps of one case
    // only.
    for (const Case& c : cases) {
        NetworkChangeFilter filter;
        int index = 0;
        for (const Step& step : c.steps) {
            EXPECT_EQ(filter.TakeDatagram(step.datagram.data(), step.datagram.size(), kOwnPort,
                                          kDumpSequence),
                      step.matters)
                << c.name << ", step " << index;
            ++index;
        }
    }
}

// Every cut of a valid message, from empty to one byte short, must read as no change.
TEST(NetworkChangeFilter, CutOrMalformedDatagramsAreReadSafelyAsNothing) {
    const Bytes whole = AddressMessage(RTM_NEWADDR, kGlobal6);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        NetworkChangeFilter filter;
        // A copy of exactly `size` bytes, so that the sanitizers see any read past it.
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(filter.TakeDatagram(cut.data(), cut.size(), kOwnPort, kDumpSequence)) << size;
    }
    Bytes lying = whole;
    lying[0] = 0xff;  // a length beyond the datagram
    NetworkChangeFilter filter;
    EXPECT_FALSE(filter.TakeDatagram(lying.data(), lying.size(), kOwnPort, kDumpSequence));
    Bytes badAttribute = whole;
    // The first attribute claims to run past the message.
    badAttribute[NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ifaddrmsg))] = 0xf0;
    EXPECT_FALSE(
        filter.TakeDatagram(badAttribute.data(), badAttribute.size(), kOwnPort, kDumpSequence));
}

// Runs `body` on a thread of its own in a new network namespace, where nothing but the test
// changes addresses. False when this process may not make one (it takes root).
bool RunInPrivateNetns(const std::function<void()>& body) {
    // `entered` is written by the worker and read only after join, which orders the two.
    bool entered = false;
    std::thread worker([&] {
        // unshare affects only the calling thread, so the test's main thread stays in the original
        // namespace. The new namespace ends with the thread.
        entered = ::unshare(CLONE_NEWNET) == 0;
        if (entered) {
            // A failed ASSERT inside the body returns only from the body; gtest still records the
            // failure for the test.
            body();
        }
    });
    worker.join();
    return entered;
}

// poll returns 0 on timeout and -1 on error, so only 1 means data arrived.
bool WaitReadable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, kDeliveryTimeoutMs) == 1;
}

// A raw route-netlink socket standing in for another program. It is not bound, so the kernel gives
// it a port on its first send.
class NetlinkSocket {
  public:
    NetlinkSocket() : fd_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}
    ~NetlinkSocket() { ::close(fd_); }
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    // Sends to the given netlink port id; port 0 is the kernel.
    bool SendTo(std::uint32_t port, const Bytes& datagram) const {
        sockaddr_nl to{};
        to.nl_family = AF_NETLINK;
        to.nl_pid = port;
        // True only if the whole datagram went out.
        return ::sendto(fd_, datagram.data(), datagram.size(), 0,
                        reinterpret_cast<const sockaddr*>(&to),
                        sizeof to) == static_cast<ssize_t>(datagram.size());
    }

  private:
    int fd_;
};

// Reads the port id the kernel gave the watch's socket, so another socket can send straight to it.
std::uint32_t PortOf(int fd) {
    sockaddr_nl local{};
    socklen_t size = sizeof local;
    EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size), 0);
    return local.nl_pid;
}

// First the dump reply is read, then a forged notification from another socket, then the kernel's
// notification of a real address added to lo.
TEST(NetworkWatch, TakesChangesFromTheKernelOnlyNotFromAnotherProgram) {
    const bool ran = RunInPrivateNetns([] {
        NetworkWatch watch;
        ASSERT_GE(watch.Fd(), 0) << watch.Problem();
        // The reply to the watch's own dump.
        ASSERT_TRUE(WaitReadable(watch.Fd()));
        // The dump reply only lists addresses already there, so it is not a change.
        EXPECT_FALSE(watch.ReadChanges());

        // A program with the right to send to other netlink sockets tells of a new address.
        NetlinkSocket other;
        // This datagram is the same bytes that counted as a change for a fresh filter, with
        // nlmsg_pid 0 like a kernel message. Only the sender's real address sets it apart.
        ASSERT_TRUE(other.SendTo(PortOf(watch.Fd()), AddressMessage(RTM_NEWADDR, kGlobal4)))
            << std::strerror(errno);
        ASSERT_TRUE(WaitReadable(watch.Fd()));
        EXPECT_FALSE(watch.ReadChanges());

        // The kernel telling of the same address, added for real, counts.
        Bytes request = AddressMessage(RTM_NEWADDR, kGlobal4,
                                       NLM_F_REQUEST | NLM_F_CREATE | NLM_F_EXCL | NLM_F_ACK);
        // The address is put on lo, since a new network namespace starts with lo as its only link.
        const int loopback = static_cast<int>(::if_nametoindex("lo"));
        // The index is patched into the built request, because AddressMessage always writes
        // kVethIndex.
        std::memcpy(request.data() + NLMSG_HDRLEN + offsetof(ifaddrmsg, ifa_index), &loopback,
                    sizeof loopback);
        // Port 0 sends the request to the kernel, which then announces the new address to the
        // watch.
        ASSERT_TRUE(other.SendTo(0, request)) << std::strerror(errno);
        ASSERT_TRUE(WaitReadable(watch.Fd()));
        EXPECT_TRUE(watch.ReadChanges());
    });
    if (!ran) {
        GTEST_SKIP() << "a private network namespace needs root";
    }
}

}  // namespace
}  // namespace lumafort
