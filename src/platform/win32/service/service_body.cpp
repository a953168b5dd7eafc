// The service's body: mark, hidden window model, address-change watch and loop.
#include "platform/win32/service/service_body.h"

#include <string>
#include <vector>

#include "app/dnsd_options.h"
#include "app/event_boundary.h"
#include "app/last_warning_record.h"
#include "platform/win32/address_change_watch.h"
#include "platform/win32/gdi_handles.h"
#include "platform/win32/service/service_view.h"
#include "platform/win32/service_marker.h"
#include "platform/win32/state_keeping.h"
#include "ui/main_app_form.h"
#include "ui/status_sink.h"

namespace lumafort {

namespace {

// Handed to FormCreate as its start parameters.
const std::vector<std::string> kStartHiddenParameters = {"/h"};
constexpr const char* kAlreadyRunningText =
    "lumafort-dnsd: the service already runs on this machine; one client updates the host name";
constexpr const char* kMarkerTakenText =
    "lumafort-dnsd: another program holds the name Global\\LumafortDns_Service; it is not the "
    "service's, and is left alone";

// Nothing is done for Stop here, because the request handler in Run takes Stop before RunRequest
// would be called.
void RunRequest(TMainAppForm& form, ServiceRequest request) {
    switch (request) {
        case ServiceRequest::Reload:
            return form.Action_LoadSettings();
        case ServiceRequest::Resume:
            return form.RequestUpdateSoon(UpdateCause::Resume);
        case ServiceRequest::NetworkChange:
            return form.RequestUpdateSoon(UpdateCause::NetworkChange);
        case ServiceRequest::Stop:
            return;
    }
}

}  // namespace

ServiceBody::ServiceBody(DnsdEnvironment& environment, WinInetTransport& transport, EventSink* sink)
    : environment_(environment), transport_(transport), sink_(sink) {}

// With a sink, every message goes to the sink. Without one, Warning goes to the error stream and
// everything else, AddressWarning included, goes to the output stream. Each message is made
// printable and flushed at once.
void ServiceBody::Tell(EventKind kind, const std::string& text) {
    if (sink_ != nullptr) {
        sink_->Report(kind, text);
        return;
    }
    std::fprintf(kind == EventKind::Warning ? environment_.err : environment_.out, "%s\n",
                 PrintableText(text, true).c_str());
    std::fflush(kind == EventKind::Warning ? environment_.err : environment_.out);
}

// Abandoning the transport first lets an update blocked in the network return. The loop can then
// take the posted Stop without waiting for it.
void ServiceBody::RequestStop() {
    transport_.Abandon();
    loop_.Post(ServiceRequest::Stop);
}

int ServiceBody::Run(const std::function<void()>& started) {
    // Holds the service mark for the whole of Run; the mark is held until Run returns.
    UniqueHandle marker;
    switch (CreateServiceMarker(marker)) {
        case ServiceMarkerState::AlreadyExists:
            // An existing name counts as a running service only when TrustedServiceMarkerPresent
            // confirms it. Otherwise a warning is told and the start goes on.
            if (TrustedServiceMarkerPresent()) {
                Tell(EventKind::Warning, kAlreadyRunningText);
                return kExitAlreadyRunning;
            }
            // Any user may take the name first; the service runs all the same.
            Tell(EventKind::Warning, kMarkerTakenText);
            break;
        case ServiceMarkerState::Failed:
            Tell(EventKind::Warning, "lumafort-dnsd: cannot create the service's mark (error " +
                                         std::to_string(::GetLastError()) + ")");
            return kExitFailure;
        case ServiceMarkerState::Created:
            break;
    }
    ServiceView view(environment_.out, environment_.err, &loop_, sink_);
    TMainAppForm form(MainAppFormServices{view, environment_.transport, environment_.clock,
                                          environment_.registry, environment_.interfaceTable});
    StateKeeping keeping(RecordWriter::Service, "lumafort-dnsd", ServiceStateFolder(), true,
                         [this](const std::string& line) { Tell(EventKind::Warning, line); });
    // The state recorder observes the form, so the service's state record follows each change of
    // the form's state.
    form.AddStateObserver(keeping.Recorder());
    // The service shows no state; it only keeps its last warning for --show.
    NullStatusSink noDisplay;
    LastWarningRecord lastWarning(noDisplay, environment_.registry, form);
    form.SetStatusSink(lastWarning);
    const auto showError = [&form](const std::string& text) { form.ShowEventError(text); };
    RunEvent([&] { form.FormCreate(kStartHiddenParameters); }, showError);
    // A start that asked to end or showed any error box returns kExitFailure before the watch and
    // the loop are set up, so `started` is never called.
    if (view.EndRequested() || view.ErrorBoxesShown() != 0) {
        return kExitFailure;
    }
    AddressChangeWatch watch;
    // A watch that fails to start is reported through the form and the service runs on. Address
    // changes then only show at the next interval.
    if (const DWORD error = watch.Start([this] { loop_.Post(ServiceRequest::NetworkChange); });
        error != NO_ERROR) {
        form.NetworkWatchFailed(error);
    }
    bool stopped = false;
    ServiceLoop::Handlers handlers;
    handlers.timer = [&](WindowTimer timer) { RunEvent([&] { form.RunTimer(timer); }, showError); };
    // A stop is not the window's Exit command: that one may ask about unaccepted edits, and the
    // service control manager waits for no answer. Nothing is saved on either way out.
    handlers.request = [&](ServiceRequest request) {
        if (request == ServiceRequest::Stop) {
            stopped = true;
            // `stopped` tells a requested stop apart from the loop ending for any other reason.
            // Only a requested stop returns kExitSuccess.
            loop_.Stop();
            return;
        }
        RunEvent([&] { RunRequest(form, request); }, showError);
    };
    // The loop asks the form how long it is until the next update is due.
    handlers.millisecondsToNextUpdate = [&form] { return form.MillisecondsToNextUpdate(); };
    // Called only after the form, watch and handlers exist, right before the loop first waits.
    started();
    loop_.Run(handlers);
    return stopped ? kExitSuccess : kExitFailure;
}

}  // namespace lumafort
