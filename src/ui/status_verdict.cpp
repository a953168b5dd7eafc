// The rule of lumafort-dnsd --status: a state record, the time now and whether its writer runs
// give an exit code and one line.
#include "ui/status_verdict.h"

#include <cstdio>

namespace lumafort {

namespace {

// Every verdict line starts with this prefix, followed by the code's text, " - " and the state
// text, as Verdict assembles it.
constexpr const char* kLinePrefix = "LUMAFORT DNS ";
constexpr std::int64_t kSecondsPerMinute = 60;

// A text of the record (a failure message comes from the server) made safe for the one line:
// no line break, and no "|", which starts the performance data.
std::string OneLineText(const std::string& text) {
    // The length is kept. Control characters and DEL become blanks, and each "|" becomes "/", so
    // "bad\nhost|x" gives "bad host/x".
    std::string safe = text;
    for (char& c : safe) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        } else if (c == '|') {
            c = '/';
        }
    }
    return safe;
}

// A moment on the same local day as now shows as "HH:MM". Any other day shows as "YYYY-MM-DD
// HH:MM", so yesterday's late update keeps its date.
std::string TimeText(std::int64_t at, const VerdictContext& context) {
    const LocalTime local = context.localTime(at);
    const LocalTime today = context.localTime(context.now);
    char text[40];
    if (local.year == today.year && local.month == today.month && local.day == today.day) {
        std::snprintf(text, sizeof text, "%02d:%02d", local.hour, local.minute);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.year, local.month,
                      local.day, local.hour, local.minute);
    }
    return text;
}

std::string RegisteredText(const StateRecord& record, const VerdictContext& context) {
    std::string text = "registered";
    if (!record.registeredAddress.empty()) {
        text += ' ' + OneLineText(record.registeredAddress);
    }
    if (record.lastAcknowledgement) {
        text += " at " + TimeText(*record.lastAcknowledgement, context);
    }
    return text;
}

std::string FailingText(const StateRecord& record, const VerdictContext& context) {
    std::string text = "update failed";
    if (record.lastAttempt) {
        text += " at " + TimeText(*record.lastAttempt, context);
    }
    // The run count and the failing-since time appear only from the second failure in a row. A
    // single failure reads like "update failed at 12:05: <server text>".
    if (record.failuresInRow > 1) {
        text += " (" + std::to_string(record.failuresInRow) + " in a row";
        if (record.failingSince) {
            text += ", failing since " + TimeText(*record.failingSince, context);
        }
        text += ')';
    }
    if (!record.lastFailure.empty()) {
        text += ": " + OneLineText(record.lastFailure);
    }
    return text;
}

// What the record says, without the verdict.
std::string StateText(const StateRecord& record, const VerdictContext& context) {
    // Configuration states and the two registered states return at once. NoUpdateYet, Updating and
    // Failing fall through to the failure count below.
    switch (record.state) {
        case RecordedState::NotConfigured:
            return "not configured: no settings are stored (lumafort-dnsd --configure)";
        case RecordedState::PasswordUndecryptable:
            return "the stored password cannot be decrypted on this machine; store it again "
                   "(lumafort-dnsd --configure)";
        case RecordedState::NoUpdateYet:
        case RecordedState::Updating:
            break;
        case RecordedState::Registered:
            return RegisteredText(record, context);
        case RecordedState::RegisteredWithWarning:
            return RegisteredText(record, context) + ": " + OneLineText(record.warning);
        case RecordedState::Failing:
            break;
    }
    if (record.failuresInRow > 0) {
        std::string text = FailingText(record, context);
        if (record.lastAcknowledgement) {
            text += "; last " + RegisteredText(record, context);
        }
        return text;
    }
    if (record.lastAcknowledgement) {
        return RegisteredText(record, context);
    }
    // With neither failures nor an acknowledgement, only the wording depends on whether an update
    // is running.
    return record.state == RecordedState::Updating ? "updating, no result yet" : "no update yet";
}

std::string PerformanceData(const StateRecord& record, std::int64_t now) {
    std::string data;
    // Age counts from the last acknowledgement, or else from the last attempt. A moment later than
    // now gives age=0, never a negative age; with now 1000 and an acknowledgement at 935 the
    // result is "age=65s".
    const std::optional<std::int64_t>& since =
        record.lastAcknowledgement ? record.lastAcknowledgement : record.lastAttempt;
    if (since) {
        data += "age=" + std::to_string(now > *since ? now - *since : 0) + 's';
    }
    // Parts are joined by one blank, as in "age=65s failures=2". When no time is known,
    // "failures=2" stands alone.
    if (record.failuresInRow > 0) {
        data += std::string(data.empty() ? "" : " ") +
                "failures=" + std::to_string(record.failuresInRow);
    }
    return data;
}

