// The status code and the body text of a reply, as the transports hand them back.
#include "protocol/http_reply_text.h"

#include <algorithm>
#include <cstring>

#include "protocol/http_request_format.h"

namespace lumafort {
namespace {

// The range of three-digit status codes; any other number is reported as an invalid server
// response.
constexpr long kLowestStatus = 100;
constexpr long kHighestStatus = 999;
// Digits past this value cannot make a valid code; stopping keeps the number from overflowing.
constexpr long kStatusDigitsCap = 100000;

bool IsWhiteSpace(char c) {
    // '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return, the C
    // locale's white space, without depending on the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

long ParseDecimal(const char* text) {
    while (IsWhiteSpace(*text)) {
        ++text;
    }
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    long value = 0;
    // Stops at the first non-digit. Example: "1234567" stops at 123456, which is out of range and
    // so invalid.
    for (; IsDigit(*text) && value < kStatusDigitsCap; ++text) {
        value = value * 10 + (*text - '0');
    }
    // "-200" gives -200, which is then rejected as out of range.
    return negative ? -value : value;
}

}  // namespace

// 200 becomes success 0; any other three-digit code passes through as its own number, e.g. 404
// stays 404.
HttpResult ResultForStatusCode(long code) {
    if (code == kHttpStatusOk) {
        return 0;
    }
    if (code < kLowestStatus || code > kHighestStatus) {
        return kErrorInvalidServerResponse;
    }
    return static_cast<HttpResult>(code);
}

HttpResult ResultForStatusText(const char* text) {
    return ResultForStatusCode(ParseDecimal(text));
}

void AppendReadText(std::string& reply, const char* bytes, std::size_t count) {
    // Text stops at the first zero byte of this block. The rest of the block is dropped, but later
    // blocks are still appended.
    const void* zero = std::memchr(bytes, '\0', count);
    const std::size_t length =
        zero == nullptr ? count : static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
    reply.append(bytes, length);
}

void AppendBodyAsReads(std::string& reply, const std::string& body) {
    // Cuts the body into kReadBlockBytes pieces, so a zero byte cuts only its own piece, as it
    // would with the transport's reads.
    for (std::size_t offset = 0; offset < body.size(); offset += kReadBlockBytes) {
        AppendReadText(reply, body.data() + offset,
                       std::min(kReadBlockBytes, body.size() - offset));
    }
}

}  // namespace lumafort
