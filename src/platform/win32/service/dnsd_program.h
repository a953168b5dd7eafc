// The whole of lumafort-dnsd.exe behind its entry: reads the command line, builds the platform
// services for the given update server and runs the mode asked for.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/service/event_sink.h"
#include "protocol/http_transport.h"

namespace lumafort {

// `arguments` are the command line's, without the program name. The service's messages go to
// `eventSink` when given (a test's), else to the event log. Returns the exit code.
int RunDnsdProgram(const std::vector<std::string>& arguments, const UpdateServerAddress& server,
                   EventSink* eventSink = nullptr);

// The text of --help on Windows.
std::string WindowsDnsdUsageText();

}  // namespace lumafort
