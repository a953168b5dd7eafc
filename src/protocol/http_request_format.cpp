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
    return c <= kLastControlCode || c == ' ' || c == '#' || c == '\\' || c >= kDeleteCode;
}

}  // namespace

std::optional<std::string> RequestTarget(const std::string& object) {
    std::string target;
    target.reserve(object.size() + 1);
    if (object.empty() || object.front() != '/') {
        target += '/';
    }
    for (const char byte : object) {
        const auto c = static_cast<unsigned char>(byte);
        if (IsForbidden(c)) {
            return std::nullopt;
        }
        if (NeedsEncoding(c)) {
            target += '%';
            target += kHexDigits[c >> 4];
            target += kHexDigits[c & 0x0f];
        } else {
            target += byte;
        }
    }
    return target;
}

}  // namespace lumafort
