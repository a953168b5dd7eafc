// The classification of a registered address against the machine's addresses, the server's
// address and the interface the update left through.
#include "protocol/address_warnings.h"

#include <optional>
#include <string_view>

#include "protocol/ip_address.h"

namespace lumafort {

namespace {

// Every warning starts with this prefix, then the registered address exactly as the caller gave
// it, so each status line names the address it is about.
constexpr char kWarning[] = "Warning: ";

// Shared is kept apart from the local scopes because it is warned about whatever the server's
// address is, while the others warn only when the server is public.
enum class Scope { Global, Shared, Private, Loopback, LinkLocal, Unspecified };

// A CIDR range: `prefix` is address text parsed at each lookup, and `bits` is the length of the
// network part.
struct Range {
    const char* prefix;
    int bits;
    Scope scope;
};

// The ranges that the internet does not route to one machine (RFC 6890). Documentation ranges stay
// global: they stand for public addresses wherever they are used.
constexpr Range kRanges[] = {
    {"100.64.0.0", 10, Scope::Shared},  {"10.0.0.0", 8, Scope::Private},
    {"172.16.0.0", 12, Scope::Private}, {"192.168.0.0", 16, Scope::Private},
    {"127.0.0.0", 8, Scope::Loopback},  {"169.254.0.0", 16, Scope::LinkLocal},
    {"0.0.0.0", 8, Scope::Unspecified}, {"fc00::", 7, Scope::Private},
    {"::1", 128, Scope::Loopback},      {"fe80::", 10, Scope::LinkLocal},
    {"::", 128, Scope::Unspecified},
};

Scope ScopeOf(const IpAddress& address) {
    for (const Range& range : kRanges) {
        if (InPrefix(address, *ParseIpAddress(range.prefix), range.bits)) {
            return range.scope;
        }
    }
    return Scope::Global;
}

// Only entries marked temporary are compared. An entry whose text does not parse gives an empty
// optional, which never equals the address.
bool IsTemporaryOfThisMachine(const IpAddress& address, const RouteReport& route) {
    for (const MachineAddress& own : route.machineAddresses) {
        if (own.temporary && ParseIpAddress(own.address) == address) {
            return true;
        }
    }
    return false;
}

// A server address that is missing or is not IP text counts as not public, so no local-address
// warning is added.
bool ServerIsPublic(const RouteReport& route) {
    const std::optional<IpAddress> server = ParseIpAddress(route.serverAddress);
    return server.has_value() && ScopeOf(*server) == Scope::Global;
}

// What the address is when only a server on the local network should register it.
const char* LocalKindOf(Scope scope) {
    // Global needs no local warning, and Shared has its own message, so both give null.
    switch (scope) {
        case Scope::Private:
            return "a private address";
        case Scope::Loopback:
            return "a loopback address";
        case Scope::LinkLocal:
            return "a link-local address";
        case Scope::Unspecified:
            return "no usable address";
        case Scope::Global:
        case Scope::Shared:
            break;
    }
    return nullptr;
}

}  // namespace

// The three checks are independent, so one address can get up to three lines, in the order
// temporary, scope, tunnel.
std::vector<std::string> RegisteredAddressWarnings(const std::string& registeredAddress,
                                                   const RouteReport& route) {
    std::vector<std::string> warnings;
    const std::optional<IpAddress> address = ParseIpAddress(registeredAddress);
    if (!address) {
        return warnings;
    }
    const std::string named = kWarning + registeredAddress;
    if (IsTemporaryOfThisMachine(*address, route)) {
        warnings.push_back(named +
                           " is a temporary IPv6 address of this machine and will change within "
                           "a day.");
    }
    const Scope scope = ScopeOf(*address);
    if (scope == Scope::Shared) {
        warnings.push_back(named + " is shared by your provider, not reachable from the internet.");
    } else if (const char* kind = LocalKindOf(scope); kind != nullptr && ServerIsPublic(route)) {
        warnings.push_back(named + " is " + kind + ", not reachable from the internet.");
    }
    // This check looks only at the route, not at the address, so it also fires for a global
    // address.
    if (route.interfaceKind == InterfaceKind::Tunnel) {
        const std::string through =
            route.interfaceName.empty() ? "a tunnel interface" : route.interfaceName;
        warnings.push_back(named + " was registered, but the update went through " + through +
                           ", probably a VPN.");
    }
    return warnings;
}

}  // namespace lumafort
