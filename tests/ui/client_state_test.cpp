// The client's state at a glance: what each cycle outcome makes of the state, the tray tip's
// second line and whether the user is told, the cut that keeps the tip within the tray record,
// and the window model feeding a sink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/main_form_fixture.h"
#include "ui/client_state.h"

namespace lumafort {
namespace {

// Every tray tip begins with this title and a line break, followed by the status line.
constexpr const char* kTitle = "Lumafort Dynamic DNS Service";
// Every Failed outcome in the stories carries this message, so each failure line ends with it.
constexpr const char* kChallengeFailure = "Error occurred while sending challenge: 12029";
// Warned puts this warning first, and the stories expect the first warning alone as the line and
// tip.
constexpr const char* kSharedWarning =
    "Warning: 100.64.7.7 is shared by your provider, not reachable from the internet.";

// Each Shown variant calls CycleFinished with false as its last argument where its plain twin
// passes true; the stories treat false as the window being shown.
enum class Event {
    NoSettings,
    SettingsStored,
    Start,
    Abandon,
    Ack,
    AckNoAddress,
    Fail,
    FailShown,
    AckShown,
    AckWarned,
    AckWarnedShown
};

// One event at a time of day, with the status, tray look, line and notice expected right after it.
struct Step {
    Event event;
    int hour;
    int minute;
    ClientStatus status;
    TrayLook look;
    const char* line;
    StatusNotice notice;
};

struct Story {
    const char* name;
    std::vector<Step> steps;
};

// Kind is left at its default, which the stories read as Registered; an empty address gives a line
// with no address.
UpdateOutcome Acknowledged(const char* address) {
    UpdateOutcome outcome;
    outcome.registeredAddress = address;
    return outcome;
}

// Two warnings are given so the tests can check that only the first becomes the line.
UpdateOutcome Warned(const char* address, const char* warning) {
    UpdateOutcome outcome = Acknowledged(address);
    outcome.warnings = {warning, "Warning: a second reason"};
    return outcome;
}

// A failed challenge with result 12029 and the given text, which the line quotes after "Update
// failed at …".
UpdateOutcome Failed(const char* message) {
    UpdateOutcome outcome;
    outcome.kind = UpdateOutcome::Kind::ChallengeFailed;
    outcome.result = 12029;
    outcome.failureMessage = message;
    return outcome;
}

// Turns an event into one ClientState call. Settings, start and abandon events return no notice,
// so only cycle results can produce one.
StatusNotice Apply(ClientState& state, Event event, const LocalTime& at) {
    switch (event) {
        case Event::NoSettings:
            state.SettingsFound(false);
            return StatusNotice::None;
        case Event::SettingsStored:
            state.SettingsFound(true);
            return StatusNotice::None;
        case Event::Start:
            state.CycleStarted();
            return StatusNotice::None;
        case Event::Abandon:
            state.CycleAbandoned();
            return StatusNotice::None;
        case Event::Ack:
            return state.CycleFinished(Acknowledged("203.0.113.7"), at, true);
        case Event::AckNoAddress:
            return state.CycleFinished(Acknowledged(""), at, true);
        case Event::Fail:
            return state.CycleFinished(Failed(kChallengeFailure), at, true);
        case Event::FailShown:
            return state.CycleFinished(Failed(kChallengeFailure), at, false);
        case Event::AckShown:
            return state.CycleFinished(Acknowledged("203.0.113.7"), at, false);
        case Event::AckWarned:
            return state.CycleFinished(Warned("100.64.7.7", kSharedWarning), at, true);
        case Event::AckWarnedShown:
            return state.CycleFinished(Warned("100.64.7.7", kSharedWarning), at, false);
    }
    // Never reached for the listed events; it keeps every path returning a value.
    return StatusNotice::None;
}

// Twenty-four-hour times with a leading zero make the story lines read "09:00". The other tests
// pass default formats and get "12:01 pm".
TEST(ClientState, CycleOutcomesGiveStateLineAndNotice) {
    using S = ClientStatus;
    using L = TrayLook;
    using N = StatusNotice;
    RegionalFormats formats;
    formats.TwentyFourHour = true;
    formats.HourLeadingZero = true;
    // Each story checks the notice rules step by step. In the second story an ack at 11:46 is
    // followed by failures at 12:01, 12:16 and 12:31. The first failure's line has no "failing
    // since" part and gives no notice. The second names 12:01 as the start and returns Failing.
    // The third returns None. The ack without an address at 12:46 returns Back, because the
    // failure was announced while the window was hidden.
    const std::vector<Story> stories = {
        {"nothing stored, then stored and registered",
         {{Event::Start, 0, 0, S::Updating, L::Updating, "Updating\x85", N::None},
          {Event::NoSettings, 0, 0, S::NotConfigured, L::Failing, "No settings stored", N::None},
          {Event::SettingsStored, 0, 0, S::Waiting, L::Updating, "No update sent yet", N::None},
          {Event::Start, 0, 0, S::Updating, L::Updating, "Updating\x85", N::None},
          {Event::Ack, 12, 1, S::Registered, L::Registered, "Registered 203.0.113.7 at 12:01",
           N::None},
          // An error escaping a cycle (no memory for the hash) leaves the state it found.
          {Event::Start, 12, 16, S::Updating, L::Updating, "Updating\x85", N::None},
          {Event::Abandon, 12, 16, S::Registered, L::Registered, "Registered 203.0.113.7 at 12:01",
           N::None}}},
        {"one failure is not announced; the second in a row is, once; the ack is announced back",
         {{Event::Ack, 11, 46, S::Registered, L::Registered, "Registered 203.0.113.7 at 11:46",
           N::None},
          {Event::Fail, 12, 1, S::Failing, L::Failing,
           "Update failed at 12:01: Error occurred while sending challenge: 12029", N::None},
          {Event::Fail, 12, 16, S::Failing, L::Failing,
           "Update failed at 12:16 (failing since 12:01): Error occurred while sending "
           "challenge: 12029",
           N::Failing},
          {Event::Fail, 12, 31, S::Failing, L::Failing,
           "Update failed at 12:31 (failing since 12:01): Error occurred while sending "
           "challenge: 12029",
           N::None},
          {Event::Start, 12, 31, S::Updating, L::Updating, "Updating\x85", N::None},
          {Event::AckNoAddress, 12, 46, S::Registered, L::Registered, "Registered at 12:46",
           N::Back}}},
        {"a single failure between acks tells nothing",
         {{Event::Ack, 9, 0, S::Registered, L::Registered, "Registered 203.0.113.7 at 09:00",
           N::None},
          {Event::Fail, 9, 15, S::Failing, L::Failing,
           "Update failed at 09:15: Error occurred while sending challenge: 12029", N::None},
          {Event::Ack, 9, 30, S::Registered, L::Registered, "Registered 203.0.113.7 at 09:30",
           N::None}}},
        {"failures seen in the shown window are not announced, nor is their end",
         {{Event::Fail, 8, 0, S::Failing, L::Failing,
           "Update failed at 08:00: Error occurred while sending challenge: 12029", N::None},
          {Event::FailShown, 8, 15, S::Failing, L::Failing,
           "Update failed at 08:15 (failing since 08:00): Error occurred while sending "
           "challenge: 12029",
           N::None},
          {Event::Fail, 8, 30, S::Failing, L::Failing,
           "Update failed at 08:30 (failing since 08:00): Error occurred while sending "
           "challenge: 12029",
           N::None},
          {Event::Ack, 8, 45, S::Registered, L::Registered, "Registered 203.0.113.7 at 08:45",
           N::None}}},
        {"an announced failure that ends while the window is shown is not announced back",
         {{Event::Fail, 7, 0, S::Failing, L::Failing,
           "Update failed at 07:00: Error occurred while sending challenge: 12029", N::None},
          {Event::Fail, 7, 15, S::Failing, L::Failing,
           "Update failed at 07:15 (failing since 07:00): Error occurred while sending "
           "challenge: 12029",
           N::Failing},
          {Event::AckShown, 7, 30, S::Registered, L::Registered, "Registered 203.0.113.7 at 07:30",
           N::None},
          {Event::Fail, 7, 45, S::Failing, L::Failing,
           "Update failed at 07:45: Error occurred while sending challenge: 12029", N::None},
          {Event::Ack, 8, 0, S::Registered, L::Registered, "Registered 203.0.113.7 at 08:00",
           N::None}}},
        {"a warning is told when it first appears, not at every interval it stays",
         {{Event::AckWarned, 10, 0, S::Registered, L::Attention, kSharedWarning, N::Warning},
          {Event::Start, 10, 15, S::Updating, L::Updating, "Updating\x85", N::None},
          {Event::AckWarned, 10, 15, S::Registered, L::Attention, kSharedWarning, N::None},
          {Event::Fail, 10, 30, S::Failing, L::Failing,
           "Update failed at 10:30: Error occurred while sending challenge: 12029", N::None},
          {Event::AckWarned, 10, 45, S::Registered, L::Attention, kSharedWarning, N::None},
          {Event::Ack, 11, 0, S::Registered, L::Registered, "Registered 203.0.113.7 at 11:00",
           N::None},
          {Event::AckWarned, 11, 15, S::Registered, L::Attention, kSharedWarning, N::Warning}}},
        {"a warning seen in the shown window counts as told; an announced failure that ends in "
         "a warning is told as the warning",
         {{Event::AckWarnedShown, 6, 0, S::Registered, L::Attention, kSharedWarning, N::None},
          {Event::AckWarned, 6, 15, S::Registered, L::Attention, kSharedWarning, N::None},
          {Event::Fail, 6, 30, S::Failing, L::Failing,
           "Update failed at 06:30: Error occurred while sending challenge: 12029", N::None},
          {Event::Ack, 6, 45, S::Registered, L::Registered, "Registered 203.0.113.7 at 06:45",
           N::None},
          {Event::Fail, 7, 0, S::Failing, L::Failing,
           "Update failed at 07:00: Error occurred while sending challenge: 12029", N::None},
          {Event::Fail, 7, 15, S::Failing, L::Failing,
           "Update failed at 07:15 (failing since 07:00): Error occurred while sending "
           "challenge: 12029",
           N::Failing},
          {Event::AckWarned, 7, 30, S::Registered, L::Attention, kSharedWarning, N::Warning}}},
    };
    // Each story starts from a fresh ClientState. The two scoped traces name the story and the
    // step index of any mismatch.
    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        ClientState state;
        int index = 0;
        for (const Step& step : story.steps) {
            SCOPED_TRACE(index++);
            // The date is the same for every step and the seconds never appear in a line, so only
            // hour and minute matter.
            const LocalTime at{2026, 12, 13, step.hour, step.minute, 30, 0};
            EXPECT_EQ(Apply(state, step.event, at), step.notice);
            EXPECT_EQ(state.Status(), step.status);
            EXPECT_EQ(state.Look(), step.look);
            // None of the story lines is long enough to be cut, so the tip is exactly title, line
            // break and line.
            const StatusDisplay display = DisplayOf(state, formats);
            EXPECT_EQ(display.line, step.line);
            EXPECT_EQ(display.tip, std::string(kTitle) + "\n" + step.line);
        }
    }
}

// Only address-shaped text is kept: IPv4, IPv6 and IPv4-mapped IPv6. Markup, control sequences,
// line breaks, trailing words, names and zone-scoped addresses drop the address but keep
// "Registered at …".
TEST(ClientState, OnlyAnAddressFromTheReplyIsShown) {
    struct Case {
        const char* registered;
        const char* line;
    };
    const Case cases[] = {
        {"203.0.113.7", "Registered 203.0.113.7 at 12:01 pm"},
        {"2001:db8::7", "Registered 2001:db8::7 at 12:01 pm"},
        {"::ffff:203.0.113.7", "Registered ::ffff:203.0.113.7 at 12:01 pm"},
        {"<a href=\"http://example.net/\">click</a>", "Registered at 12:01 pm"},
        {"203.0.113.7\x1b]0;title\x07", "Registered at 12:01 pm"},
        {"203.0.113.7\r\nSTATUS=other", "Registered at 12:01 pm"},
        {"203.0.113.7 and more", "Registered at 12:01 pm"},
        {"localhost", "Registered at 12:01 pm"},
        {"fe80::1%eth0", "Registered at 12:01 pm"},
    };
    for (const Case& c : cases) {
        ClientState state;
        state.CycleFinished(Acknowledged(c.registered), {2026, 12, 13, 12, 1, 0, 0}, true);
        // Default formats give the 12-hour "12:01 pm".
        EXPECT_EQ(state.Line({}), c.line) << c.registered;
    }
}

// The failures straddle midnight, from 23:50 on the 12th to 00:05 on the 13th. The since-time from
// the earlier day carries its date, while the current time shows none.
TEST(ClientState, FailingSinceAnEarlierDayNamesTheDay) {
    ClientState state;
    state.CycleFinished(Failed("x"), {2026, 12, 12, 23, 50, 0, 0}, true);
    state.CycleFinished(Failed("x"), {2026, 12, 13, 0, 5, 0, 0}, true);
    EXPECT_EQ(state.Line({}), "Update failed at 12:05 am (failing since 12/12/26 11:50 pm): x");
}

// Room is the characters left for the line once the title and line break fill part of
// kTrayTipChars. A line of exactly room characters fills the record uncut, and one more character
// forces the cut.
TEST(ClientState, TipIsCutWithAnEllipsisWithinTheTrayRecord) {
    const std::string title = std::string(kTitle) + "\n";
    const std::size_t room = kTrayTipChars - title.size();
    struct Case {
        std::size_t lineChars;
        bool cut;
    };
    for (const Case& c : {Case{0, false}, Case{room - 1, false}, Case{room, false},
                          Case{room + 1, true}, Case{400, true}}) {
        SCOPED_TRACE(c.lineChars);
        std::string line;
        for (std::size_t i = 0; i < c.lineChars; ++i) {
            // Letters cycle a to z, so a substring taken at a wrong offset fails the comparison.
            line += static_cast<char>('a' + i % 26);
        }
        const std::string tip = TrayTip(line);
        EXPECT_LE(tip.size(), kTrayTipChars);
        ASSERT_EQ(tip.compare(0, title.size(), title), 0);
        if (c.cut) {
            EXPECT_EQ(tip.size(), kTrayTipChars);
            EXPECT_EQ(tip.back(), kEllipsis);
            EXPECT_EQ(tip.substr(title.size(), room - 1), line.substr(0, room - 1));
        } else {
            EXPECT_EQ(tip.substr(title.size()), line);
        }
    }
}

// The failure line carries the server's long message and runs past the tip's room.
TEST(ClientState, LongServerMessageIsCutInTheTip) {
    ClientState state;
    state.CycleFinished(Failed("DNS Server returned an unrecognized response.  Time: "
                               "12/13/26 12:01:07 pm and then some more words to overflow it"),
                        {2026, 12, 13, 12, 1, 7, 0}, true);
    const StatusDisplay display = DisplayOf(state, {});
    // The cut tip fills the record exactly, and the line itself carries the same cut, ending in
    // the ellipsis right after the server's time.
    EXPECT_EQ(display.tip.size(), kTrayTipChars);
    EXPECT_EQ(display.line,
              "Update failed at 12:01 pm: DNS Server returned an unrecognized response.  Time: "
              "12/13/26 12:01:07\x85");
}

// The window model feeding a sink that records what it is told.
class RecordingSink : public StatusSink {
  public:
    // Every display is kept in order, so a test can look at the last one or the one before it.
    void ShowStatus(const StatusDisplay& display) override { shown.push_back(display); }
    // The record is "kind|title|text". Failing and Warning name themselves, and every other notice
    // is recorded as "back".
    void ShowNotification(StatusNotice notice, const std::string& title,
                          const std::string& text) override {
        const char* kind = notice == StatusNotice::Failing   ? "failing|"
                           : notice == StatusNotice::Warning ? "warning|"
                                                             : "back|";
        notices.push_back(kind + title + "|" + text);
    }
    std::vector<StatusDisplay> shown;
    std::vector<std::string> notices;
};

// Each Update moves the fixture clock one minute before refreshing. With the fixture's clock, the
// first Update below registers at 10:01 am and each later one a minute on.
class StatusOfForm : public MainFormTest {
  protected:
    void Update() {
        clock.Advance(60'000);
        form.Action_Refresh();
    }
    RecordingSink sink;
};

// SetStatusSink shows the current display at once, before any cycle has run.
TEST_F(StatusOfForm, SinkFollowsTheCyclesAndIsToldOfTwoFailuresInARowAndTheWayBack) {
    form.SetStatusSink(sink);
    ASSERT_EQ(sink.shown.size(), 1U);
    EXPECT_EQ(sink.shown.back().line, "No update sent yet");
    EXPECT_EQ(sink.shown.back().tip, std::string(kTitle) + "\nNo update sent yet");
    EXPECT_EQ(sink.shown.back().look, TrayLook::Updating);
    Start();
    EXPECT_EQ(sink.shown.back().line, "No settings stored");
    EXPECT_EQ(sink.shown.back().look, TrayLook::Failing);
    form.EditTextChanged(EditField::Username, "home.nodara.example");
    form.EditTextChanged(EditField::Password, "secret");
    form.Action_AcceptChanges();
    Update();
    EXPECT_EQ(sink.shown.back().line, "Registered 192.0.2.7 at 10:01 am");
    EXPECT_EQ(sink.shown.back().look, TrayLook::Registered);
    // The refresh shows the updating display before the cycle's result.
    EXPECT_EQ(sink.shown[sink.shown.size() - 2].line, "Updating\x85");

    // Failures land at 10:02, 10:03 and 10:04. Only the second in a row, at 10:03, gives the
    // failing notice, and the success at 10:05 gives the back notice.
    transport.challengeResult = 12029;
    Update();
    Update();
    Update();
    EXPECT_EQ(sink.shown.back().line,
              "Update failed at 10:04 am (failing since 10:02 am): Error occurred while "
              "sending challenge: 12029");
    transport.challengeResult = 0;
    Update();
    // Exactly two notices: the third failure and the other successes told nothing.
    EXPECT_EQ(sink.notices,
              (std::vector<std::string>{
                  "failing|" + std::string(kTitle) +
                      "|Update failed at 10:03 am (failing since 10:02 am): Error occurred "
                      "while sending challenge: 12029",
                  "back|" + std::string(kTitle) + "|Registered 192.0.2.7 at 10:05 am"}));
}

// The stored preference goes to the transport with each update; the warnings follow the
// acknowledgement's lines, and the sink shows the attention look and the warning, told once.
TEST_F(StatusOfForm, ARegisteredAddressThatCannotReachThisMachineIsShownAndToldOnce) {
    // These values go in before the settings are stored and read. Each Update then hands them to
    // the transport, which records one preference per update.
    form.SetStatusSink(sink);
    registry.Put(kSettingsKeyPath, kAddressFamilyValue, RegistryType::Dword, {6, 0, 0, 0});
    registry.Put(kSettingsKeyPath, kUseTemporaryIpv6Value, RegistryType::Dword, {1, 0, 0, 0});
    registry.Put(kSettingsKeyPath, kInterfaceValue, RegistryType::String, {'w', 'g', '0', 0});
    StoreSettings("home.nodara.example", "secret");
    transport.authBody = "ack\n100.64.7.7\nhome.nodara.example\n";
    transport.route.serverAddress = "198.51.100.1";
    transport.route.interfaceName = "wg0";
    transport.route.interfaceKind = InterfaceKind::Tunnel;
    Update();
    // Both updates carry the same warning, but only the first gives a notice, because a warning
    // that stays is not told again.
    Update();
    ASSERT_EQ(transport.preferences.size(), 2U);
    EXPECT_EQ(transport.preferences[0].family, AddressFamily::Ipv6);
    EXPECT_TRUE(transport.preferences[0].useTemporaryIpv6);
    EXPECT_EQ(transport.preferences[0].interfaceName, "wg0");
    const std::vector<std::string> messages = Messages();
    ASSERT_GE(messages.size(), 4U);
    EXPECT_EQ(messages[messages.size() - 3],
              "Hostname home.nodara.example has been registered with IP address 100.64.7.7");
    EXPECT_EQ(messages[messages.size() - 2], kSharedWarning);
    EXPECT_EQ(messages.back(),
              "Warning: 100.64.7.7 was registered, but the update went through wg0, probably a "
              "VPN.");
    EXPECT_EQ(sink.shown.back().look, TrayLook::Attention);
    // The tip shows the first warning rather than the registration.
    EXPECT_EQ(sink.shown.back().tip, std::string(kTitle) + "\n" + kSharedWarning);
    EXPECT_EQ(sink.notices,
              (std::vector<std::string>{"warning|" + std::string(kTitle) + "|" + kSharedWarning}));
}

// The log keeps the server's text as it came, while the sink's line drops the address that is not
// address-shaped.
TEST_F(StatusOfForm, TheStatusLogKeepsTheServersLineAndTheSinkShowsNoTextOfIt) {
    form.SetStatusSink(sink);
    StoreSettings("home.nodara.example", "secret");
    transport.authBody = "ack\n<b>203.0.113.7</b>\nhome.nodara.example\n";
    Update();
    EXPECT_EQ(Messages().back(),
              "Hostname home.nodara.example has been registered with IP "
              "address <b>203.0.113.7</b>");
    EXPECT_EQ(sink.shown.back().line, "Registered at 10:01 am");
}

// Two failures while the window is open and a third after hiding give no notice, because failures
// seen in the shown window are not announced. The count still reaches 3.
TEST_F(StatusOfForm, NoNotificationWhileTheWindowIsShownOrWhenSwitchedOff) {
    form.SetStatusSink(sink);
    StoreSettings("home.nodara.example", "secret");
    transport.challengeResult = 12029;
    form.Action_Open();
    Update();
    Update();
    form.Action_Hide();
    Update();
    EXPECT_TRUE(sink.notices.empty());
    EXPECT_EQ(form.State().FailuresInRow(), 3);

    // The switch beside the settings turns them off; absent (as above) means on.
    registry.Put(kSettingsKeyPath, kNotificationsValue, RegistryType::Dword, {0, 0, 0, 0});
    // Reloading makes the stored 0 take effect, so two failures in a row after a success still
    // give no notice.
    form.Action_LoadSettings();
    EXPECT_FALSE(form.Notifications());
    transport.challengeResult = 0;
    Update();
    transport.challengeResult = 12029;
    Update();
    Update();
    EXPECT_TRUE(sink.notices.empty());
}

}  // namespace
}  // namespace lumafort
