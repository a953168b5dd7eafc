// The state record's place on Windows, its atomic replacement and its bounded reading, and
// whether the process that wrote it still runs.
//
// The service writes %ProgramData%\Lumafort\Dynamic DNS Service\state.json, in a folder whose
// access list lets only the system and administrators write and every user read; the window
// program writes %LOCALAPPDATA%\Lumafort\Dynamic DNS Service\state.json, the user's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dnsd_status.h"
#include "protocol/local_clock.h"
#include "ui/state_recorder.h"

namespace lumafort {

// The folders, as UTF-16 paths; empty when the system names none.
std::wstring ServiceStateFolder();
std::wstring UserStateFolder();
// The records --status looks at, in order: the service's, then the user's; with `userOnly` the
// user's alone.
std::vector<std::wstring> StatusRecordPaths(bool userOnly);

FoundStateRecord FindStateRecord(const std::vector<std::wstring>& paths);
bool ProcessAlive(std::int64_t pid);
std::int64_t UnixSecondsNow();
LocalTime LocalTimeOfUnixSeconds(std::int64_t unixSeconds);

class StateRecordFile : public StateRecordTarget {
  public:
    // `machineWide`: the folders are made with the access list of the service's record
    // (and an existing one is given it again), else they inherit the user's.
    StateRecordFile(std::wstring folder, bool machineWide)
        : folder_(std::move(folder)), machineWide_(machineWide) {}

    // Writes a temporary file in the folder and moves it over state.json.
    bool WriteStateRecord(const std::string& json, std::string& problem) override;

    std::wstring Path() const;

  private:
    std::wstring folder_;
    bool machineWide_;
    bool accessSet_ = false;
};

}  // namespace lumafort
