// A clock that gives set times and a host that records what an update cycle writes.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/local_clock.h"
#include "protocol/update_cycle.h"

namespace lumafort::test {

// Gives the queued times in turn, then the last one again; its formats are set by the test.
class FixedClock : public LocalClock {
  public:
    explicit FixedClock(std::deque<LocalTime> times) : times_(std::move(times)) {}

    LocalTime Now() override {
        const LocalTime now = times_.front();
        if (times_.size() > 1) {
            times_.pop_front();
        }
        return now;
    }
    RegionalFormats Formats() override { return formats; }
    std::int64_t ElapsedMilliseconds() override { return 0; }

    RegionalFormats formats;

  private:
    std::deque<LocalTime> times_;
};

class RecordingCycleHost : public UpdateCycleHost {
  public:
    void AddStatusMessage(std::string_view text) override { messages.emplace_back(text); }
    void SetLastUpdateLabel(std::string_view text) override { label = text; }

    std::vector<std::string> messages;
    std::string label;
};

}  // namespace lumafort::test
