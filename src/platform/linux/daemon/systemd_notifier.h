// Tells the service manager how the service is doing, in its notification protocol: ready, the
// client's state after every change as the status line `systemctl status` shows, and stopping.
// Without NOTIFY_SOCKET (a terminal, a manager that did not ask) it sends nothing.
#pragma once

#include "ui/status_sink.h"

namespace lumafort {

class SystemdNotifier : public StatusSink {
  public:
    void Ready();
    void Stopping();

    void ShowStatus(const StatusDisplay& display) override;
    // The service has nobody to interrupt: the journal holds every message already.
    void ShowNotification(StatusNotice, const std::string&, const std::string&) override {}
};

}  // namespace lumafort
