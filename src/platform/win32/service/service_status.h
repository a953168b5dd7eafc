// The status a service reports to the service control manager, from whichever thread: its state,
// the controls it takes, and the checkpoint and wait hint of a state that is pending.
#pragma once

#include <windows.h>

#include <mutex>

namespace lumafort {

class ServiceStatus {
  public:
    explicit ServiceStatus(SERVICE_STATUS_HANDLE handle) : handle_(handle) {}

    // A pending state counts its checkpoint up with every report; the others report none.
    // `exitCode` is the program's own exit code, reported as service-specific when not 0.
    void Report(DWORD state, DWORD waitHintMs = 0, int exitCode = 0);
    DWORD State();

  private:
    SERVICE_STATUS_HANDLE handle_;
    std::mutex mutex_;
    bool stopReported_ = false;
    SERVICE_STATUS status_{SERVICE_WIN32_OWN_PROCESS, SERVICE_STOPPED, 0, NO_ERROR, 0, 0, 0};
};

}  // namespace lumafort
