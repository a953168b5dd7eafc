// Updates asked for by network events and wake-ups: the quiet period, the spacing, what a failed
// or declined update does to the next event, and when nothing may run at all.
#include "support/main_form_fixture.h"

namespace lumafort {
namespace {

// The cause lines an event-driven cycle logs first. Play counts an update start only when one of
// these is the first new message.
constexpr const char* kNetworkChangeText = "Network change detected; updating.";
constexpr const char* kResumeText = "Resumed from sleep; updating.";
// Play's clock resolution. A timer due at 2000 ms fires at the first step whose time is at least
// 2000.
constexpr std::int64_t kStepMs = 100;

// The three server steps only change the fake transport's answer for every later request; they
// send nothing themselves.
enum class Step { NetworkEvent, ResumeEvent, Refresh, ServerGone, ServerFails, ServerDeclines };

struct TimedStep {
    std::int64_t atMs;
    Step step;
};

// lengthMs is an inclusive bound: Play handles both time 0 and lengthMs, which is lengthMs / 100 +
// 1 steps.
struct Timeline {
    const char* name;
    std::vector<TimedStep> steps;
    std::int64_t lengthMs;
    // When each event-driven update started, in milliseconds from the first step.
    std::vector<std::int64_t> updateStartsMs;
};

// Every timeline starts with stored settings, and its time origin is the clock at construction.
class UpdateSoon : public MainFormTest {
  public:
    UpdateSoon() {
        StoreSettings("home.nodara.example", "secret");
        Begin();
    }

  protected:
    // Plays the steps against the model, moving the clock in small steps and firing the
    // update-soon timer when the view would; records when each event-driven update started.
    std::vector<std::int64_t> Play(const std::vector<TimedStep>& steps, std::int64_t lengthMs) {
        std::vector<std::int64_t> starts;
        std::size_t next = 0;
        // Each step applies the steps that are due, then records any new timer start, then fires
        // the update-soon timer if its due time has come. The clock moves only after that, so a
        // step at atMs sees the clock at startMs_ + atMs.
        for (std::int64_t now = 0; now <= lengthMs; now += kStepMs) {
            while (next < steps.size() && steps[next].atMs <= now) {
                Apply(steps[next++].step);
            }
            NoteTimerStart();
            // timerDueMs_ is in clock time; subtracting startMs_ puts it in Play's time, as now
            // is.
            if (view.timers[WindowTimer::UpdateSoon] && now >= timerDueMs_ - startMs_) {
                const std::size_t before = Messages().size();
                form.Timer_UpdateSoonTimer();
                // The handler may start the timer again, for example to wait out the spacing, so
                // the new due time is taken at once.
                NoteTimerStart();
                // A firing that logs no cause line, because it declined or only rescheduled, is
                // not counted as a start.
                if (Messages().size() > before && IsCauseLine(Messages()[before])) {
                    starts.push_back(now);
                }
            }
            // This also runs after the last step, so a Play of 10'000 ms moves the clock 10'100
            // ms.
            clock.Advance(kStepMs);
        }
        return starts;
    }

    // Resets Play's time origin to the current clock, so a second Play can count from 0.
    void Begin() { startMs_ = clock.elapsedMs; }

    int NetworkLines() const {
        int count = 0;
        for (const std::string& line : Messages()) {
            count += IsCauseLine(line) ? 1 : 0;
        }
        return count;
    }

  private:
    static bool IsCauseLine(const std::string& line) {
        return line == kNetworkChangeText || line == kResumeText;
    }

    void Apply(Step step) {
        switch (step) {
            case Step::NetworkEvent:
                return form.RequestUpdateSoon(UpdateCause::NetworkChange);
            case Step::ResumeEvent:
                return form.RequestUpdateSoon(UpdateCause::Resume);
            case Step::Refresh:
                return form.Action_Refresh();
            case Step::ServerGone:
                // 12029 is the code the failure table names CannotConnect: the server was never
                // reached.
                transport.challengeResult = 12029;
                return;
            case Step::ServerFails:
                transport.challengeResult = 500;
                return;
            case Step::ServerDeclines:
                // A declining answer. Later in this file the body is set back to an ack with
                // address and host.
                transport.authBody = "nak\n";
                return;
        }
    }

    // timerStarts counts how often the view started the timer. A new count means a restart, whose
    // due time is now plus the delay given. So events at 0, 500, 1200 and 1900 ms each push the
    // due time, and the update starts at 1900 + 2000 = 3900.
    void NoteTimerStart() {
        if (view.timerStarts[WindowTimer::UpdateSoon] != seenStarts_) {
            seenStarts_ = view.timerStarts[WindowTimer::UpdateSoon];
            timerDueMs_ = clock.elapsedMs + view.timerDelaysMs[WindowTimer::UpdateSoon];
        }
    }

