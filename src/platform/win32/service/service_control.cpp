// The service control manager's side of the service. ServiceMain runs the body on the thread the
// manager gives it; the handler runs on the dispatcher's thread and only posts to the body, except
// for a stop, which must end the service within kStopDeadlineMs whatever the body is doing.
#include "platform/win32/service/service_control.h"

#include <windows.h>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "app/dnsd_options.h"
#include "app/error_text.h"
#include "platform/win32/gdi_handles.h"
#include "platform/win32/service/event_log_sink.h"
#include "platform/win32/service/service_body.h"
#include "platform/win32/service/service_status.h"

namespace lumafort {

namespace {

// Reading the settings and the adapter takes a moment; the manager waits this long per step.
constexpr DWORD kStartWaitHintMs = 5000;
// A stop reports STOPPED within this time. The update in progress is abandoned by closing its
// WinInet handles; one that still does not return (a name lookup WinInet cannot cancel, or wine's
// WinInet, which ignores the close) is left to the end of the process.
constexpr DWORD kStopDeadlineMs = 1000;
constexpr DWORD kStopWaitHintMs = 2000;

constexpr const char* kNotUnderManagerText =
    "lumafort-dnsd: this is the service's own start, for the service control manager; start the "
    "service LumafortDns (sc start LumafortDns), or run lumafort-dnsd --foreground from a "
    "console.\nTry lumafort-dnsd --help.";

// What ServiceMain and the handler share; ServiceMain takes no context of its own.
struct ServiceContext {
    DnsdEnvironment* environment = nullptr;
    WinInetTransport* transport = nullptr;
    EventSink* eventSink = nullptr;
    std::unique_ptr<ServiceStatus> status;
    // The handler reaches the body only under the lock, so that it never finds one that is going.
    std::mutex bodyMutex;
    ServiceBody* body = nullptr;
    std::atomic<bool> stopRequested{false};
    int exitCode = 0;
    UniqueHandle finished{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
};

ServiceContext g_context;

void SetBody(ServiceContext& context, ServiceBody* body) {
    const std::lock_guard<std::mutex> lock(context.bodyMutex);
    context.body = body;
}

// Publishes the body to the handler for exactly the body's life, however Run ends.
class PublishedBody {
  public:
    PublishedBody(ServiceContext& context, ServiceBody& body) : context_(context) {
        SetBody(context_, &body);
    }
    ~PublishedBody() { SetBody(context_, nullptr); }
    PublishedBody(const PublishedBody&) = delete;
    PublishedBody& operator=(const PublishedBody&) = delete;

  private:
    ServiceContext& context_;
};

template <typename Use>
void WithBody(ServiceContext& context, Use&& use) {
    const std::lock_guard<std::mutex> lock(context.bodyMutex);
    if (context.body != nullptr) {
        use(*context.body);
    }
}

// Runs beside the handler, which must answer the stop control first: a process that ends while
// the control waits for its answer fails the control (ERROR_BROKEN_PIPE).
DWORD WINAPI EnforceStopDeadline(void* contextPointer) {
    ServiceContext& context = *static_cast<ServiceContext*>(contextPointer);
    if (::WaitForSingleObject(context.finished.get(), kStopDeadlineMs) != WAIT_OBJECT_0) {
        // The dispatcher returns once STOPPED is reported, and the program ends without waiting
        // for the body (see RunServiceDispatcher).
        context.status->Report(SERVICE_STOPPED);
    }
    return 0;
}

// The deadline runs from the moment the stop came: asking the body to stop takes the body's lock
// and closes WinInet handles, and neither may hold the deadline back.
void StopNow(ServiceContext& context) {
    context.status->Report(SERVICE_STOP_PENDING, kStopWaitHintMs);
    const bool firstStop = !context.stopRequested.exchange(true);
    const UniqueHandle deadline(
        firstStop ? ::CreateThread(nullptr, 0, EnforceStopDeadline, &context, 0, nullptr)
                  : nullptr);
    WithBody(context, [](ServiceBody& body) { body.RequestStop(); });
    if (firstStop && !deadline) {
        EnforceStopDeadline(&context);
    }
}

bool IsResume(DWORD powerEvent) {
    return powerEvent == PBT_APMRESUMEAUTOMATIC || powerEvent == PBT_APMRESUMESUSPEND;
}

DWORD WINAPI HandleControl(DWORD control, DWORD eventType, void*, void* contextPointer) {
    ServiceContext& context = *static_cast<ServiceContext*>(contextPointer);
    switch (control) {
        case SERVICE_CONTROL_STOP:
        case SERVICE_CONTROL_SHUTDOWN:
            StopNow(context);
            return NO_ERROR;
        case SERVICE_CONTROL_POWEREVENT:
            if (IsResume(eventType)) {
                WithBody(context, [](ServiceBody& body) { body.Post(ServiceRequest::Resume); });
            }
            return NO_ERROR;
        case SERVICE_CONTROL_PARAMCHANGE:
            WithBody(context, [](ServiceBody& body) { body.Post(ServiceRequest::Reload); });
            return NO_ERROR;
        case SERVICE_CONTROL_INTERROGATE:
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

int RunBody(ServiceContext& context, EventSink& sink) {
    try {
        ServiceBody body(*context.environment, *context.transport, &sink);
        context.status->Report(SERVICE_START_PENDING, kStartWaitHintMs);
        const PublishedBody published(context, body);
        return body.Run([&context] { context.status->Report(SERVICE_RUNNING); });
    } catch (const std::exception& error) {
        sink.Report(EventKind::Warning,
                    std::string("lumafort-dnsd: ") + ErrorBoxText(error.what()));
        return kExitFailure;
    }
}

void WINAPI ServiceMain(DWORD, LPSTR*) {
    ServiceContext& context = g_context;
    const SERVICE_STATUS_HANDLE handle =
        ::RegisterServiceCtrlHandlerExA(kServiceName, HandleControl, &context);
    if (handle == nullptr) {
        return;
    }
    context.status = std::make_unique<ServiceStatus>(handle);
    context.status->Report(SERVICE_START_PENDING, kStartWaitHintMs);
    EventLogSink eventLog;
    context.exitCode =
        RunBody(context, context.eventSink != nullptr ? *context.eventSink : eventLog);
    ::SetEvent(context.finished.get());
    context.status->Report(SERVICE_STOPPED, 0, context.exitCode);
}

}  // namespace

int RunServiceDispatcher(DnsdEnvironment& environment, WinInetTransport& transport,
                         EventSink* eventSink) {
    g_context.environment = &environment;
    g_context.transport = &transport;
    g_context.eventSink = eventSink;
    char name[] = "LumafortDns";
    const SERVICE_TABLE_ENTRYA table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    if (!::StartServiceCtrlDispatcherA(table)) {
        if (::GetLastError() == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
            std::fprintf(environment.err, "%s\n", kNotUnderManagerText);
            return kExitUsage;
        }
        std::fprintf(environment.err,
                     "lumafort-dnsd: cannot connect to the service control "
                     "manager (error %lu)\n",
                     ::GetLastError());
        return kExitFailure;
    }
    // A body still inside an update that did not give up: the process ends around it.
    if (::WaitForSingleObject(g_context.finished.get(), 0) != WAIT_OBJECT_0) {
        std::fflush(nullptr);
        ::ExitProcess(0);
    }
    return g_context.exitCode;
}

}  // namespace lumafort
