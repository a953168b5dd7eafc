// The service itself, under the service control manager or in a console (--foreground): the main
// window's model run hidden in the service loop, as the window runs in the notification area,
// holding the machine's service mark, until a stop. Address changes and a resume ask for an
// update soon; a reload reads the stored settings again.
#pragma once

#include <functional>

#include "app/dnsd_environment.h"
#include "platform/win32/service/event_sink.h"
#include "platform/win32/service/service_loop.h"
#include "platform/win32/wininet_transport.h"

namespace lumafort {

class ServiceBody {
  public:
    // `transport` is the environment's; `sink`, when given, takes the messages instead of the
    // environment's streams. All must outlive the body. Throws std::system_error when the loop
    // cannot be made.
    ServiceBody(DnsdEnvironment& environment, WinInetTransport& transport, EventSink* sink);

    // Runs until a stop and returns the exit code: 0 after a stop, kExitAlreadyRunning when a
    // service already holds the mark, kExitFailure when it could not start. `started` is called
    // once everything is set up, right before the loop sleeps for the first time.
    int Run(const std::function<void()>& started);

    // From any thread: gives up an update in progress and ends the loop.
    void RequestStop();
    // From any thread.
    void Post(ServiceRequest request) { loop_.Post(request); }

  private:
    void Tell(EventKind kind, const std::string& text);

    DnsdEnvironment& environment_;
    WinInetTransport& transport_;
    EventSink* sink_;
    ServiceLoop loop_;
};

}  // namespace lumafort
