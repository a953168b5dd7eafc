// Whether the address the server registered can reach this machine: the rule that turns an
// acknowledged update into "registered, with a warning".
#pragma once

#include <string>
#include <vector>

#include "protocol/update_route.h"

namespace lumafort {

// One status line, beginning "Warning: " and naming the address, for each reason why
// `registeredAddress` may not reach this machine from the internet:
// - it is a temporary IPv6 address of this machine (one in `route.machineAddresses` so marked);
// - it is in 100.64.0.0/10, shared by the provider's carrier-grade NAT;
// - it is private, loopback or link-local while the server's own address is public (a server on
//   the local network registers local addresses by design);
// - the update left through a tunnel or point-to-point interface, so the server saw a VPN's exit.
// None when the address is no IP address text.
std::vector<std::string> RegisteredAddressWarnings(const std::string& registeredAddress,
                                                   const RouteReport& route);

}  // namespace lumafort
