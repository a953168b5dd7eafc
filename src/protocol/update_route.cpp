// The status lines that say why a request of an update went nowhere.
#include "protocol/update_route.h"

namespace lumafort {

std::string RouteProblemText(const RouteReport& route) {
    // The family name is computed for every case, though only the two family problems use it.
    const std::string family = AddressFamilyName(route.family);
    switch (route.problem) {
        // No problem gives an empty string, which ReportFailure takes as nothing to add.
        case RouteProblem::None:
            break;
        case RouteProblem::NoAddressForFamily:
            return "No " + family + " address for the update server.";
        case RouteProblem::NoRouteForFamily:
            return "No " + family + " route to the update server.";
        case RouteProblem::InterfaceMissing:
            return "The interface " + route.interfaceName +
                   " does not exist: the update was not sent.";
        case RouteProblem::InterfaceDown:
            return "The interface " + route.interfaceName + " is down: the update was not sent.";
    }
    return {};
}

}  // namespace lumafort
