// How an HTTP reply becomes a result number and a body text, the same for every HTTP body.
#pragma once

#include <cstddef>
#include <string>

#include "protocol/http_transport.h"

namespace lumafort {

// The body is read in reads of this many bytes, each followed by a terminating zero byte.
inline constexpr std::size_t kReadBlockBytes = 1024;
inline constexpr long kHttpStatusOk = 200;
// Room for the status code as text.
inline constexpr std::size_t kStatusTextBytes = 80;

// The result for a status code read as decimal text (leading white space skipped, an optional
// sign, then digits up to the first non-digit): 0 for 200, the code itself for any other code
// from 100 to 999, and kErrorInvalidServerResponse for anything else, so that a reply without a
// usable status line never passes as success.
HttpResult ResultForStatusText(const char* text);
HttpResult ResultForStatusCode(long code);

// Appends one read of `count` bytes up to its first zero byte.
void AppendReadText(std::string& reply, const char* bytes, std::size_t count);

// Appends a whole body as if it had been read in reads of kReadBlockBytes, so that a client
// that delivers the body in other pieces gives the same text.
void AppendBodyAsReads(std::string& reply, const std::string& body);

}  // namespace lumafort
