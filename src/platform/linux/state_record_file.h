// The state record's place on Linux, its atomic replacement and its bounded reading, and whether
// the process that wrote it still runs.
//
// The machine's service writes to $STATE_DIRECTORY (the folder its unit's StateDirectory= gives),
// else, run by root, to /var/lib/lumafort-dns. Run as a user (the user's service, --once, the
// desktop program), a client writes to $XDG_STATE_HOME/lumafort-dns, else
// ~/.local/state/lumafort-dns. The file is state.json, readable by everyone.
#pragma once

#include <string>
#include <vector>

#include "app/dnsd_status.h"
#include "platform/linux/path_text.h"
#include "ui/state_recorder.h"

namespace lumafort {

inline constexpr const char* kStateRecordFileName = "state.json";
inline constexpr const char* kMachineStateFolder = "/var/lib/lumafort-dns";

// $STATE_DIRECTORY (its first folder), or empty when it is not set.
std::string StateDirectoryFolder();
// The user's record folder: $XDG_STATE_HOME/lumafort-dns, else ~/.local/state/lumafort-dns.
std::string UserStateFolder();
// Where this process writes its record: $STATE_DIRECTORY, else the machine's folder for root,
// else the user's.
std::string WriterStateFolder();
// The records --status looks at, in order: $STATE_DIRECTORY's and the machine's (the service's),
// then the user's; with `userOnly` the user's alone.
std::vector<std::string> StatusRecordPaths(bool userOnly);

// The first of `paths` that exists, read (within kMaxStateRecordBytes).
FoundStateRecord FindStateRecord(const std::vector<std::string>& paths);

// True while process `pid` exists (one of another user's counts as well).
bool ProcessAlive(std::int64_t pid);

// Seconds since 1970-01-01 UTC, and a moment of them as local time.
std::int64_t UnixSecondsNow();
LocalTime LocalTimeOfUnixSeconds(std::int64_t unixSeconds);

class StateRecordFile : public StateRecordTarget {
  public:
    explicit StateRecordFile(std::string folder) : folder_(std::move(folder)) {}

    // Creates the folder when missing (mode 0755), writes a temporary file in it (mode 0644)
    // and renames it over state.json. Not flushed to disk: the record is rewritten at every
    // change, and a lost one after a power cut is replaced at the next.
    bool WriteStateRecord(const std::string& json, std::string& problem) override;

    std::string Path() const { return JoinPath(folder_, kStateRecordFileName); }

  private:
    std::string folder_;
};

}  // namespace lumafort
