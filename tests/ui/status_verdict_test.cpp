// The verdict of lumafort-dnsd --status: one table of record × time now × writer alive → exit code
// and line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ui/status_verdict.h"

namespace lumafort {
namespace {

// 2026-12-13 12:01:00 UTC.
constexpr std::int64_t kAck = 1797163260;
// One interval is 900 s, and it plays two parts: the recorded interval, and the gap from the
// acknowledgement at 12:01 to the failed attempt at 12:16.
constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kInterval = 15 * kMinute;

// Only Service rows get a nextDue in RecordOf. Once rows with a dead writer still judge OK while
// fresh, as in OnceFreshWithoutAnyProcess, so the writer's liveness decides nothing for them.
enum class Writer { Service, Once };

// One row of the table. The first six inputs are turned into a StateRecord by RecordOf;
// nowAfterAck and alive make up the context; code and line are the expected verdict.
struct VerdictCase {
    const char* name;
    RecordedState state;
    Writer writer;
    bool acknowledged;  // an acknowledgement at kAck
    int failures;       // failures in a row, the last at kAck + 15 min
    // Copied into record.warning unchanged. It is empty in every row except Warning, where it
    // becomes the text after the registration time.
    const char* warning;
    // Seconds added to kAck to form context.now. In acknowledged rows it is also the age: 65 gives
    // age=65s, and kInterval + 10 gives age=910s.
    std::int64_t nowAfterAck;
    // The answer writerAlive gives for pid 4242. Only Service rows turn a dead writer into
    // CRITICAL.
    bool alive;
    VerdictCode code;
    // The whole expected line, including the performance data after "|", compared exactly.
    const char* line;
};

// Makes gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const VerdictCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds the record a writer would leave. A failure overwrites the acknowledged lastAttempt with
// kAck + 900 (12:16). failingSince is kAck + 900 * (2 - failures): one failure gives 12:16 and two
// give kAck, 12:01, which matches "failing since 12:01". For Service rows, nextDue is lastAttempt
// + 900, so an acknowledgement alone is due at 12:16.
StateRecord RecordOf(const VerdictCase& c) {
    StateRecord record;
    record.state = c.state;
    record.program = "lumafort-dnsd";
    record.pid = 4242;
    record.writer = c.writer == Writer::Once ? RecordWriter::Once : RecordWriter::Service;
    record.intervalSeconds = kInterval;
    record.warning = c.warning;
    if (c.acknowledged) {
        record.registeredAddress = "203.0.113.7";
        record.lastAttempt = kAck;
        record.lastAcknowledgement = kAck;
    }
    if (c.failures > 0) {
        record.failuresInRow = c.failures;
        record.lastAttempt = kAck + kInterval;
        record.failingSince = kAck + kInterval * (2 - c.failures);
        record.lastFailure = "Error occurred while sending challenge: 7";
    }
    if (record.lastAttempt && c.writer == Writer::Service) {
        record.nextDue = *record.lastAttempt + kInterval;
    }
    return record;
}

class VerdictTable : public ::testing::TestWithParam<VerdictCase> {};

// Runs one row. The fake clock and the liveness callback both come from the row, so the verdict
// depends on nothing outside the table.
TEST_P(VerdictTable, GivesTheCodeAndTheLine) {
    const VerdictCase& c = GetParam();
    VerdictContext context;
    context.now = kAck + c.nowAfterAck;
    // The pid must be the 4242 that RecordOf stores, so the judge is shown to ask about the
    // recorded writer.
    context.writerAlive = [&](std::int64_t pid) {
        EXPECT_EQ(pid, 4242);
        return c.alive;
    };
    // A fake local time equal to UTC. kAck - 12 h - 1 min is midnight of the 13th, so kAck maps to
    // day 13 at 12:01 and kAck + 86400 to day 14. That day change is what makes
    // AcknowledgedYesterday print full dates.
    context.localTime = [](std::int64_t t) {
        LocalTime local;
        local.year = 2026;
        local.month = 12;
        local.day = 13 + static_cast<int>((t - (kAck - 12 * 3600 - kMinute)) / 86400);
        local.hour = static_cast<int>((t / 3600) % 24);
        local.minute = static_cast<int>((t / 60) % 60);
        return local;
    };
    const StatusVerdict verdict = JudgeStateRecord(RecordOf(c), context);
    EXPECT_EQ(verdict.code, c.code);
    EXPECT_EQ(verdict.line, c.line);
}

// Named booleans, so the alive column of each row reads as a word.
constexpr auto kAlive = true;
constexpr auto kGone = false;
using S = RecordedState;

// The rows show the overdue grace. With nextDue at 12:16 (kAck + 900), now = kAck + 1200 is still
// OK, while kAck + 1203 is CRITICAL, "5 minutes ago". Age is measured from the acknowledgement
// when there is one; FailureNeverAcknowledged shows age=10s, which is now minus the attempt at
// kAck + 900.
INSTANTIATE_TEST_SUITE_P(
    Records, VerdictTable,
    ::testing::Values(
        VerdictCase{"Registered", S::Registered, Writer::Service, true, 0, "", 65, kAlive,
                    VerdictCode::Ok, "LUMAFORT DNS OK - registered 203.0.113.7 at 12:01 | age=65s"},
        VerdictCase{"RegisteredDueWithinGrace", S::Registered, Writer::Service, true, 0, "",
                    kInterval + 5 * kMinute, kAlive, VerdictCode::Ok,
                    "LUMAFORT DNS OK - registered 203.0.113.7 at 12:01 | age=1200s"},
        VerdictCase{"RegisteredOverdue", S::Registered, Writer::Service, true, 0, "",
                    kInterval + 5 * kMinute + 3, kAlive, VerdictCode::Critical,
                    "LUMAFORT DNS CRITICAL - overdue: the next update was due at 12:16, 5 "
                    "minutes ago; last: registered 203.0.113.7 at 12:01 | age=1203s"},
        VerdictCase{"WriterGone", S::Registered, Writer::Service, true, 0, "", 65, kGone,
                    VerdictCode::Critical,
                    "LUMAFORT DNS CRITICAL - lumafort-dnsd (pid 4242) is not running; last: "
                    "registered 203.0.113.7 at 12:01 | age=65s"},
        VerdictCase{"OnceFreshWithoutAnyProcess", S::Registered, Writer::Once, true, 0, "",
                    kInterval + 4 * kMinute, kGone, VerdictCode::Ok,
                    "LUMAFORT DNS OK - registered 203.0.113.7 at 12:01 | age=1140s"},
        VerdictCase{"OnceOverdue", S::Registered, Writer::Once, true, 0, "",
                    kInterval + 6 * kMinute, kGone, VerdictCode::Critical,
                    "LUMAFORT DNS CRITICAL - overdue: the next update was due at 12:16, 6 "
                    "minutes ago; last: registered 203.0.113.7 at 12:01 | age=1260s"},
        VerdictCase{"Warning", S::RegisteredWithWarning, Writer::Service, true, 0,
                    "the address is a shared (carrier-grade NAT) one", 65, kAlive,
                    VerdictCode::Warning,
                    "LUMAFORT DNS WARNING - registered 203.0.113.7 at 12:01: the address is a "
                    "shared (carrier-grade NAT) one | age=65s"},
        VerdictCase{"OneFailureAfterAck", S::Failing, Writer::Service, true, 1, "", kInterval + 10,
                    kAlive, VerdictCode::Warning,
                    "LUMAFORT DNS WARNING - update failed at 12:16: Error occurred while sending "
                    "challenge: 7; last registered 203.0.113.7 at 12:01 | age=910s failures=1"},
        VerdictCase{"TwoFailures", S::Failing, Writer::Once, true, 2, "", kInterval + 10, kGone,
                    VerdictCode::Critical,
                    "LUMAFORT DNS CRITICAL - update failed at 12:16 (2 in a row, failing since "
                    "12:01): Error occurred while sending challenge: 7; last registered "
                    "203.0.113.7 at 12:01 | age=910s failures=2"},
        VerdictCase{"FailureNeverAcknowledged", S::Failing, Writer::Service, false, 1, "",
                    kInterval + 10, kAlive, VerdictCode::Critical,
                    "LUMAFORT DNS CRITICAL - update failed at 12:16: Error occurred while sending "
                    "challenge: 7 | age=10s failures=1"},
        VerdictCase{"UpdatingAfterAck", S::Updating, Writer::Service, true, 0, "", kInterval,
                    kAlive, VerdictCode::Ok,
                    "LUMAFORT DNS OK - registered 203.0.113.7 at 12:01 | age=900s"},
        VerdictCase{"UpdatingAfterTwoFailures", S::Updating, Writer::Service, true, 2, "",
                    kInterval + 10, kAlive, VerdictCode::Critical,
                    "LUMAFORT DNS CRITICAL - update failed at 12:16 (2 in a row, failing since "
                    "12:01): Error occurred while sending challenge: 7; last registered "
                    "203.0.113.7 at 12:01 | age=910s failures=2"},
        VerdictCase{"NoUpdateYet", S::NoUpdateYet, Writer::Service, false, 0, "", 1, kAlive,
                    VerdictCode::Unknown, "LUMAFORT DNS UNKNOWN - no update yet"},
        VerdictCase{"NotConfigured", S::NotConfigured, Writer::Service, false, 0, "", 1, kAlive,
                    VerdictCode::Critical,
                    "LUMAFORT DNS CRITICAL - not configured: no settings are stored "
                    "(lumafort-dnsd --configure)"},
        VerdictCase{"PasswordUndecryptable", S::PasswordUndecryptable, Writer::Once, false, 0, "",
                    1, kGone, VerdictCode::Critical,
                    "LUMAFORT DNS CRITICAL - the stored password cannot be decrypted on this "
                    "machine; store it again (lumafort-dnsd --configure)"},
        VerdictCase{"AcknowledgedYesterday", S::Registered, Writer::Once, true, 0, "", 24 * 3600,
                    kGone, VerdictCode::Critical,
                    "LUMAFORT DNS CRITICAL - overdue: the next update was due at 2026-12-13 "
                    "12:16, 1425 minutes ago; last: registered 203.0.113.7 at 2026-12-13 12:01 "
                    "| age=86400s"}),
    [](const ::testing::TestParamInfo<VerdictCase>& info) { return info.param.name; });

// With no record at all, the context is left default, since this line names no time and no
// process.
TEST(Verdict, NoRecordIsUnknown) {
    VerdictContext context;
    const StatusVerdict verdict = JudgeStateRecord(std::nullopt, context);
    EXPECT_EQ(verdict.code, VerdictCode::Unknown);
    EXPECT_EQ(verdict.line,
              "LUMAFORT DNS UNKNOWN - no state record: no client has run on this machine");
}

// The failure text carries a newline, a second status prefix and a "|". The expected line turns
// the newline into a space and "|" into "/". That way the text can neither start a line of its own
// nor add performance data. With no attempt time in the record, the line has no "at" time and no
// age, only failures=2.
TEST(Verdict, AFailureTextCannotBreakTheLine) {
    StateRecord record;
    record.state = RecordedState::Failing;
    record.writer = RecordWriter::Once;
    record.failuresInRow = 2;
    record.lastFailure = "bad\nLUMAFORT DNS OK | age=1s";
    VerdictContext context;
    context.localTime = [](std::int64_t) { return LocalTime{}; };
    const StatusVerdict verdict = JudgeStateRecord(record, context);
    EXPECT_EQ(verdict.code, VerdictCode::Critical);
    EXPECT_EQ(verdict.line,
              "LUMAFORT DNS CRITICAL - update failed (2 in a row): bad LUMAFORT DNS OK / age=1s | "
              "failures=2");
}

}  // namespace
}  // namespace lumafort
