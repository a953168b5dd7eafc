// The state record of lumafort-dnsd on Linux.
#include "platform/linux/daemon/dnsd_state.h"

#include <unistd.h>

#include <cstdio>

#include "app/dnsd_commands.h"
#include "build_config.h"

namespace lumafort {

namespace {

constexpr const char* kMachineHistoryHint =
    "History: journalctl -u lumafort-dnsd (the service's log)";
constexpr const char* kUserHistoryHint =
    "History: journalctl --user -u lumafort-dnsd (the user's service's log)";

StateRecorderOptions RecorderOptions(RecordWriter writer, const char* program,
                                     std::function<void(const std::string&)> lines) {
    StateRecorderOptions options;
    options.writer = writer;
    options.program = program;
    options.version = kProgramVersion;
    options.pid = ::getpid();
    options.now = UnixSecondsNow;
    options.tell = std::move(lines);
    return options;
}

}  // namespace

StateKeeping::StateKeeping(RecordWriter writer, const char* program,
                           std::function<void(const std::string&)> lines)
    : pinger_(lines),
      heartbeat_(pinger_),
      file_(WriterStateFolder()),
      recorder_(file_, RecorderOptions(writer, program, lines)) {
    recorder_.SetHeartbeat(heartbeat_);
}

void TellStateLine(const std::string& line) {
    const std::string whole = "lumafort-dnsd: " + line + "\n";
    std::fputs(whole.c_str(), stderr);
    std::fflush(stderr);
}

int RunOnceRecorded(DnsdEnvironment& environment) {
    StateKeeping keeping(RecordWriter::Once, "lumafort-dnsd", TellStateLine);
    // A record that cannot be read carries nothing over; this run's replaces it.
    const FoundStateRecord found = FindStateRecord({keeping.File().Path()});
    StateRecord previous;
    std::string problem;
    if (found.found && found.readProblem.empty() &&
        ParseStateRecord(found.text, previous, problem)) {
        keeping.Recorder().CarryOver(previous);
    }
    const int exitCode = RunOnce(environment, &keeping.Recorder());
    keeping.Pinger().WaitForPing();
    return exitCode;
}

int RunStatus(std::FILE* out, const DnsdOptions& options) {
    const FoundStateRecord found = FindStateRecord(StatusRecordPaths(options.statusUser));
    VerdictContext context;
    context.now = UnixSecondsNow();
    context.writerAlive = ProcessAlive;
    context.localTime = LocalTimeOfUnixSeconds;
    const bool user =
        found.found && found.path == (UserStateFolder() / kStateRecordFileName).string();
    return ReportStatus(out, found, options.statusJson, context,
                        user ? kUserHistoryHint : kMachineHistoryHint);
}

}  // namespace lumafort
