// How an update should leave the machine: the address family, whether the system may pick a
// temporary IPv6 source, and the interface to leave by. Stored beside the settings, read by the
// transport.
#pragma once

#include <cstdint>
#include <string>

namespace lumafort {

// The stored numbers of "AddressFamily".
enum class AddressFamily : std::uint32_t { Automatic = 0, Ipv4 = 4, Ipv6 = 6 };

struct RoutePreference {
    AddressFamily family = AddressFamily::Automatic;
    // Leave the choice of the IPv6 source to the system, a temporary (privacy) address included.
    bool useTemporaryIpv6 = false;
    // The interface to leave by; empty for any. Only the Linux transport can bind to one.
    std::string interfaceName;
};

// "IPv4" or "IPv6"; "IPv4 or IPv6" for the automatic choice.
const char* AddressFamilyName(AddressFamily family);

}  // namespace lumafort
