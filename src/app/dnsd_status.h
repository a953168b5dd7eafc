// lumafort-dnsd --status: the verdict on the state record of the client that runs on this
// machine, as one line in the monitoring-plugin convention and the exit code 0 to 3 (or, with
// --json, the record with the verdict added).
#pragma once

#include <cstdio>
#include <string>

#include "ui/status_verdict.h"

namespace lumafort {

// What the platform found at the record's place.
struct FoundStateRecord {
    // None of the places holds a record.
    bool found = false;
    std::string path;
    // The file's contents, or why it could not be read (`readProblem` not empty).
    std::string text;
    std::string readProblem;
};

// Prints the verdict on `found` to `out` and returns its exit code. `historyHint`, when not empty,
// is a second line printed when the verdict is not OK: where the client's history is to be read.
int ReportStatus(std::FILE* out, const FoundStateRecord& found, bool json,
                 const VerdictContext& context, const std::string& historyHint);

}  // namespace lumafort
