// The rtnetlink address dump reader on any datagram. Properties:
// - any bytes read without a fault (the sanitizers see every read past a message or datagram);
// - each message gives at most one address, and every address is an IP address text that the
//   core reads back;
// - a datagram reads as its messages one after the other: the dump ends at the first message
//   that ends it, and what was read before stays.
#include <linux/netlink.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/linux/linux_interface_table.h"
#include "protocol/ip_address.h"

namespace lumafort {
namespace {

// The messages of the datagram as the reader walks them: each header whole, its length within
// what is left.
std::size_t MessageCount(const std::uint8_t* data, std::size_t size) {
    std::size_t count = 0;
    std::size_t offset = 0;
    nlmsghdr header{};
    while (size - offset >= sizeof header) {
        std::memcpy(&header, data + offset, sizeof header);
        if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > size - offset) {
            break;
        }
        ++count;
        offset += NLMSG_ALIGN(header.nlmsg_len);
        if (offset > size) {
            break;
        }
    }
    return count;
}

}  // namespace
}  // namespace lumafort

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumafort;
    // A copy of exactly the input's length, so that a read past it is caught.
    const std::vector<std::uint8_t> datagram(data, data + size);
    std::vector<LinkAddress> addresses = {{7, "kept", false, false}};
    TakeAddressDump(datagram.data(), datagram.size(), addresses);
    FUZZ_CHECK(!addresses.empty() && addresses[0].address == "kept");
    FUZZ_CHECK(addresses.size() - 1 <= MessageCount(datagram.data(), datagram.size()));
    for (std::size_t i = 1; i < addresses.size(); ++i) {
        FUZZ_CHECK(ParseIpAddress(addresses[i].address).has_value());
    }
    return 0;
}
