// The state record of lumafort-dnsd.exe.
#include "platform/win32/service/dnsd_state.h"

#include <string>

#include "app/dnsd_commands.h"
#include "platform/win32/state_keeping.h"

namespace lumafort {

namespace {

// Passed to ReportStatus as the text that points to the event log for the service's earlier
// messages.
constexpr const char* kHistoryHint =
    "History: the event log, Windows Logs > Application, source \"Lumafort Dynamic DNS Service\"";

}  // namespace

int RunOnceRecorded(DnsdEnvironment& environment) {
    StateKeeping keeping(RecordWriter::Once, "lumafort-dnsd", UserStateFolder(), false,
                         [&environment](const std::string& line) {
                             // Each message from the state keeping is flushed at once, so it
                             // appears even if the run ends soon after.
                             std::fprintf(environment.err, "lumafort-dnsd: %s\n", line.c_str());
                             std::fflush(environment.err);
                         });
    // A record that cannot be read carries nothing over; this run's replaces it.
    const FoundStateRecord found = FindStateRecord({keeping.File().Path()});
    // Only a record that was found and read without a problem has its text carried over.
    if (found.found && found.readProblem.empty()) {
        keeping.Recorder().CarryOverText(found.text);
    }
    const int exitCode = RunOnce(environment, &keeping.Recorder());
    // Waits for the heartbeat ping to finish before returning, so the process does not exit with
    // the ping still under way.
    keeping.Pinger().WaitForPing();
    return exitCode;
}

int RunStatus(std::FILE* out, const DnsdOptions& options) {
    const FoundStateRecord found = FindStateRecord(StatusRecordPaths(options.statusUser));
    VerdictContext context;
    context.now = UnixSecondsNow();
    // ReportStatus judges whether the record's writer still runs, and renders local times, through
    // these callbacks.
    context.writerAlive = ProcessAlive;
    context.localTime = LocalTimeOfUnixSeconds;
    return ReportStatus(out, found, options.statusJson, context, kHistoryHint);
}

}  // namespace lumafort
