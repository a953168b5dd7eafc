// The state record: the client's state as a small JSON file that anyone on the machine may read
// (a monitoring check, a container's health check, lumafort-dnsd --status), written after every
// change. Its field names are stable; README.md lists them.
//
// Times are whole seconds since 1970-01-01 UTC, written as ISO 8601 texts in UTC
// ("2026-12-13T12:01:05Z"), so that a reader in another time zone reads the same moments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumafort {

// The states a record names, by their text in the "state" field.
enum class RecordedState {
    NotConfigured,
    NoUpdateYet,
    Updating,
    Registered,
    RegisteredWithWarning,
    Failing,
    PasswordUndecryptable,
};

// Who wrote the record: a client that keeps running (it promises the next update by "next_due")
// or one update run by --once from a timer or a cron job.
enum class RecordWriter { Service, Window, Once };

struct StateRecord {
    RecordedState state = RecordedState::NoUpdateYet;
    std::string registeredAddress;
    std::optional<std::int64_t> lastAttempt;
    std::optional<std::int64_t> lastAcknowledgement;
    std::optional<std::int64_t> nextDue;
    std::string lastFailure;
    std::optional<std::int64_t> failingSince;
    int failuresInRow = 0;
    std::string warning;
    std::string program;
    std::string version;
    std::int64_t pid = 0;
    RecordWriter writer = RecordWriter::Service;
    std::int64_t intervalSeconds = 0;
};

// The longest record a reader takes; a longer file is not a record of ours.
inline constexpr std::size_t kMaxStateRecordBytes = 64 * 1024;

const char* RecordedStateText(RecordedState state);
const char* RecordWriterText(RecordWriter writer);

// The record as one JSON object on one line, ending in a line feed. Texts are in the core's
// single-byte character set and are written as UTF-8 (escaped where JSON asks). `extraFields`, when
// not empty, is put before the closing brace as it is (", \"name\": value" pairs).
std::string StateRecordJson(const StateRecord& record, std::string_view extraFields = {});

// Reads a record written by StateRecordJson. A file that is not one (cut short, not JSON, a
// field of the wrong type or out of range, too long) gives false with `problem` saying why;
// unknown fields are ignored, so that a later version's record still reads.
bool ParseStateRecord(std::string_view text, StateRecord& record, std::string& problem);

// ISO 8601 in UTC ("2026-12-13T12:01:05Z") and back; ParseUtcTime takes only that form.
std::string UtcTimeText(std::int64_t unixSeconds);
bool ParseUtcTime(std::string_view text, std::int64_t& unixSeconds);

}  // namespace lumafort