    std::int64_t startMs_ = 0;
    std::int64_t timerDueMs_ = 0;
    int seenStarts_ = 0;
};

class UpdateSoonTimeline : public UpdateSoon, public ::testing::WithParamInterface<Timeline> {};

TEST_P(UpdateSoonTimeline, StartsEventDrivenUpdatesAtTheRightMoments) {
    const Timeline& timeline = GetParam();
    EXPECT_EQ(Play(timeline.steps, timeline.lengthMs), timeline.updateStartsMs);
}

using enum Step;
// The table shows these rules. An update comes 2 s after the last event. Updates are then spaced
// 60 s apart, so events at 10, 30 and 45 s fold into one at 2 + 60 = 62 s. A server never reached
// lifts the spacing (20 + 2 = 22 s), while a failure with the network present keeps it. A decline
// stops event updates for the rest of the 180 s. A refresh logs no cause line and leaves no event
// pending.
INSTANTIATE_TEST_SUITE_P(
    Rules, UpdateSoonTimeline,
    ::testing::Values(
        Timeline{"OneEventWaitsTwoQuietSeconds", {{0, NetworkEvent}}, 10'000, {2'000}},
        Timeline{
            "ABurstSettlesIntoOneUpdate",
            {{0, NetworkEvent}, {500, NetworkEvent}, {1'200, NetworkEvent}, {1'900, NetworkEvent}},
            10'000,
            {3'900}},
        Timeline{"EventsInsideTheMinuteFoldIntoOneUpdateAtItsEnd",
                 {{0, NetworkEvent},
                  {10'000, NetworkEvent},
                  {30'000, ResumeEvent},
                  {45'000, NetworkEvent}},
                 120'000,
                 {2'000, 62'000}},
        Timeline{"AnEventAfterTheMinuteUpdatesTwoSecondsLater",
                 {{0, NetworkEvent}, {90'000, NetworkEvent}},
                 120'000,
                 {2'000, 92'000}},
        Timeline{
            "NoNetworkLetsTheNextEventTryAtOnce",
            {{0, ServerGone}, {0, ResumeEvent}, {20'000, NetworkEvent}, {23'000, NetworkEvent}},
            120'000,
            {2'000, 22'000, 25'000}},
        Timeline{"AFailureWithTheNetworkThereKeepsTheSpacing",
                 {{0, ServerFails}, {0, NetworkEvent}, {10'000, NetworkEvent}},
                 120'000,
                 {2'000, 62'000}},
        Timeline{
            "DeclinedMeansNoEarlyUpdateAgain",
            {{0, ServerDeclines}, {0, NetworkEvent}, {5'000, NetworkEvent}, {90'000, NetworkEvent}},
            180'000,
            {2'000}},
        Timeline{
            "ARefreshCoversTheEventsBeforeIt", {{0, NetworkEvent}, {1'000, Refresh}}, 10'000, {}}),
    [](const ::testing::TestParamInfo<Timeline>& info) { return std::string(info.param.name); });

// The first event-driven update fails with `result`; a second event comes 20 s after the first.
struct FailureCase {
    const char* name;
    HttpResult result;
    // Either 22'000, the second event's own 2 s wait, or 62'000, the first update plus the 60 s
    // spacing.
    std::int64_t secondStartMs;
};

// By its name: gtest would otherwise print the bytes of the struct, its padding included.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

class UpdateSoonAfterFailure : public UpdateSoon,
                               public ::testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateSoonAfterFailure, OnlyAServerNeverReachedLetsTheNextEventTryAtOnce) {
    transport.challengeResult = GetParam().result;
    EXPECT_EQ(Play({{0, NetworkEvent}, {20'000, NetworkEvent}}, 120'000),
              (std::vector<std::int64_t>{2'000, GetParam().secondStartMs}));
}

// Only a name that did not resolve and a connection that could not be made lift the spacing.
// Time-outs, resets and HTTP errors keep it.
INSTANTIATE_TEST_SUITE_P(
    Results, UpdateSoonAfterFailure,
    ::testing::Values(
        FailureCase{"NameNotResolved", 12007, 22'000}, FailureCase{"CannotConnect", 12029, 22'000},
        // A time-out may mean a slow server that did get the request.
        FailureCase{"TimedOut", 12002, 62'000}, FailureCase{"ConnectionReset", 12031, 62'000},
        FailureCase{"ServerError", 500, 62'000}, FailureCase{"NotFound", 404, 62'000}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Two seconds after a resume, one ordinary cycle runs. Its cause line is four from the end,
// followed by the sent line, one more line and the registration line.
TEST_F(UpdateSoon, RunsTheOrdinaryCycleAfterALineNamingTheCause) {
    form.RequestUpdateSoon(UpdateCause::Resume);
    clock.Advance(2'000);
    form.Timer_UpdateSoonTimer();
    const std::vector<std::string> lines = Messages();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 4], kResumeText);
    EXPECT_EQ(lines[lines.size() - 3].rfind("DNS msg sent at: ", 0), 0u);
    EXPECT_EQ(lines.back(),
              "Hostname home.nodara.example has been registered with IP address 192.0.2.7");
    EXPECT_EQ(transport.Updates(), 1);
    Tick();
    EXPECT_EQ(Countdown(), "0:14:59 to go");  // the interval counts from this update
}

// The first Play declines at 2'000 ms and moves the clock 10'100 ms. After a new password is
// accepted, an event at the second Play's 0 still waits out the spacing: 62'000 - 10'100 = 51'900.
TEST_F(UpdateSoon, AcceptingAPasswordAfterADeclineLetsEventsThroughAgain) {
    transport.authBody = "nak\n";
    EXPECT_EQ(Play({{0, NetworkEvent}, {5'000, NetworkEvent}}, 10'000),
              (std::vector<std::int64_t>{2'000}));
    transport.authBody = "ack\n192.0.2.7\nhome.nodara.example\n";
    form.EditTextChanged(EditField::Password, "right");
    form.Action_AcceptChanges();
    Begin();
    // Still within the spacing of the declined update, two seconds in, ten seconds before.
    EXPECT_EQ(Play({{0, NetworkEvent}}, 70'000),
              (std::vector<std::int64_t>{2'000 + 60'000 - 10'100}));
}

// Nothing runs without stored settings, before the start-up update, or when switched off.
class UpdateSoonHeldBack : public MainFormTest {
  protected:
    // Asks with both causes, then fires the timer directly after 120 s, whether or not the view
    // has it running.
    void RequestAndWait() {
        form.RequestUpdateSoon(UpdateCause::NetworkChange);
        form.RequestUpdateSoon(UpdateCause::Resume);
        clock.Advance(120'000);
        form.Timer_UpdateSoonTimer();
    }
    // Checks that nothing happened: no timer left running, no update sent, and no cause line
    // logged.
    void ExpectNothingSent() {
        EXPECT_FALSE(view.timers[WindowTimer::UpdateSoon]);
        EXPECT_EQ(transport.Updates(), 0);
        for (const std::string& line : Messages()) {
            EXPECT_NE(line, kNetworkChangeText);
            EXPECT_NE(line, kResumeText);
        }
    }
};

// Started without stored settings.
TEST_F(UpdateSoonHeldBack, WithoutStoredSettings) {
    Start();
    RequestAndWait();
    ExpectNothingSent();
}

// FormCreate without the start-up timer firing. A request at this point must not even start the
// update-soon timer.
TEST_F(UpdateSoonHeldBack, BeforeTheStartUpUpdate) {
    StoreSettings("home.nodara.example", "secret");
    TMainAppForm restarted({view, transport, clock, registry, table});
    restarted.FormCreate({"/h"});
    const int before = transport.Updates();
    restarted.RequestUpdateSoon(UpdateCause::NetworkChange);
    EXPECT_FALSE(view.timers[WindowTimer::UpdateSoon]);
    EXPECT_EQ(transport.Updates(), before);
}

// The switch is written as a DWORD 0 and reloaded before any request is made.
TEST_F(UpdateSoonHeldBack, WhenTheStoreSwitchesItOff) {
    StoreSettings("home.nodara.example", "secret");
    registry.Put(kSettingsKeyPath, "UpdateOnNetworkChange", RegistryType::Dword, {0, 0, 0, 0});
    form.Action_LoadSettings();
    EXPECT_FALSE(form.UpdateOnNetworkChange());
    RequestAndWait();
    ExpectNothingSent();
}

// The request comes while the switch is still on. The reload before the timer fires must cancel
// the update that is already waiting.
TEST_F(UpdateSoonHeldBack, SwitchedOffByAReloadWhileAnUpdateWaits) {
    StoreSettings("home.nodara.example", "secret");
    form.RequestUpdateSoon(UpdateCause::NetworkChange);
    ASSERT_EQ(WriteSettingsSwitch(registry, kUpdateOnNetworkChangeValue, false), kRegistrySuccess);
    form.Action_LoadSettings();
    clock.Advance(5'000);
    form.Timer_UpdateSoonTimer();
    EXPECT_EQ(transport.Updates(), 0);
}

// A body that cannot watch the network says so once, after the start-up message, whenever it
// found out; the program goes on with its interval updates.
TEST_F(MainFormTest, ANetworkWatchThatFailedIsSaidOnceAfterTheStartUpMessage) {
    constexpr const char* kWatchFailedText =
        "Cannot watch for network changes (error 8); updates come on the interval only.";
    // The watch fails before the start-up update. Its line is held back and is logged only after
    // the start-up message.
    Create();
    form.NetworkWatchFailed(8);
    EXPECT_TRUE(Messages().empty());
    clock.Advance(1000);
    form.Timer_InitialUpdateTimer();
    ASSERT_GE(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], std::string(kApplicationTitle) + " has been started.");
    EXPECT_EQ(Messages()[1], kWatchFailedText);

    // A failure reported after start-up is logged at once, and exactly once. The ticks after it
    // add no line.
    const std::size_t before = Messages().size();
    form.NetworkWatchFailed(8);
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_EQ(Messages().back(), kWatchFailedText);
    Tick(2);
    EXPECT_EQ(Messages().size(), before + 1);
}

}  // namespace
}  // namespace lumafort
