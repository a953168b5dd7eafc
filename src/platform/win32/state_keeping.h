// What a Windows client keeps outside its window: the state record in its folder and the
// heartbeat. The service, --once and the window program each hold one while they run.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/state_record_file.h"
#include "platform/win32/wininet_heartbeat_pinger.h"

namespace lumafort {

// Observe the window's model with Recorder().
class StateKeeping {
  public:
    // `program` names the writer in the record; `lines` takes the status lines of a record that
    // could not be written or a ping that failed (from the pinger's thread too).
    StateKeeping(RecordWriter writer, const char* program, std::wstring folder, bool machineWide,
                 std::function<void(const std::string&)> lines);

    StateRecorder& Recorder() { return recorder_; }
    WinInetHeartbeatPinger& Pinger() { return pinger_; }
    const StateRecordFile& File() const { return file_; }

  private:
    WinInetHeartbeatPinger pinger_;
    Heartbeat heartbeat_;
    StateRecordFile file_;
    StateRecorder recorder_;
};

}  // namespace lumafort
