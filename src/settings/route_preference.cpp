// The names of the address families in status lines.
#include "settings/route_preference.h"

namespace lumafort {

const char* AddressFamilyName(AddressFamily family) {
    switch (family) {
        case AddressFamily::Ipv4:
            return "IPv4";
        case AddressFamily::Ipv6:
            return "IPv6";
        case AddressFamily::Automatic:
            break;
    }
    return "IPv4 or IPv6";
}

}  // namespace lumafort
