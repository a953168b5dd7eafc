// The service under the service control manager: the dispatcher, ServiceMain, the control
// handler (stop, shutdown, power events, parameter change) and the status it reports.
#pragma once

#include "app/dnsd_environment.h"
#include "platform/win32/service/event_sink.h"
#include "platform/win32/service_marker.h"
#include "platform/win32/wininet_transport.h"

namespace lumafort {

// Connects to the service control manager and runs the service until it stops. Returns the
// exit code; kExitUsage, with a hint on `environment.err`, when the program was not started by
// the service control manager (from a console, say). The messages go to `eventSink` when given,
// else to the event log.
int RunServiceDispatcher(DnsdEnvironment& environment, WinInetTransport& transport,
                         EventSink* eventSink = nullptr);

}  // namespace lumafort
