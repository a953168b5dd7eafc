// What every update request puts on the wire, and the error numbers that both HTTP bodies give
// for the checks they make themselves. Numbers are WinInet's, on every platform.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "protocol/http_transport.h"

namespace lumafort {

// The agent name given to the HTTP client, and the header block added to every request.
inline constexpr char kAgentName[] = "Lumafort Dynamic DNS";
inline constexpr char kRequestHeaderBlock[] =
    "Accept: text/*\r\nUser-Agent: Lumafort Dynamic DNS\r\n";
inline constexpr std::size_t kRequestHeaderBlockBytes = sizeof(kRequestHeaderBlock) - 1;
static_assert(kRequestHeaderBlockBytes == 50);

// An object holding a carriage return, line feed or zero byte (ERROR_INTERNET_INVALID_URL): such
// an object could end the request line early or smuggle headers, so it never reaches the wire.
inline constexpr HttpResult kErrorInvalidObject = 12005;
// A reply that is no HTTP reply this client accepts: a status line without a status code from
// 100 to 999, or a body larger than kMaxReplyBodyBytes (ERROR_HTTP_INVALID_SERVER_RESPONSE).
inline constexpr HttpResult kErrorInvalidServerResponse = 12152;
inline constexpr HttpResult kErrorReplyTooLarge = kErrorInvalidServerResponse;
// The connection ended before the whole body arrived (ERROR_INTERNET_CONNECTION_ABORTED).
inline constexpr HttpResult kErrorConnectionAborted = 12030;

// Replies of the update server are a few short lines; anything past this is not read.
inline constexpr std::size_t kMaxReplyBodyBytes = 64 * 1024;

// The request target sent for `object`, the same for every HTTP body: a leading "/" when the
// object lacks one (as WinInet adds it), and bytes that cannot travel raw in a request line
// percent-encoded (control bytes, space, "#", "\", DEL and bytes above 127) so that none is
// dropped, altered or cut by a client, "%" itself, so that the server decodes the object back to
// what was given ("a%41" stays "a%41", never "aA"), and the dots of a "." or ".." segment, which
// clients would resolve away. Everything else, "?" and "&" included, goes as given.
// No value when the object holds a carriage return, line feed or zero byte.
std::optional<std::string> RequestTarget(const std::string& object);

}  // namespace lumafort
