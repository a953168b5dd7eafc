// The countdown's pace: every second while the window shows; hidden, when the update is due and
// at least once a minute.
#include "ui/countdown_pace.h"

#include <gtest/gtest.h>

#include "support/main_form_fixture.h"

namespace lumafort {
namespace {

// One row of the pace table: whether the window shows, the time left to the next update (empty
// before the start-up update is scheduled), and the delay in milliseconds the rule must return.
struct PaceCase {
    const char* name;
    bool shown;
    std::optional<std::int64_t> toGoMs;
    std::int64_t nextTickMs;
};

// Lets gtest print a failing row by its name instead of as raw bytes.
void PrintTo(const PaceCase& pace, std::ostream* out) {
    *out << pace.name;
}

class CountdownPaceTest : public ::testing::TestWithParam<PaceCase> {};

TEST_P(CountdownPaceTest, NextTick) {
    const PaceCase& pace = GetParam();
    EXPECT_EQ(NextCountdownTickMs(pace.shown, pace.toGoMs), pace.nextTickMs);
}

// Together the rows give the rule. When the window shows, or nothing is scheduled, the delay is 1
// s. When hidden, the delay is the time to go, capped at 60 s and never below 1 s. So 42.5 s to go
// waits 42 500 ms, while 500 ms, 0 and overdue all wait 1 000 ms.
INSTANTIATE_TEST_SUITE_P(
    Table, CountdownPaceTest,
    ::testing::Values(PaceCase{"shown, fifteen minutes to go", true, 15 * 60'000, 1'000},
                      PaceCase{"shown, due now", true, 0, 1'000},
                      PaceCase{"shown, before the start-up update", true, std::nullopt, 1'000},
                      PaceCase{"hidden, before the start-up update", false, std::nullopt, 1'000},
                      PaceCase{"hidden, fifteen minutes to go", false, 15 * 60'000, 60'000},
                      PaceCase{"hidden, one minute and a bit to go", false, 60'001, 60'000},
                      PaceCase{"hidden, exactly a minute to go", false, 60'000, 60'000},
                      PaceCase{"hidden, 42.5 s to go", false, 42'500, 42'500},
                      PaceCase{"hidden, 1.5 s to go", false, 1'500, 1'500},
                      PaceCase{"hidden, half a second to go", false, 500, 1'000},
                      PaceCase{"hidden, due now", false, 0, 1'000},
                      PaceCase{"hidden, overdue", false, -5'000, 1'000},
                      PaceCase{"hidden, 25 hours to go", false, 25LL * 3'600'000, 60'000}),
    [](const ::testing::TestParamInfo<PaceCase>& info) {
        // gtest test names may hold only letters, digits and underscores, so every other character
        // becomes '_'. For example, "hidden, 42.5 s to go" turns into hidden__42_5_s_to_go.
        std::string name;
        for (const char c : std::string(info.param.name)) {
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name;
    });

// A hidden window paced by the rule: over a 15-minute interval it wakes about 16 times, not 900,
// and the update still starts within a second of its due time.
class HiddenCountdown : public MainFormTest {};

TEST_F(HiddenCountdown, WakesRarelyAndStillUpdatesOnTime) {
    StoreSettings("home.nodara.example", "secret");
    const int updatesBefore = transport.Updates();
    const std::int64_t dueMs = *form.MillisecondsToNextUpdate();
    std::int64_t sleptMs = 0;
    int wakeUps = 0;
    // The loop stops at the first update or after 1 000 wake-ups, so a rule that never fires
    // cannot hang the test.
    while (transport.Updates() == updatesBefore && wakeUps < 1'000) {
        const std::int64_t delayMs = NextCountdownTickMs(false, form.MillisecondsToNextUpdate());
        clock.Advance(delayMs);
        sleptMs += delayMs;
        ++wakeUps;
        // Advancing the clock and then firing the timer handler stands for one wake-up of the
        // hidden window.
        form.Timer_UpdateTimeTimer();
    }
    EXPECT_EQ(transport.Updates(), updatesBefore + 1);
    EXPECT_LE(wakeUps, 17);
    // The bounds let the update start up to one second before its due time, matching the rule's 1
    // s floor, but never after it.
    EXPECT_GE(sleptMs, dueMs - 1'000);
    EXPECT_LE(sleptMs, dueMs);
}

}  // namespace
}  // namespace lumafort
