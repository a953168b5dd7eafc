// The route-and-source seam: what a transport learnt of the way an update took (the server address
// it went to, the local address and interface it left by, the machine's addresses), or why it
// sent nothing. The preference it must follow is RoutePreference, given with BeginUpdate.
#pragma once

#include <string>
#include <vector>

#include "settings/route_preference.h"

namespace lumafort {

// What kind of interface a request left through: a tunnel, PPP or other point-to-point link
// usually belongs to a VPN, whose exit is what the server then sees.
enum class InterfaceKind { Ordinary, Tunnel };

struct MachineAddress {
    std::string address;
    // A temporary (privacy) IPv6 address, replaced by the system within a day or so.
    bool temporary = false;
};

// Why a request went nowhere, when the transport can tell more than its error number.
enum class RouteProblem {
    None,
    // The server's name has no address of the chosen family.
    NoAddressForFamily,
    // The machine has no route (or no source address) of the chosen family to the server.
    NoRouteForFamily,
    // The chosen interface does not exist, or is down: nothing was sent.
    InterfaceMissing,
    InterfaceDown,
};

struct RouteReport {
    // The family the update was asked to use.
    AddressFamily family = AddressFamily::Automatic;
    // The server's address the request went to, the local address and interface it left by;
    // empty where the platform cannot tell.
    std::string serverAddress;
    std::string localAddress;
    std::string interfaceName;
    InterfaceKind interfaceKind = InterfaceKind::Ordinary;
    // The machine's own addresses, with their temporary flags.
    std::vector<MachineAddress> machineAddresses;
    RouteProblem problem = RouteProblem::None;
};

// The status line that says more about a failed request, or empty when `route` says nothing more.
std::string RouteProblemText(const RouteReport& route);

}  // namespace lumafort
