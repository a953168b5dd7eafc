// Which status messages tell of a failure: a log that files messages by severity (the Windows
// event log) shows these as warnings and every other one as information.
#pragma once

#include <string_view>

namespace lumafort {

// True for the messages of an update that failed, of settings that could not be saved, of a
// client that could not start, and for the warnings about a registered address.
bool IsFailureStatus(std::string_view text);

}  // namespace lumafort
