// What a Linux client keeps outside its window.
#include "platform/linux/state_keeping.h"

#include <unistd.h>

#include "build_config.h"

namespace lumafort {

namespace {

// Fills the recorder's options with this process's id and UnixSecondsNow as its clock. `lines`
// arrives by value and is moved into `tell`.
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

// Members are built in declaration order, so the heartbeat can take the already built pinger, and
// the recorder can take the file. `lines` is copied into both the pinger and the recorder's
// options.
StateKeeping::StateKeeping(RecordWriter writer, const char* program, const std::string& folder,
                           std::function<void(const std::string&)> lines)
    : pinger_(lines),
      heartbeat_(pinger_),
      file_(folder),
      recorder_(file_, RecorderOptions(writer, program, lines)) {
    // The heartbeat is handed over only once both it and the recorder exist.
    recorder_.SetHeartbeat(heartbeat_);
}

}  // namespace lumafort
