// The state record kept by the window's model: what each change writes, failures in a row carried
// over from a --once record, a record that cannot be written told once and never failing the
// update, and the heartbeat's pings after each update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_store.h"
#include "support/main_form_fixture.h"
#include "ui/state_recorder.h"

namespace lumafort {
namespace {

// Each Refresh first adds 60 seconds, so the nth refresh runs at kStart + 60n; the expected times
// below count from this.
constexpr std::int64_t kStart = 1797163260;
// Written as the heartbeat URL; a run of failures pings this URL with "/fail" on the path.
constexpr const char* kUrl = "https://hc-ping.example/abc";

// Keeps every JSON text it is given; while problem_ is non-empty, each write fails with that text
// and nothing is kept.
class RecordingTarget : public StateRecordTarget {
  public:
    bool WriteStateRecord(const std::string& json, std::string& problem) override {
        if (!problem_.empty()) {
            problem = problem_;
            return false;
        }
        written.push_back(json);
        return true;
    }
    StateRecord Last() const {
        StateRecord record;
        std::string problem;
        EXPECT_TRUE(ParseStateRecord(written.back(), record, problem)) << problem;
        return record;
    }

    std::vector<std::string> written;
    std::string problem_;
};

// busy makes StartPing refuse without recording the URL, as when an earlier ping is still out;
// failed is what the recorder is told about the last ping.
class RecordingPinger : public HeartbeatPinger {
  public:
    bool StartPing(const std::string& url) override {
        if (busy) {
            return false;
        }
        urls.push_back(url);
        return true;
    }
    bool LastPingFailed() const override { return failed; }

    std::vector<std::string> urls;
    bool busy = false;
    bool failed = false;
};

class StateRecorderTest : public MainFormTest {
  protected:
    // heartbeat is declared after pinger, so pinger is already constructed when heartbeat is built
    // from it.
    StateRecorderTest() : heartbeat(pinger) {}

    StateRecorderOptions Options(RecordWriter writer) {
        StateRecorderOptions options;
        options.writer = writer;
        options.program = "lumafort-dnsd";
        options.version = "9.9";
        options.pid = 1234;
        // The recorder reads the fixture's clock, so Refresh controls every recorded time.
        options.now = [this] { return now; };
        options.tell = [this](const std::string& line) { told.push_back(line); };
        return options;
    }

    // The recorder sees only the state changes made after it is registered here.
    void Attach(StateRecorder& recorder) {
        recorder.SetHeartbeat(heartbeat);
        form.AddStateObserver(recorder);
    }

    // A non-zero challenge result makes the update fail with that number in its message; 0 lets it
    // succeed.
    void Fail() { transport.challengeResult = 12029; }
    void Answer() { transport.challengeResult = 0; }
    void Refresh() {
        now += 60;
        form.Action_Refresh();
    }

