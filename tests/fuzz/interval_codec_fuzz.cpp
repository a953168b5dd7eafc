// The stored interval: any interval within the decodable range comes back to the millisecond,
// any eight stored bytes decode without overflow, and what decodes is written back the same.
#include <cstdint>
#include <cstring>
#include <optional>

#include "fuzz/fuzz_check.h"
#include "settings/interval_encoding.h"

namespace {

constexpr std::int64_t k100nsPerMs = 10'000;
constexpr std::int64_t k100nsPerDay = 86'400'000LL * k100nsPerMs;
// Days from 1601 to 1899, and the furthest day number the decoder takes.
constexpr std::int64_t kDaysTo1899 = 109'205;
constexpr std::int64_t kLargestDays = 10'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumafort;
    if (size < 8) {
        return 0;
    }
    IntervalBytes bytes;
    std::memcpy(bytes.data(), data, bytes.size());
    const std::optional<std::int64_t> decoded = DecodeInterval(bytes);
    if (decoded) {
        FUZZ_CHECK(*decoded % k100nsPerMs == 0);
        FUZZ_CHECK(DecodeInterval(EncodeInterval(*decoded)) == decoded);
    }

    std::int64_t interval;
    std::memcpy(&interval, data, sizeof interval);
    const std::optional<std::int64_t> back = DecodeInterval(EncodeInterval(interval));
    const std::int64_t days = interval / k100nsPerDay;
    if (days - kDaysTo1899 > -(kLargestDays - 2) && days - kDaysTo1899 < kLargestDays - 2) {
        // Whole milliseconds, the rest cut off toward zero.
        FUZZ_CHECK(back == interval - interval % k100nsPerMs);
    }
    return 0;
}
