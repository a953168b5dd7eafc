// The request target of an update request: the object with the few bytes no client sends raw.
#include "protocol/http_request_format.h"

namespace lumafort {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr unsigned char kLastControlCode = 0x1f;
constexpr unsigned char kDeleteCode = 0x7f;

bool IsForbidden(unsigned char c) {
    return c == '\0' || c == '\r' || c == '\n';
}

bool NeedsEncoding(unsigned char c) {
    return c <= kLastControlCode || c == ' ' || c == '#' || c == '%' || c == '\\' ||
           c >= kDeleteCode;
}

void AppendEncoded(std::string& target, unsigned char c) {
    target += '%';
    target += kHexDigits[c >> 4];
    target += kHexDigits[c & 0x0f];
}

// True when the dot at `i` belongs to a segment that is only "." or ".." ("/./", "/../", or the
// same at the end). HTTP clients resolve such segments even inside the query, which would change
// a response that happens to hold one; encoded, the dot reaches the server unchanged. An object
// without a leading "/" is sent behind one, so its first segment counts as well ("..", "./x").
bool IsInDotSegment(const std::string& object, std::size_t i) {
    std::size_t start = i;
    while (start > 0 && object[start - 1] == '.') {
        --start;
    }
    std::size_t end = i;
    while (end < object.size() && object[end] == '.') {
        ++end;
    }
    const std::size_t dots = end - start;
    const bool segmentStart = start == 0 ? object.front() != '/' : object[start - 1] == '/';
    return dots <= 2 && segmentStart && (end == object.size() || object[end] == '/');
}

}  // namespace

std::optional<std::string> RequestTarget(const std::string& object) {
    std::string target;
    target.reserve(object.size() + 1);
    if (object.empty() || object.front() != '/') {
        target += '/';
    }
    for (std::size_t i = 0; i < object.size(); ++i) {
        const char byte = object[i];
        const auto c = static_cast<unsigned char>(byte);
        if (IsForbidden(c)) {
            return std::nullopt;
        }
        if (NeedsEncoding(c) || (c == '.' && IsInDotSegment(object, i))) {
            AppendEncoded(target, c);
        } else {
            target += byte;
        }
    }
    return target;
}

}  // namespace lumafort
