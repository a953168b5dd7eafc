// The request target of an update request: nothing that could end the request line or be
// dropped or rewritten by a client reaches the wire, and the server decodes it back to the object.
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "protocol/http_request_format.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;  // the target writes upper-case digits only
}

// What an origin server recovers; nothing when a "%" is not followed by two hex digits.
std::optional<std::string> PercentDecoded(const std::string& target) {
    std::string text;
    for (std::size_t i = 0; i < target.size(); ++i) {
        if (target[i] != '%') {
            text += target[i];
            continue;
        }
        if (i + 2 >= target.size()) {
            return std::nullopt;
        }
        const int high = HexValue(target[i + 1]);
        const int low = HexValue(target[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        text += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return text;
}

// A segment that is only "." or "..", which clients resolve away.
bool HasDotSegment(const std::string& target) {
    std::size_t start = 0;
    while (start <= target.size()) {
        std::size_t end = target.find('/', start);
        if (end == std::string::npos) {
            end = target.size();
        }
        const std::string segment = target.substr(start, end - start);
        if (start > 0 && (segment == "." || segment == "..")) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string object(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> target = lumafort::RequestTarget(object);
    const bool forbidden = object.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
    FUZZ_CHECK(target.has_value() == !forbidden);
    if (!target) {
        return 0;
    }
    FUZZ_CHECK(!target->empty() && target->front() == '/');
    for (const char byte : *target) {
        const auto c = static_cast<unsigned char>(byte);
        FUZZ_CHECK(c > 0x20 && c < 0x7f && c != '#' && c != '\\');
    }
    FUZZ_CHECK(!HasDotSegment(*target));
    const std::optional<std::string> decoded = PercentDecoded(*target);
    FUZZ_CHECK(decoded.has_value());
    const std::string expected = !object.empty() && object.front() == '/' ? object : "/" + object;
    FUZZ_CHECK(*decoded == expected);
    return 0;
}
