// What the IP helper tells of the way an update takes on Windows: the interface that the system
// would send to the server's address through and its kind, the source address it would choose,
// and the machine's unicast addresses with their temporary flag. WinInet itself reports none of
// this, so it is asked of the routing table for the address the request went to.
#pragma once

#include <string>
#include <vector>

#include "protocol/update_route.h"

namespace lumafort {

// The kind of an interface of IANA type `ifType`: PPP, tunnels and the proprietary virtual
// interfaces that most VPN clients install are tunnels.
InterfaceKind KindOfInterfaceType(unsigned long ifType);

enum class RouteLookup { Found, NoRoute, Unknown };

// Fills `report`'s interfaceName, interfaceKind and localAddress for the way to `serverAddress`
// (an IPv4 or IPv6 address text), and says whether the system has a route to it: NoRoute when the
// IP helper says the network is unreachable, Unknown when it cannot tell (wine answers only for
// some destinations). Nothing is filled unless Found; the local address stays empty when only it
// cannot be told.
RouteLookup ReadRouteTo(const std::string& serverAddress, RouteReport& report);

// Whether `addresses` hold one of the family of `serverAddress` that can reach beyond this
// machine and its link: no loopback or link-local address. Without one there is no route.
bool HasAddressBeyondLink(const std::vector<MachineAddress>& addresses,
                          const std::string& serverAddress);

// The machine's unicast addresses of both families, a temporary (privacy, random suffix) IPv6
// address so marked. Empty when the table cannot be read.
std::vector<MachineAddress> ReadMachineAddresses();

}  // namespace lumafort
