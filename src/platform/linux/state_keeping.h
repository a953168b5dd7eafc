// What a Linux client keeps outside its window: the state record in its folder and the heartbeat.
// The service, --once and the desktop program each hold one while they run.
#pragma once

#include <functional>
#include <string>

#include "platform/linux/curl_heartbeat_pinger.h"
#include "platform/linux/state_record_file.h"

namespace lumafort {

// Observe the window's model with Recorder(); the pinger's thread ends with this object.
class StateKeeping {
  public:
    // `program` names the writer in the record; `lines` takes the status lines of a record that
    // could not be written or a ping that failed (from the pinger's thread too).
    StateKeeping(RecordWriter writer, const char* program, const std::string& folder,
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

}  // namespace lumafort
