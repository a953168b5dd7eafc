// The status log's wrap with any text and any width measurer (a font of random character widths,
// or widths that follow no rule at all): every display line fits the box unless it is one
// character wider than the box, the lines joined give the message back, a line broken at a blank
// hands that blank to the next line, and the log never holds more than its cap.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "ui/status_log.h"
#include "ui/status_wrap.h"

namespace lumafort {
namespace {

// Widths drawn from the input: per character, summed as a font would, or an arbitrary (but
// fixed) function of the whole text.
class FuzzedMeasure {
  public:
    explicit FuzzedMeasure(FuzzedDataProvider& input) {
        arbitrary_ = input.ConsumeIntegralInRange(0, 3) == 0;
        seed_ = input.ConsumeIntegral<std::uint32_t>();
        const int widest = input.ConsumeIntegralInRange(1, 300);
        for (int& width : widths_) {
            width = input.ConsumeIntegralInRange(0, widest);
        }
    }

    int operator()(std::string_view text) const {
        if (text.empty()) {
            return 0;  // nothing drawn, in every font
        }
        if (arbitrary_) {
            std::uint32_t hash = seed_;
            for (const char c : text) {
                hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
            }
            hash ^= static_cast<std::uint32_t>(text.size()) * 2654435761u;
            return static_cast<int>(hash % 400);
        }
        int sum = 0;
        for (const char c : text) {
            sum += widths_[static_cast<unsigned char>(c)];
        }
        return sum;
    }

  private:
    bool arbitrary_ = false;
    std::uint32_t seed_ = 0;
    std::array<int, 256> widths_{};
};

class MeasuringHost : public StatusLogHost {
  public:
    explicit MeasuringHost(const FuzzedMeasure& measure) : measure_(measure) {}
    int MeasureTextWidth(std::string_view text) override { return measure_(text); }
    int PointerYInWindow() override { return 0; }
    void RepaintWindow() override {}
    void StatusLineChanged(int, const std::string&) override {}
    void SliderThumbMoved(int top) override {
        FUZZ_CHECK(top >= kSliderTrackTopPx && top <= kSliderTrackBottomPx);
    }
    void FollowLastEntryChanged(bool) override {}

  private:
    const FuzzedMeasure& measure_;
};

std::vector<std::string_view> CheckedWrap(std::string_view message, const FuzzedMeasure& measure) {
    const std::vector<std::string_view> lines =
        WrapStatusMessage(message, kStatusLineWidthPx, measure);
    FUZZ_CHECK(!lines.empty());
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        FUZZ_CHECK(measure(line) <= kStatusLineWidthPx || line.size() == 1);
        if (i + 1 < lines.size()) {
            // Broken before a blank, which then begins the next line, or cut where the line
            // had no blank to break at.
            FUZZ_CHECK(!line.empty());
            FUZZ_CHECK(lines[i + 1].front() == ' ' || line.find(' ', 1) == std::string_view::npos);
        }
        joined += line;
    }
    FUZZ_CHECK(joined == message);
    return lines;
}

}  // namespace
}  // namespace lumafort

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumafort;
    FuzzedDataProvider input(data, size);
    const FuzzedMeasure measure(input);
    MeasuringHost host(measure);
    StatusLog log(host);
    const bool follow = input.ConsumeBool();
    if (!follow) {
        log.Action_FollowLastEntry();
    }
    while (input.remaining_bytes() > 0) {
        const std::string message = input.ConsumeRandomLengthString(2000);
        const std::vector<std::string_view> lines = CheckedWrap(message, measure);
        log.AddStatusMessage(message);
        const auto& stored = log.StatusMessages();
        FUZZ_CHECK(stored.size() <= kStatusStoreCapLines);
        // The newest lines are this message's lines.
        const std::size_t shown = std::min(lines.size(), stored.size());
        for (std::size_t i = 0; i < shown; ++i) {
            FUZZ_CHECK(stored[stored.size() - shown + i] == lines[lines.size() - shown + i]);
        }
        FUZZ_CHECK(log.StatusScrollPos() >= 0 &&
                   log.StatusScrollPos() < static_cast<int>(stored.size()));
        if (follow) {
            const int newestFour = static_cast<int>(stored.size()) - kVisibleStatusLines;
            FUZZ_CHECK(log.StatusScrollPos() == std::max(newestFour, 0));
        }
    }
    return 0;
}
