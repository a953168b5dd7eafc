// The state record of lumafort-dnsd on Linux: the service's and --once's record and heartbeat, and
// --status.
#pragma once

#include <memory>
#include <string>

#include "app/dnsd_environment.h"
#include "app/dnsd_options.h"
#include "platform/linux/curl_heartbeat_pinger.h"
#include "platform/linux/state_record_file.h"

namespace lumafort {

// What a client keeps outside its window: the record in its folder and the heartbeat. Observe the
// window's model with Recorder().
class StateKeeping {
  public:
    // `program` names the writer in the record; `lines` takes the status lines of a record that
    // could not be written or a ping that failed (from the pinger's thread too).
    StateKeeping(RecordWriter writer, const char* program,
                 std::function<void(const std::string&)> lines);

    StateRecorder& Recorder() { return recorder_; }
    CurlHeartbeatPinger& Pinger() { return pinger_; }
    const StateRecordFile& File() const { return file_; }

  private:
    CurlHeartbeatPinger pinger_;
    Heartbeat heartbeat_;
    StateRecordFile file_;
    StateRecorder recorder_;
};

// A status line of lumafort-dnsd on standard error, written whole.
void TellStateLine(const std::string& line);

// --once, recording its result beside the failures in a row of the record it finds, and sending
// its heartbeat before it ends.
int RunOnceRecorded(DnsdEnvironment& environment);

// --status (--user, --json).
int RunStatus(std::FILE* out, const DnsdOptions& options);

}  // namespace lumafort
