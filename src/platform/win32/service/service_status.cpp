// SetServiceStatus under a lock: the control handler and ServiceMain both report.
#include "platform/win32/service/service_status.h"

namespace lumafort {

namespace {

constexpr DWORD kRunningControls = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN |
                                   SERVICE_ACCEPT_POWEREVENT | SERVICE_ACCEPT_PARAMCHANGE;

bool IsPending(DWORD state) {
    return state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
}

}  // namespace

void ServiceStatus::Report(DWORD state, DWORD waitHintMs, int exitCode) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Once stopped, a late report from the other thread must not bring the service back.
    if (stopReported_) {
        return;
    }
    stopReported_ = state == SERVICE_STOPPED;
    status_.dwCheckPoint = IsPending(state) ? status_.dwCheckPoint + 1 : 0;
    status_.dwCurrentState = state;
    status_.dwWaitHint = waitHintMs;
    status_.dwControlsAccepted = state == SERVICE_RUNNING ? kRunningControls : 0;
    if (state == SERVICE_STOP_PENDING) {
        status_.dwControlsAccepted = 0;
    }
    status_.dwWin32ExitCode = exitCode == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
    status_.dwServiceSpecificExitCode = static_cast<DWORD>(exitCode);
    ::SetServiceStatus(handle_, &status_);
}

DWORD ServiceStatus::State() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return status_.dwCurrentState;
}

}  // namespace lumafort