    std::int64_t now = kStart;
    RecordingTarget target;
    RecordingPinger pinger;
    Heartbeat heartbeat;
    std::vector<std::string> told;
};

// Trace: StoreSettings records NoUpdateYet, the refresh at +60 succeeds and pings the URL, the
// failure at +120 is not announced, the second in a row at +180 sends the /fail ping, a third
// sends nothing, and the next success pings the plain URL again and clears the run.
TEST_F(StateRecorderTest, ServiceRecordFollowsEachUpdate) {
    StateRecorder recorder(target, Options(RecordWriter::Service));
    Attach(recorder);
    ASSERT_EQ(WriteSettingsText(registry, kHeartbeatUrlValue, kUrl), kRegistrySuccess);
    StoreSettings("home", "secret");
    EXPECT_EQ(target.Last().state, RecordedState::NoUpdateYet);
    Refresh();
    StateRecord record = target.Last();
    EXPECT_EQ(record.state, RecordedState::Registered);
    EXPECT_EQ(record.registeredAddress, "192.0.2.7");
    EXPECT_EQ(record.lastAcknowledgement, kStart + 60);
    EXPECT_EQ(record.lastAttempt, kStart + 60);
    EXPECT_EQ(record.nextDue, kStart + 60 + 15 * 60);
    EXPECT_EQ(record.pid, 1234);
    EXPECT_EQ(record.writer, RecordWriter::Service);
    EXPECT_EQ(pinger.urls, std::vector<std::string>{kUrl});

    Fail();
    Refresh();
    record = target.Last();
    EXPECT_EQ(record.state, RecordedState::Failing);
    EXPECT_EQ(record.failuresInRow, 1);
    EXPECT_EQ(record.failingSince, kStart + 120);
    EXPECT_EQ(record.lastFailure, "Error occurred while sending challenge: 12029");
    // While failing, the last acknowledgement and the registered address stay those of the last
    // success.
    EXPECT_EQ(record.lastAcknowledgement, kStart + 60);
    EXPECT_EQ(record.registeredAddress, "192.0.2.7");
    EXPECT_EQ(pinger.urls.size(), 1u) << "one failure is not announced";

    Refresh();
    EXPECT_EQ(target.Last().failuresInRow, 2);
    EXPECT_EQ(target.Last().failingSince, kStart + 120);
    ASSERT_EQ(pinger.urls.size(), 2u);
    EXPECT_EQ(pinger.urls[1], std::string(kUrl) + "/fail");

    Refresh();
    EXPECT_EQ(pinger.urls.size(), 2u) << "the run of failures is announced once";
    Answer();
    Refresh();
    EXPECT_EQ(target.Last().failuresInRow, 0);
    EXPECT_FALSE(target.Last().failingSince.has_value());
    EXPECT_EQ(pinger.urls.back(), kUrl);
    EXPECT_TRUE(told.empty());
}

// The carried-over record already has one failure, so this run's first failure makes two; it keeps
// the earlier start of the run, the acknowledgement and the address, and is announced at once.
TEST_F(StateRecorderTest, OnceCarriesFailuresInRowOver) {
    StateRecord previous;
    previous.state = RecordedState::Failing;
    previous.failuresInRow = 1;
    previous.failingSince = kStart - 900;
    previous.lastAcknowledgement = kStart - 1800;
    previous.registeredAddress = "192.0.2.1";
    StateRecorder recorder(target, Options(RecordWriter::Once));
    // Carried over before Attach, so the first state change the recorder sees already counts from
    // the earlier run.
    recorder.CarryOver(previous);
    Attach(recorder);
    ASSERT_EQ(WriteSettingsText(registry, kHeartbeatUrlValue, kUrl), kRegistrySuccess);
    StoreSettings("home", "secret");
    Fail();
    Refresh();
    const StateRecord record = target.Last();
    EXPECT_EQ(record.failuresInRow, 2);
    EXPECT_EQ(record.failingSince, kStart - 900);
    EXPECT_EQ(record.lastAcknowledgement, kStart - 1800);
    EXPECT_EQ(record.registeredAddress, "192.0.2.1");
    EXPECT_EQ(record.writer, RecordWriter::Once);
    EXPECT_EQ(record.nextDue, kStart + 60 + 15 * 60);
    EXPECT_EQ(pinger.urls, std::vector<std::string>{std::string(kUrl) + "/fail"});
}

// The busy second failure sends nothing, and the third finds the pinger free and sends /fail.
// After a ping is reported failed, the fourth failure sends /fail again, so a run counts as
// announced only once a ping starts and does not fail.
TEST_F(StateRecorderTest, AFailedFailPingIsSentAgainAtTheNextFailure) {
    StateRecorder recorder(target, Options(RecordWriter::Service));
    Attach(recorder);
    ASSERT_EQ(WriteSettingsText(registry, kHeartbeatUrlValue, kUrl), kRegistrySuccess);
    StoreSettings("home", "secret");
    Fail();
    Refresh();
    pinger.busy = true;  // the ping of an earlier update is still outstanding
    Refresh();
    EXPECT_TRUE(pinger.urls.empty());
    pinger.busy = false;
    Refresh();
    ASSERT_EQ(pinger.urls.size(), 1u);
    pinger.failed = true;
    Refresh();
    ASSERT_EQ(pinger.urls.size(), 2u);
    EXPECT_EQ(pinger.urls[1], std::string(kUrl) + "/fail");
}

// Two refreshes fail to write but only one line is told, the update still ends acknowledged, and
// writes resume once the target accepts them.
TEST_F(StateRecorderTest, ARecordThatCannotBeWrittenIsToldOnceAndCostsTheUpdateNothing) {
    target.problem_ = "Read-only file system";
    StateRecorder recorder(target, Options(RecordWriter::Service));
    Attach(recorder);
    StoreSettings("home", "secret");
    Refresh();
    Refresh();
    EXPECT_EQ(form.LastOutcome()->kind, UpdateOutcome::Kind::Acknowledged);
    EXPECT_EQ(told, std::vector<std::string>{
                        "The state record could not be written: Read-only file system"});
    target.problem_.clear();
    Refresh();
    EXPECT_EQ(target.Last().state, RecordedState::Registered);
}

TEST_F(StateRecorderTest, NoSettingsAreRecorded) {
    StateRecorder recorder(target, Options(RecordWriter::Service));
    Attach(recorder);
    // With no settings stored, starting the form records NotConfigured.
    Start();
    EXPECT_EQ(target.Last().state, RecordedState::NotConfigured);
}

// "/fail" is added to the end of the path, ahead of any query or fragment.
TEST(HeartbeatUrl, FailGoesOnThePathBeforeAnyQuery) {
    EXPECT_EQ(HeartbeatFailUrl("https://hc-ping.example/abc"), "https://hc-ping.example/abc/fail");
    EXPECT_EQ(HeartbeatFailUrl("https://kuma.example/api/push/T0k?status=up&msg=OK"),
              "https://kuma.example/api/push/T0k/fail?status=up&msg=OK");
    EXPECT_EQ(HeartbeatFailUrl("http://h/p#x"), "http://h/p/fail#x");
}

// Empty text raises no problem; other schemes, a missing scheme, a blank or line break, and a very
// long address are refused.
TEST(HeartbeatUrl, TakesOnlyWebAddresses) {
    EXPECT_EQ(HeartbeatUrlProblem(""), "");
    EXPECT_EQ(HeartbeatUrlProblem("https://hc-ping.example/abc"), "");
    EXPECT_EQ(HeartbeatUrlProblem("http://127.0.0.1:8080/ping/abc"), "");
    for (const std::string& bad :
         std::vector<std::string>{"ftp://x/", "hc-ping.example/abc", "https://a b/", "https://x/\n",
                                  "file:///etc/passwd", "https://x/" + std::string(3000, 'a')}) {
        EXPECT_NE(HeartbeatUrlProblem(bad), "") << bad;
    }
}

}  // namespace
}  // namespace lumafort
