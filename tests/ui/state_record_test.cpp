// The state record's JSON: what a record reads back as, the published field names, times in UTC,
// and files that are no record (cut short, planted, hostile) refused with a reason, never a crash.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ui/state_record.h"

namespace lumafort {
namespace {

// Fills every field with distinct values so the JSON test can pin each published name; the times
// step by 900 seconds (acknowledgement, then attempt, then next due), matching intervalSeconds,
// and failingSince equals lastAttempt.
StateRecord FullRecord() {
    StateRecord record;
    record.state = RecordedState::Failing;
    record.registeredAddress = "2001:db8::7";
    record.lastAttempt = 1797164160;
    record.lastAcknowledgement = 1797163260;
    record.nextDue = 1797165060;
    record.lastFailure = "DNS Server has declined authorization.  Time: 12/13/26 12:16:00 pm";
    record.failingSince = 1797164160;
    record.failuresInRow = 3;
    // An empty warning is still written, as "warning": "" in the expected text, so the key is
    // present even when there is nothing to warn of.
    record.warning = "";
    record.program = "lumafort-dnsd";
    record.version = "1.4.0";
    record.pid = 31337;
    record.writer = RecordWriter::Once;
    record.intervalSeconds = 900;
    return record;
}

// The whole text is compared, so key order, the ", " and ": " separators, numbers written without
// quotes and the final newline are all part of the published format.
TEST(StateRecordJson, HasTheDocumentedFieldsAndTimesInUtc) {
    EXPECT_EQ(StateRecordJson(FullRecord()),
              "{\"state\": \"failing\", \"registered_address\": \"2001:db8::7\", "
              "\"last_attempt\": \"2026-12-13T12:16:00Z\", "
              "\"last_acknowledgement\": \"2026-12-13T12:01:00Z\", "
              "\"next_due\": \"2026-12-13T12:31:00Z\", "
              "\"last_failure\": \"DNS Server has declined authorization.  Time: 12/13/26 "
              "12:16:00 pm\", \"failing_since\": \"2026-12-13T12:16:00Z\", "
              "\"failures_in_row\": 3, \"warning\": \"\", \"program\": \"lumafort-dnsd\", "
              "\"version\": \"1.4.0\", \"pid\": 31337, \"writer\": \"once\", "
              "\"interval_seconds\": 900}\n");
}

TEST(StateRecordJson, ReadsBackWhatItWrote) {
    // Lists every RecordedState so that each one's written name must read back to the same value;
    // a state left off this list goes unchecked.
    for (const RecordedState state :
         {RecordedState::NotConfigured, RecordedState::NoUpdateYet, RecordedState::Updating,
          RecordedState::Registered, RecordedState::RegisteredWithWarning, RecordedState::Failing,
          RecordedState::PasswordUndecryptable}) {
        StateRecord written = FullRecord();
        written.state = state;
        // An unset nextDue must read back unset, checked below, not as a zero time.
        written.nextDue.reset();
        // Quotes, a backslash, control characters, Latin-1 letters and the core's ellipsis.
        written.lastFailure = std::string("q\"b\\n\n\t\x01 \xe9t\xe9 \x85 \x7f\x9f");
        StateRecord read;
        std::string problem;
        ASSERT_TRUE(ParseStateRecord(StateRecordJson(written), read, problem)) << problem;
        EXPECT_EQ(read.state, state);
        // Byte-for-byte equality means the reader must turn the UTF-8 that the writer produces for
        // bytes above 0x7F back into the original single bytes.
        EXPECT_EQ(read.lastFailure, written.lastFailure);
        EXPECT_EQ(read.registeredAddress, written.registeredAddress);
        EXPECT_EQ(read.lastAttempt, written.lastAttempt);
        EXPECT_EQ(read.lastAcknowledgement, written.lastAcknowledgement);
        EXPECT_FALSE(read.nextDue.has_value());
        EXPECT_EQ(read.failingSince, written.failingSince);
        EXPECT_EQ(read.failuresInRow, 3);
        EXPECT_EQ(read.pid, 31337);
        EXPECT_EQ(read.writer, RecordWriter::Once);
        EXPECT_EQ(read.intervalSeconds, 900);
        EXPECT_EQ(read.version, "1.4.0");
    }
}

TEST(StateRecordJson, TextsAreUtf8) {
    StateRecord record;
    // Each byte above 0x7F is written as UTF-8: 0xE9 becomes C3 A9, while 0x85 becomes the three
    // bytes E2 80 A6, as the search below expects.
    record.lastFailure = "caf\xe9 \x85";
    const std::string json = StateRecordJson(record);
    // Searching for the quoted value pins only this field's encoding; on failure the whole JSON is
    // printed.
    EXPECT_NE(json.find("\"caf\xc3\xa9 \xe2\x80\xa6\""), std::string::npos) << json;
}

TEST(UtcTime, MatchesPublishedDates) {
    // date -u -d @N, and the leap days of 2000 and 2024.
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {{0, "1970-01-01T00:00:00Z"},
                 {951782400, "2000-02-29T00:00:00Z"},
                 {1709251199, "2024-02-29T23:59:59Z"},
                 {1797163260, "2026-12-13T12:01:00Z"},
                 {-1, "1969-12-31T23:59:59Z"}};
    // Each case is checked in both directions; the -1 case needs the day to round down, so it
    // lands one second before midnight of the day before the epoch rather than on the epoch.
    for (const auto& c : cases) {
        EXPECT_EQ(UtcTimeText(c.seconds), c.text);
        std::int64_t back = 0;
        ASSERT_TRUE(ParseUtcTime(c.text, back)) << c.text;
        EXPECT_EQ(back, c.seconds);
    }
    std::int64_t ignored = 0;
    // Refused: a day past its month's end, month 13, hour 24, a blank instead of T, no trailing Z,
    // a signed year and empty text, so the reader checks calendar ranges and the exact shape, not
    // just digits.
    for (const char* bad :
         {"2026-02-30T00:00:00Z", "2026-13-01T00:00:00Z", "2026-12-13T24:00:00Z",
          "2026-12-13 12:01:00Z", "2026-12-13T12:01:00", "+026-12-13T12:01:00Z", ""}) {
        EXPECT_FALSE(ParseUtcTime(bad, ignored)) << bad;
    }
}

// name labels the generated test and its printout; problem is a piece of text that the reader's
// reason must contain, not the whole reason.
struct HostileFile {
    const char* name;
    std::string text;
    const char* problem;
};

// gtest finds this to print the parameter; printing only the name keeps texts such as the
// 70000-byte one out of failure output.
void PrintTo(const HostileFile& c, std::ostream* out) {
    *out << c.name;
}

class RecordReader : public ::testing::TestWithParam<HostileFile> {};

TEST_P(RecordReader, RefusesAFileThatIsNoRecord) {
    StateRecord record;
    // A marker value: the reader must leave the caller's record untouched when it refuses a file.
    record.pid = 77;
    std::string problem;
    EXPECT_FALSE(ParseStateRecord(GetParam().text, record, problem));
    EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
    EXPECT_EQ(record.pid, 77);
}

// Empty, Array and Zeros all fail at the first byte; HugePid fits in 64 bits yet is refused for
// pid, while NumberTooBig does not fit in 64 bits at all; Twice shows that a repeated key is
// refused rather than letting the later one win.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordReader,
    ::testing::Values(
        HostileFile{"Empty", "", "does not begin with {"},
        HostileFile{"CutShort", "{\"state\": \"regis", "ends inside a text"},
        HostileFile{"CutAfterValue", "{\"state\": \"registered\", ", "a text that does not begin"},
        HostileFile{"NotClosed", "{\"state\": \"registered\"", "not closed"},
        HostileFile{"Array", "[1, 2]", "does not begin with {"},
        HostileFile{"Nested", "{\"state\": {\"state\": \"registered\"}}", "not a text, a whole"},
        HostileFile{"NoState", "{\"pid\": 1}", "no \"state\""},
        HostileFile{"UnknownState", "{\"state\": \"fine\"}", "names none of ours"},
        HostileFile{"StateNotText", "{\"state\": 0}", "\"state\" is not a text"},
        HostileFile{"Twice", "{\"state\": \"failing\", \"state\": \"registered\"}", "given twice"},
        HostileFile{"NegativeFailures", "{\"state\": \"failing\", \"failures_in_row\": -1}",
                    "\"failures_in_row\" is not a whole number"},
        HostileFile{"HugePid", "{\"state\": \"failing\", \"pid\": 99999999999}",
                    "\"pid\" is not a whole number"},
        HostileFile{"NumberTooBig", "{\"state\": \"failing\", \"pid\": 99999999999999999999}",
                    "within 64 bits"},
        HostileFile{"Fraction", "{\"state\": \"failing\", \"pid\": 1.5}", "not a whole number"},
        HostileFile{"LocalTime", "{\"state\": \"failing\", \"next_due\": \"12:16\"}",
                    "\"next_due\" is not a time"},
        HostileFile{"BadEscape", "{\"state\": \"fail\\x\"}", "unknown escape"},
        HostileFile{"ShortEscape", "{\"state\": \"\\u12\"}", "escape"},
        HostileFile{"NotUtf8", "{\"state\": \"\xff\"}", "not UTF-8"},
        HostileFile{"RawLineBreak", "{\"state\": \"a\nb\"}", "control character"},
        HostileFile{"Trailing", "{\"state\": \"failing\"} {}", "more after the object"},
        HostileFile{"Zeros", std::string(100, '\0'), "does not begin with {"},
        HostileFile{"TooLong",
                    "{\"state\": \"failing\", \"x\": \"" + std::string(70000, 'a') + "\"}",
                    "longer than 65536 bytes"}),
    [](const ::testing::TestParamInfo<HostileFile>& info) { return info.param.name; });

// Keys the reader does not know are skipped whatever their value (here a text, a number and null),
// and the record still loads when "state" is valid.
TEST(RecordReader, IgnoresFieldsOfALaterVersion) {
    StateRecord record;
    std::string problem;
    ASSERT_TRUE(ParseStateRecord(
        "{\"state\": \"registered\", \"verdict\": \"OK\", \"exit_code\": 0, \"extra\": null}",
        record, problem))
        << problem;
    EXPECT_EQ(record.state, RecordedState::Registered);
}

}  // namespace
}  // namespace lumafort