StatusVerdict Verdict(VerdictCode code, const std::string& text, const std::string& data = {}) {
    StatusVerdict verdict;
    verdict.code = code;
    verdict.line = std::string(kLinePrefix) + VerdictCodeText(code) + " - " + text;
    // Empty data leaves the line without the " | " separator.
    if (!data.empty()) {
        verdict.line += " | " + data;
    }
    return verdict;
}

// When the record's writer promised its next update; none when it promised nothing.
std::optional<std::int64_t> DueTime(const StateRecord& record) {
    // A stored due time wins. A Once writer without one is due one interval after its last
    // attempt, so an attempt at 1000 with a 300-second interval is due at 1300.
    if (record.nextDue) {
        return record.nextDue;
    }
    if (record.writer == RecordWriter::Once && record.lastAttempt) {
        return *record.lastAttempt + record.intervalSeconds;
    }
    return std::nullopt;
}

// Why the record no longer tells the client's state; empty while it does.
std::string StaleReason(const StateRecord& record, const VerdictContext& context) {
    // Only a writer that is not Once is checked for a live process. A Once record is judged by its
    // due time alone.
    if (record.writer != RecordWriter::Once && !context.writerAlive(record.pid)) {
        const std::string program =
            record.program.empty() ? "its writer" : OneLineText(record.program);
        return program + " (pid " + std::to_string(record.pid) + ") is not running";
    }
    const std::optional<std::int64_t> due = DueTime(record);
    // Staleness starts only past the grace. With due 1300, grace 300 and now 1700, the text says
    // "6 minutes ago", because 400/60 truncates.
    if (due && context.now > *due + kRecordGraceSeconds) {
        return "overdue: the next update was due at " + TimeText(*due, context) + ", " +
               std::to_string((context.now - *due) / kSecondsPerMinute) + " minutes ago";
    }
    return {};
}

VerdictCode CodeOf(const StateRecord& record) {
    switch (record.state) {
        case RecordedState::NotConfigured:
        case RecordedState::PasswordUndecryptable:
            return VerdictCode::Critical;
        case RecordedState::RegisteredWithWarning:
            return VerdictCode::Warning;
        case RecordedState::Registered:
        case RecordedState::NoUpdateYet:
        case RecordedState::Updating:
        case RecordedState::Failing:
            break;
    }
    // Two or more failures in a row are CRITICAL. A single failure is CRITICAL only when no
    // acknowledgement came before it, and otherwise falls to WARNING below.
    if (record.failuresInRow >= 2 || (record.failuresInRow == 1 && !record.lastAcknowledgement)) {
        return VerdictCode::Critical;
    }
    if (record.failuresInRow == 1) {
        return VerdictCode::Warning;
    }
    // While an update runs, the record still says how the last one went.
    if (record.state == RecordedState::Updating && !record.warning.empty()) {
        return VerdictCode::Warning;
    }
    // With no failures and no warning, an acknowledgement gives OK. A record that has none yet
    // stays UNKNOWN.
    return record.lastAcknowledgement ? VerdictCode::Ok : VerdictCode::Unknown;
}

}  // namespace

const char* VerdictCodeText(VerdictCode code) {
    switch (code) {
        case VerdictCode::Ok:
            return "OK";
        case VerdictCode::Warning:
            return "WARNING";
        case VerdictCode::Critical:
            return "CRITICAL";
        case VerdictCode::Unknown:
            break;
    }
    // Unknown, and any value outside the listed enumerators, gives "UNKNOWN".
    return "UNKNOWN";
}

StatusVerdict JudgeStateRecord(const std::optional<StateRecord>& record,
                               const VerdictContext& context) {
    if (!record) {
        return Verdict(VerdictCode::Unknown, "no state record: no client has run on this machine");
    }
    const std::string data = PerformanceData(*record, context.now);
    const std::string state = StateText(*record, context);
    // A stale record overrides CodeOf. The verdict is CRITICAL, with the stale reason first, the
    // recorded state after "; last: ", and the performance data kept.
    if (const std::string stale = StaleReason(*record, context); !stale.empty()) {
        return Verdict(VerdictCode::Critical, stale + "; last: " + state, data);
    }
    return Verdict(CodeOf(*record), state, data);
}

StatusVerdict UnreadableRecordVerdict(const std::string& problem) {
    // The problem text passes through OneLineText, so a multi-line message still yields one line.
    return Verdict(VerdictCode::Unknown,
                   "the state record cannot be read: " + OneLineText(problem));
}

}  // namespace lumafort
