// sd_notify from libsystemd: it does nothing when NOTIFY_SOCKET is not set, and its result is
// ignored, as a service manager that does not listen is no reason to stop updating.
#include "platform/linux/daemon/systemd_notifier.h"

#include <systemd/sd-daemon.h>

#include <string>

#include "platform/linux/core_text.h"
#include "ui/plain_status_text.h"

namespace lumafort {

namespace {

void Notify(const std::string& state) {
    sd_notify(0, state.c_str());
}

}  // namespace

void SystemdNotifier::Ready() {
    Notify("READY=1");
}

void SystemdNotifier::Stopping() {
    Notify("STOPPING=1");
}

void SystemdNotifier::ShowStatus(const StatusDisplay& display) {
    // A line feed would start another assignment, and the status is shown on terminals.
    Notify("STATUS=" + CoreTextToUtf8(PlainStatusText(display.line, InsertSequences::Keep)));
}

}  // namespace lumafort
