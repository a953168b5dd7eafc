// The two exchanges of an update with the update server: the challenge and the authorisation.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/http_transport.h"

namespace lumafort {

// 0 for success, one of the four service codes below, or an HttpResult passed through.
using ExchangeResult = std::uint32_t;

inline constexpr ExchangeResult ResultChallengeError = 0x70000001;
inline constexpr ExchangeResult ResultAuthError = 0x70000002;
inline constexpr ExchangeResult ResultAuthDeclined = 0x70000003;
inline constexpr ExchangeResult ResultUnrecognized = 0x70000004;

// Asks for the two salts of a challenge for `hostname`. The salts are written only when the reply
// holds a line feed; pass them in empty.
ExchangeResult RequestChallenge(HttpTransport& transport, const std::string& hostname,
                                std::string& salt1, std::string& salt2, bool useAlternativePort);

// The address a registration line names; empty when the line names none.
std::string RegisteredAddressOf(const std::string& registrationLine);

// Sends the response for `hostname`. `registrationLine` is written only when the server
// acknowledged with a complete reply; pass it in empty.
ExchangeResult SendAuthorization(HttpTransport& transport, const std::string& hostname,
                                 const std::string& response, std::string& registrationLine,
                                 bool useAlternativePort);

}  // namespace lumafort
