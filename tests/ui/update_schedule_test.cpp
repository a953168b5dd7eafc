// The start-up update, the countdown and its overdue rule, refresh, and the interval arrows.
#include <functional>
#include <tuple>
#include <utility>

#include "support/main_form_fixture.h"

namespace lumafort {
namespace {

using UpdateSchedule = MainFormTest;

TEST_F(UpdateSchedule, StartUpWithoutStoredSettingsPromptsAndUpdatesWithTheSentinelsLater) {
    Start();
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Lumafort Dynamic DNS Service has been started.",
                              "Registry values were not present, using defaults.",
                              "Please set initial settings, and click accept to save.",
                          }));
    EXPECT_EQ(view.labels[WindowLabel::LastUpdateTime], "No update sent.");
    EXPECT_FALSE(view.timers[WindowTimer::InitialUpdate]);
    EXPECT_TRUE(transport.objects.empty());

    Tick(15 * 60 - 1);
    EXPECT_EQ(transport.Updates(), 0);
    EXPECT_EQ(Countdown(), "0:00:01 to go");
    Tick();
    EXPECT_EQ(transport.objects.front(), "/challenge.php?u=vlgtkiu");
    EXPECT_EQ(transport.Updates(), 1);
}

TEST_F(UpdateSchedule, StartUpWithStoredSettingsUpdatesAtOnce) {
    StoreSettings("home.nodara.example", "secret");
    TMainAppForm restarted({view, transport, clock, registry, table});
    restarted.FormCreate({"/h"});
    clock.Advance(1000);
    restarted.Timer_InitialUpdateTimer();

    const auto& lines = restarted.Log().StatusMessages();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Lumafort Dynamic DNS Service has been started.");
    EXPECT_EQ(lines[1], "Settings successfully loaded from registry.");
    EXPECT_EQ(lines[2], "DNS msg sent at: 3/1/24 10:00:02 am");
    EXPECT_EQ(lines[3], "DNS msg ack received at: 3/1/24 10:00:02 am");
    EXPECT_EQ(lines[4],
              "Hostname home.nodara.example has been registered with IP address 192.0.2.7");
    EXPECT_EQ(transport.objects.back().rfind("/auth.php?u=home.nodara.example&p=$1$pepper12$", 0),
              0u);
}

TEST_F(UpdateSchedule, CountdownShowsNothingAndStartsNothingBeforeTheStartUpUpdate) {
    Create();
    form.Timer_UpdateTimeTimer();
    form.Timer_UpdateTimeTimer();
    EXPECT_EQ(Countdown(), "");
    EXPECT_TRUE(transport.objects.empty());
}

TEST_F(UpdateSchedule, CountdownWorkedExamples) {
    Start();  // the last attempt was at 10:00:01.000, 15 minutes in force
    clock.Advance(5 * 60 * 1000 + 30 * 1000 + 400);
    form.Timer_UpdateTimeTimer();
    EXPECT_EQ(Countdown(), "0:09:29 to go");  // 9:29.6 to go, truncated
    clock.Advance(1000);
    form.Timer_UpdateTimeTimer();
    EXPECT_EQ(Countdown(), "0:09:28 to go");
}

TEST_F(UpdateSchedule, HoursAreNotWrappedAt24) {
    Start();
    for (int i = 0; i < 99; ++i) {
        form.Action_IntervalUp();  // 15 minutes + 99 steps = 25 hours
    }
    form.EditTextChanged(EditField::Username, "h");
    form.EditTextChanged(EditField::Password, "p");
    form.Action_AcceptChanges();
    form.Action_Refresh();
    Tick();
    EXPECT_EQ(Countdown(), "24:59:59 to go");
}

TEST_F(UpdateSchedule, RefreshRunsAtOnceAndRestartsTheInterval) {
    Start();
    Tick(5 * 60);
    form.Action_Refresh();
    EXPECT_EQ(transport.Updates(), 1);
    Tick(15 * 60 - 1);
    EXPECT_EQ(transport.Updates(), 1);
    Tick();
    EXPECT_EQ(transport.Updates(), 2);
}

