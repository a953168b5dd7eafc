// One complete update of the host's address: stamp the time, get a challenge, answer it and
// report every step in the status log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/exchanges.h"
#include "protocol/http_transport.h"
#include "protocol/local_clock.h"
#include "protocol/update_route.h"
#include "settings/client_settings.h"

namespace lumafort {

// What the cycle writes into the main window.
class UpdateCycleHost {
  public:
    virtual ~UpdateCycleHost() = default;

    virtual void AddStatusMessage(std::string_view text) = 0;
    // The text of the last-update label.
    virtual void SetLastUpdateLabel(std::string_view text) = 0;
};

struct UpdateOutcome {
    enum class Kind { Acknowledged, ChallengeFailed, AuthorizationFailed };

    Kind kind = Kind::Acknowledged;
    // 0 when acknowledged, else the failing exchange's result.
    ExchangeResult result = 0;
    // The one message a failure added to the status log; empty when acknowledged.
    std::string failureMessage;
    // The address the server said it registered; empty when it named none or on a failure.
    std::string registeredAddress;
    // Why the registered address may not reach this machine, as logged after the
    // acknowledgement's lines; empty when nothing is wrong with it.
    std::vector<std::string> warnings;
};

// Runs one cycle with the accepted settings. `LastUpdateStamp` and the label take the start time
// before anything is sent, so a failed cycle also counts as an attempt. Both requests follow
// `route`. Every failure adds exactly one message, and a transport failure whose way the transport
// can explain (no address or route of the chosen family, the chosen interface missing) one line
// more. An acknowledged update adds one warning line after its own lines for each reason why the
// registered address may not reach this machine. An error of the response hash (no memory)
// propagates.
UpdateOutcome RunUpdateCycle(const ClientSettings& settings, HttpTransport& transport,
                             LocalClock& clock, UpdateCycleHost& host,
                             std::int64_t& LastUpdateStamp, const RoutePreference& route = {});

}  // namespace lumafort
