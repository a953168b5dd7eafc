// The state record of lumafort-dnsd on Linux.
#include "platform/linux/daemon/dnsd_state.h"

#include <cstdio>

#include "app/dnsd_commands.h"
#include "platform/linux/path_text.h"

namespace lumafort {

namespace {

// The hint that --status prints when the record it found is not the user's own, or when it found
// none: it points to the system service's journal.
constexpr const char* kMachineHistoryHint =
    "History: journalctl -u lumafort-dnsd (the service's log)";
// The hint printed only when the record found lies in the user's state folder, so its history is
// in the user's journal.
constexpr const char* kUserHistoryHint =
    "History: journalctl --user -u lumafort-dnsd (the user's service's log)";

}  // namespace

void TellStateLine(const std::string& line) {
    const std::string whole = "lumafort-dnsd: " + line + "\n";
    std::fputs(whole.c_str(), stderr);
    std::fflush(stderr);
}

// The recorder is a Once writer. Text from a previous record is carried over only when that record
// was found and read without a problem. The exit code is held until the heartbeat has gone out.
int RunOnceRecorded(DnsdEnvironment& environment) {
    StateKeeping keeping(RecordWriter::Once, "lumafort-dnsd", WriterStateFolder(), TellStateLine);
    // A record that cannot be read carries nothing over; this run's replaces it.
    const FoundStateRecord found = FindStateRecord({keeping.File().Path()});
    if (found.found && found.readProblem.empty()) {
        keeping.Recorder().CarryOverText(found.text);
    }
    const int exitCode = RunOnce(environment, &keeping.Recorder());
    keeping.Pinger().WaitForPing();
    return exitCode;
}

// The verdict gets the current time, a liveness check for the writer's process and a local-time
// formatter.
int RunStatus(std::FILE* out, const DnsdOptions& options) {
    const FoundStateRecord found = FindStateRecord(StatusRecordPaths(options.statusUser));
    VerdictContext context;
    context.now = UnixSecondsNow();
    context.writerAlive = ProcessAlive;
    context.localTime = LocalTimeOfUnixSeconds;
    // The user hint is chosen only when the path of the found record equals the user state
    // folder's record file; a record found elsewhere, or none at all, gets the machine hint.
    const bool user =
        found.found && found.path == JoinPath(UserStateFolder(), kStateRecordFileName);
    return ReportStatus(out, found, options.statusJson, context,
                        user ? kUserHistoryHint : kMachineHistoryHint);
}

}  // namespace lumafort