// The cycle's tray changes are sends to another process, during which the window takes sent
// messages: every way into a cycle, arriving then, finds the running cycle.
TEST_F(UpdateSchedule, NoEntryPointStartsACycleInsideACycle) {
    StoreSettings("home.nodara.example", "secret");
    view.trayChoice = TrayMenuItem::Refresh;
    view.trayChoiceMade = true;
    const std::pair<const char*, std::function<void()>> entries[] = {
        {"refresh", [&] { form.Action_Refresh(); }},
        {"tray menu",
         [&] {
             form.HandleMessage(kTrayCallbackMessage, 0,
                                static_cast<std::intptr_t>(kWmRButtonDown));
         }},
        {"tray command", [&] { form.RunCommand(TrayMenuItem::Refresh); }},
        {"start-up timer", [&] { form.RunTimer(WindowTimer::InitialUpdate); }},
        {"countdown due",
         [&] {
             clock.Advance(form.Settings().UpdateInterval / kFileTimeUnitsPerMillisecond);
             form.RunTimer(WindowTimer::UpdateTime);
         }},
        {"update soon",
         [&] {
             form.RequestUpdateSoon(UpdateCause::NetworkChange);
             clock.Advance(kUpdateSoonSpacingMs);
             form.RunTimer(WindowTimer::UpdateSoon);
         }},
    };
    for (const auto& [name, enter] : entries) {
        SCOPED_TRACE(name);
        transport.objects.clear();
        const std::size_t linesBefore = Messages().size();
        bool entered = false;
        transport.whileChallengeWaits = [&, enter = enter] {
            if (!entered) {
                entered = true;
                enter();
            }
        };
        form.Action_Refresh();
        transport.whileChallengeWaits = nullptr;
        ASSERT_TRUE(entered);
        EXPECT_EQ(transport.objects.size(), 2u);
        EXPECT_EQ(transport.Updates(), 1);
        int sentLines = 0;
        for (std::size_t i = linesBefore; i < Messages().size(); ++i) {
            sentLines += Messages()[i].rfind("DNS msg sent at: ", 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(sentLines, 1);
        EXPECT_FALSE(form.CycleRunning());
    }
    // The network event that came during a cycle still gets its update once the cycle is over.
    EXPECT_TRUE(view.timers[WindowTimer::UpdateSoon]);
}

TEST_F(UpdateSchedule, AcceptingAShorterIntervalCountsFromTheLastAttempt) {
    Start();
    for (int i = 0; i < 3; ++i) {
        form.Action_IntervalUp();
    }
    form.EditTextChanged(EditField::Username, "h");
    form.EditTextChanged(EditField::Password, "p");
    form.Action_AcceptChanges();
    form.Action_Refresh();  // 60 minutes in force from here
    Tick(20 * 60);
    form.Action_IntervalDown();
    form.Action_IntervalDown();
    form.Action_AcceptChanges();  // 30 minutes
    Tick();
    EXPECT_EQ(Countdown(), "0:09:59 to go");
}

TEST_F(UpdateSchedule, AnOverdueUpdateStartsAtTheNextTickAndTheLabelNeverGoesNegative) {
    Start();
    Tick(60);
    clock.Advance(3 * 60 * 60 * 1000);  // suspended for three hours
    form.Timer_UpdateTimeTimer();
    EXPECT_EQ(Countdown(), "0:00:00 to go");
    EXPECT_EQ(transport.Updates(), 1);
    Tick();
    EXPECT_EQ(Countdown(), "0:14:59 to go");
    EXPECT_EQ(transport.Updates(), 1);
}

// The clock set back some time after an attempt, with 15 minutes in force. Each body finds it
// on one of two paths: the countdown's tick (the window programs, a clock-set message) or the
// question how long to sleep (the services).
struct ClockSetBack {
    const char* name;
    int secondsAfterAttempt;
    std::int64_t setBackMs;
    // What follows from the set, on either path.
    const char* countdown;
    int secondsToUpdate;
};

// By its name: gtest would otherwise print the bytes of the struct, its padding included.
void PrintTo(const ClockSetBack& set, std::ostream* out) {
    *out << set.name;
}

enum class SchedulePath { Tick, Sleep };

class ClockSetBackTest
    : public MainFormTest,
      public ::testing::WithParamInterface<std::tuple<ClockSetBack, SchedulePath>> {};

TEST_P(ClockSetBackTest, TheNextUpdateComesAtMostOneIntervalAfterTheSet) {
    const auto& [set, path] = GetParam();
    Start();
    Tick(set.secondsAfterAttempt);
    clock.Advance(-set.setBackMs);
    if (path == SchedulePath::Sleep) {
        EXPECT_EQ(form.MillisecondsToNextUpdate(), set.secondsToUpdate * 1000);
    }
    form.Timer_UpdateTimeTimer();
    EXPECT_EQ(Countdown(), set.countdown);
    Tick(set.secondsToUpdate - 1);
    EXPECT_EQ(transport.Updates(), 0);
    Tick();
    EXPECT_EQ(transport.Updates(), 1);
}

constexpr std::int64_t kHourMs = 60 * 60 * 1000;
INSTANTIATE_TEST_SUITE_P(
    Sets, ClockSetBackTest,
    ::testing::Combine(
        ::testing::Values(
            // Back past the attempt: the countdown starts again from the set.
            ClockSetBack{"AnHourPastTheAttempt", 60, kHourMs, "0:15:00 to go", 15 * 60},
            ClockSetBack{"ADayPastTheAttempt", 5 * 60, 24 * kHourMs, "0:15:00 to go", 15 * 60},
            ClockSetBack{"JustPastTheAttempt", 60, 61 * 1000, "0:15:00 to go", 15 * 60},
            // Not as far back as the attempt: the wait grows by the jump, still within one
            // interval of the set.
            ClockSetBack{"HalfAMinute", 60, 30 * 1000, "0:14:30 to go", 14 * 60 + 30},
            ClockSetBack{"ToTheAttemptItself", 60, 60 * 1000, "0:15:00 to go", 15 * 60}),
        ::testing::Values(SchedulePath::Tick, SchedulePath::Sleep)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == SchedulePath::Tick ? "_Tick" : "_Sleep");
    });

// The countdown runs on, but the settings in force have no host name then, and a request for no
// host goes nowhere: the due update sends nothing and restarts the countdown.
TEST_F(UpdateSchedule, AFailedStartUpLoadStillLeavesACountdown) {
    registry.Put(kSettingsKeyPath, "Hostname", RegistryType::Dword, {1, 0, 0, 0});
    Create();
    clock.Advance(1000);
    EXPECT_THROW(form.Timer_InitialUpdateTimer(), SettingsError);
    Tick();
    EXPECT_EQ(Countdown(), "0:14:59 to go");
    Tick(15 * 60);
    EXPECT_TRUE(transport.objects.empty());
    EXPECT_EQ(view.labels[WindowLabel::LastUpdateTime], kNoUpdateSentText);
    EXPECT_EQ(Messages().back(), "Please set initial settings, and click accept to save.");
}

TEST_F(UpdateSchedule, IntervalArrows) {
    Start();
    EXPECT_EQ(form.FieldText(EditField::UpdateInterval), "every 15 minutes");
    EXPECT_FALSE(form.UnacceptedChanges());

    form.Action_IntervalDown();  // at the lower limit: nothing at all
    EXPECT_EQ(form.EditedUpdateInterval(), UpdateIntervalStep);
    EXPECT_FALSE(form.UnacceptedChanges());

    for (int i = 0; i < 95; ++i) {
        form.Action_IntervalUp();
    }
    EXPECT_EQ(form.FieldText(EditField::UpdateInterval), "every 1440 minutes");
    EXPECT_TRUE(form.UnacceptedChanges());
    EXPECT_EQ(form.Settings().UpdateInterval, UpdateIntervalStep);  // only after accepting
}

TEST_F(UpdateSchedule, AStoredIntervalOfTwentyMinutesStepsDownToFive) {
    registry.Put(kSettingsKeyPath, "UpdateInterval", RegistryType::Binary,
                 {0x39, 0x8e, 0xe3, 0x38, 0x50, 0xa9, 0xfa, 0xc0});  // -109205 - 20/1440
    Start();
    EXPECT_EQ(form.Settings().UpdateInterval, 12'000'000'000);
    EXPECT_EQ(form.FieldText(EditField::UpdateInterval), "every 15 minutes");
    form.Action_IntervalDown();
    EXPECT_EQ(form.EditedUpdateInterval(), 3'000'000'000);
    EXPECT_EQ(form.FieldText(EditField::UpdateInterval), "every 0 minutes");
}

}  // namespace
}  // namespace lumafort
