// The network watch's rtnetlink filter on any datagram. Properties:
// - any bytes read without a fault (the sanitizers see every read past a message or datagram);
// - a datagram reads as its messages one after the other: its first message taken alone and
//   then the rest give the same answer and leave the same known addresses as the whole;
// - each message teaches at most one address.
// The datagram's first header names the watch's own port and dump sequence, so that replies to
// a dump are read as such when the flags say so.
#include <linux/netlink.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/linux/network_watch.h"

namespace lumafort {
namespace {

struct Walk {
    std::size_t messages = 0;
    // Where the first message's aligned end lies, within the datagram.
    std::size_t firstEnd = 0;
};

// The messages as the filter walks them: each header whole, its length within what is left.
Walk WalkMessages(const std::uint8_t* data, std::size_t size) {
    Walk walk;
    std::size_t offset = 0;
    nlmsghdr header{};
    while (size - offset >= sizeof header) {
        std::memcpy(&header, data + offset, sizeof header);
        if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > size - offset) {
            break;
        }
        if (walk.messages++ == 0) {
            walk.firstEnd = std::min<std::size_t>(NLMSG_ALIGN(header.nlmsg_len), size);
        }
        offset += NLMSG_ALIGN(header.nlmsg_len);
        if (offset > size) {
            break;
        }
    }
    return walk;
}

bool Take(NetworkChangeFilter& filter, const std::vector<std::uint8_t>& datagram,
          std::uint32_t port, std::uint32_t sequence) {
    return filter.TakeDatagram(datagram.data(), datagram.size(), port, sequence);
}

}  // namespace
}  // namespace lumafort

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumafort;
    nlmsghdr first{};
    if (size >= sizeof first) {
        std::memcpy(&first, data, sizeof first);
    }
    const std::vector<std::uint8_t> whole(data, data + size);
    NetworkChangeFilter together;
    const bool changed = Take(together, whole, first.nlmsg_pid, first.nlmsg_seq);

    const Walk walk = WalkMessages(data, size);
    FUZZ_CHECK(together.KnownAddressCount() <= walk.messages);
    if (walk.messages == 0) {
        FUZZ_CHECK(!changed);
        return 0;
    }
    // Copies of exactly their size, so that a read past either part is seen.
    const std::vector<std::uint8_t> head(data, data + walk.firstEnd);
    const std::vector<std::uint8_t> rest(data + walk.firstEnd, data + size);
    NetworkChangeFilter apart;
    const bool headChanged = Take(apart, head, first.nlmsg_pid, first.nlmsg_seq);
    const bool restChanged = Take(apart, rest, first.nlmsg_pid, first.nlmsg_seq);
    FUZZ_CHECK(changed == (headChanged || restChanged));
    FUZZ_CHECK(together.KnownAddressCount() == apart.KnownAddressCount());
    return 0;
}
