// Keeps the state record of a running client (or of one --once update) on disk: after every change
// of the window's model it builds the record and has the platform write it, and after each update
// it asks the heartbeat for its ping. Writing never holds up or fails an update: a record that
// cannot be written is told once on the status output, and the client goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/heartbeat.h"
#include "ui/state_observer.h"
#include "ui/state_record.h"

namespace lumafort {

// The platform's place for the record: replaces the whole file at once, so that a reader finds
// the old record or the new one, never a part. False with `problem` when nothing was written.
class StateRecordTarget {
  public:
    virtual ~StateRecordTarget() = default;

    virtual bool WriteStateRecord(const std::string& json, std::string& problem) = 0;
};

struct StateRecorderOptions {
    RecordWriter writer = RecordWriter::Service;
    std::string program;
    std::string version;
    std::int64_t pid = 0;
    // Seconds since 1970-01-01 UTC.
    std::function<std::int64_t()> now;
    // One line of status output (the journal, the console): a record that could not be written.
    std::function<void(const std::string& line)> tell;
};

inline constexpr const char* kRecordNotWrittenText = "The state record could not be written: ";

class StateRecorder : public StateObserver {
  public:
    // `target` (and the heartbeat, when set) must outlive the recorder.
    StateRecorder(StateRecordTarget& target, StateRecorderOptions options);

    // --once: the record found from the run before, so that failures in a row, failing since and
    // the last acknowledgement go on from it.
    void CarryOver(const StateRecord& previous);
    // The same from the record's text; a record that cannot be read carries nothing over.
    void CarryOverText(const std::string& previousText);
    void SetHeartbeat(Heartbeat& heartbeat) { heartbeat_ = &heartbeat; }

    void StateChanged(TMainAppForm& form, StateChange change) override;

    const StateRecord& Record() const { return record_; }

  private:
    void Build(TMainAppForm& form, StateChange change, std::int64_t now);
    void Write();

    StateRecordTarget& target_;
    StateRecorderOptions options_;
    Heartbeat* heartbeat_ = nullptr;
    StateRecord record_;
    // Failures in a row before this run (--once).
    int carriedFailures_ = 0;
    std::string lastWritten_;
    bool failureTold_ = false;
};

}  // namespace lumafort
