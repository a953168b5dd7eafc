// What a Windows client keeps outside its window.
#include "platform/win32/state_keeping.h"

#include <windows.h>

#include "build_config.h"

namespace lumafort {

namespace {

// Gathers the recorder's options: kProgramVersion and this process's id go into the record,
// UnixSecondsNow gives its times, and `lines` receives its write failures.
StateRecorderOptions RecorderOptions(RecordWriter writer, const char* program,
                                     std::function<void(const std::string&)> lines) {
    StateRecorderOptions options;
    options.writer = writer;
    options.program = program;
    options.version = kProgramVersion;
    options.pid = static_cast<std::int64_t>(::GetCurrentProcessId());
    options.now = UnixSecondsNow;
    options.tell = std::move(lines);
    return options;
}

}  // namespace

// Members are built in declaration order: the pinger before the heartbeat that takes it, and the
// file before the recorder that writes to it. Both the pinger and the recorder get `lines`.
StateKeeping::StateKeeping(RecordWriter writer, const char* program, std::wstring folder,
                           bool machineWide, std::function<void(const std::string&)> lines)
    : pinger_(lines),
      heartbeat_(pinger_),
      file_(std::move(folder), machineWide),
      recorder_(file_, RecorderOptions(writer, program, lines)) {
    // The recorder is given the heartbeat only once both exist.
    recorder_.SetHeartbeat(heartbeat_);
}

}  // namespace lumafort
