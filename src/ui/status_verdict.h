// The verdict of lumafort-dnsd --status on a state record: an exit code and one line in the
// convention of monitoring plugins (Nagios, Icinga, Zabbix), so that a check, a container's
// health check or a script can tell whether the client works.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "protocol/local_clock.h"
#include "ui/state_record.h"

namespace lumafort {

enum class VerdictCode { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

// How long past its due time a record still counts as fresh: an update in progress, a machine
// busy waking up.
inline constexpr std::int64_t kRecordGraceSeconds = 5 * 60;

struct StatusVerdict {
    VerdictCode code = VerdictCode::Unknown;
    // "LUMAFORT DNS OK - registered 203.0.113.7 at 12:01 | age=65s"
    std::string line;
};

// "OK", "WARNING", "CRITICAL", "UNKNOWN".
const char* VerdictCodeText(VerdictCode code);

// What the reader needs of its machine: the time now, whether the process `pid` still runs, and
// a moment as local time for the line.
struct VerdictContext {
    std::int64_t now = 0;
    std::function<bool(std::int64_t pid)> writerAlive;
    std::function<LocalTime(std::int64_t unixSeconds)> localTime;
};

// The verdict on `record` (none: no client has written one).
//   OK: the last attempt was acknowledged, with no warning, and the record is fresh;
//   WARNING: acknowledged with a warning, or one failure after an acknowledgement;
//   CRITICAL: two failures or more in a row, a failure with no acknowledgement before it, a
//     password that cannot be decrypted, no settings, or a stale record: its writer is gone (a
//     service or a window program) or its next update is overdue by more than the grace;
//   UNKNOWN: no record, or none that says anything yet (no update so far).
StatusVerdict JudgeStateRecord(const std::optional<StateRecord>& record,
                               const VerdictContext& context);

// The verdict on a file that is there but is no record: UNKNOWN, with the reason.
StatusVerdict UnreadableRecordVerdict(const std::string& problem);

}  // namespace lumafort
