// One complete update of the host's address with the update server.
#include "protocol/update_cycle.h"

#include <string>
#include <utility>

#include "protocol/address_warnings.h"
#include "protocol/file_time.h"
#include "protocol/md5_crypt.h"
#include "protocol/time_stamp.h"

namespace lumafort {
namespace {

using Kind = UpdateOutcome::Kind;

// Holds the first hash, which answers every challenge with the same first salt as well as the
// password would; its bytes are zeroed before the memory goes back.
class WipedText {
  public:
    // Copies the text at once because Md5Crypt's static buffer would be overwritten by the next
    // call.
    explicit WipedText(const char* text) : text_(text) {}
    WipedText(const WipedText&) = delete;
    WipedText& operator=(const WipedText&) = delete;
    // The zeros are written through a volatile pointer, so the optimiser cannot drop them as
    // stores that are never read.
    ~WipedText() {
        volatile char* bytes = text_.data();
        for (std::size_t i = 0; i < text_.size(); ++i) {
            bytes[i] = 0;
        }
    }
    const char* c_str() const { return text_.c_str(); }

  private:
    std::string text_;
};

// Only ResultChallengeError is reported as the server's own error with the start time; any other
// nonzero result is reported by its number.
std::string ChallengeFailureMessage(ExchangeResult result, const std::string& startStamp) {
    if (result == ResultChallengeError) {
        return "DNS Server reported an error while processing challenge.  Time: " + startStamp;
    }
    return "Error occurred while sending challenge: " + std::to_string(result);
}

std::string AuthorizationFailureMessage(ExchangeResult result, const std::string& startStamp) {
    switch (result) {
        case ResultAuthError:
            return "DNS Server reported an error while processing auth.  Time: " + startStamp;
        case ResultAuthDeclined:
            return "DNS Server has declined authorization.  Time: " + startStamp;
        case ResultUnrecognized:
            return "DNS Server returned an unrecognized response.  Time: " + startStamp;
        default:
            return "Error occurred while sending auth request: " + std::to_string(result);
    }
}

// The whole second MD5-crypt result ("$1$", salt, "$", hash) over the whole first one.
std::string ComputeResponse(const std::string& password, const std::string& salt1,
                            const std::string& salt2) {
    // The first hash must be copied out before the second Md5Crypt call reuses the buffer. The
    // returned std::string is built before `first` is destroyed and wiped.
    const WipedText first(Md5Crypt(password.c_str(), salt1.c_str()));
    return Md5Crypt(first.c_str(), salt2.c_str());
}

// Results from ResultChallengeError through ResultUnrecognized are answers from the server, so the
// route report has nothing to add for them.
bool IsServiceCode(ExchangeResult result) {
    return result >= ResultChallengeError && result <= ResultUnrecognized;
}

// The failure's one message, and after a transport failure what the transport can say of why.
void ReportFailure(UpdateCycleHost& host, const HttpTransport& transport, ExchangeResult result,
                   const std::string& message) {
    host.AddStatusMessage(message);
    if (IsServiceCode(result)) {
        return;
    }
    const std::string why = RouteProblemText(transport.LastRoute());
    if (!why.empty()) {
        host.AddStatusMessage(why);
    }
}

}  // namespace

UpdateOutcome RunUpdateCycle(const ClientSettings& settings, HttpTransport& transport,
                             LocalClock& clock, UpdateCycleHost& host,
                             std::int64_t& LastUpdateStamp, const RoutePreference& route) {
    const LocalTime start = clock.Now();
    // The stamp is set from the start time even when the challenge then fails.
    LastUpdateStamp = LocalTimeToFileTime(start);
    const std::string startStamp = FormatTimeStamp(start, clock.Formats());
    host.SetLastUpdateLabel(startStamp);
    transport.BeginUpdate(route);

    std::string salt1;
    std::string salt2;
    const ExchangeResult challenge =
        RequestChallenge(transport, settings.Hostname, salt1, salt2, settings.UseAltPort);
    // Any nonzero result ends the cycle here, with no response computed and the registered address
    // and warnings left empty.
    if (challenge != 0) {
        std::string message = ChallengeFailureMessage(challenge, startStamp);
        ReportFailure(host, transport, challenge, message);
        return {Kind::ChallengeFailed, challenge, std::move(message), {}, {}};
    }

    const std::string response = ComputeResponse(settings.Password, salt1, salt2);
    // The sent line reuses the start stamp rather than reading the clock again.
    host.AddStatusMessage("DNS msg sent at: " + startStamp);
    std::string registrationLine;
    const ExchangeResult authorization = SendAuthorization(transport, settings.Hostname, response,
                                                           registrationLine, settings.UseAltPort);
    if (authorization != 0) {
        std::string message = AuthorizationFailureMessage(authorization, startStamp);
        ReportFailure(host, transport, authorization, message);
        return {Kind::AuthorizationFailed, authorization, std::move(message), {}, {}};
    }

    // The clock is read again here, so the acknowledgement time can differ from the sent time.
    host.AddStatusMessage("DNS msg ack received at: " +
                          FormatTimeStamp(clock.Now(), clock.Formats()));
    if (!registrationLine.empty()) {
        host.AddStatusMessage(registrationLine);
    }
    // An empty registration line leaves registeredAddress as whatever RegisteredAddressOf returns
    // for empty text. The warnings compare that address with the route the authorization request
    // took.
    UpdateOutcome outcome{Kind::Acknowledged, 0, {}, RegisteredAddressOf(registrationLine), {}};
    outcome.warnings = RegisteredAddressWarnings(outcome.registeredAddress, transport.LastRoute());
    for (const std::string& warning : outcome.warnings) {
        host.AddStatusMessage(warning);
    }
    return outcome;
}

}  // namespace lumafort
