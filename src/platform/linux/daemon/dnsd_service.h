// The service mode of lumafort-dnsd: the main window's model run hidden in an event loop, as the
// window runs in the notification area, until a signal ends it. One service runs per user.
#pragma once

#include <cstdio>
#include <string>

#include "app/dnsd_environment.h"
#include "app/startup.h"
#include "platform/linux/instance_lock.h"

namespace lumafort {

// Start-up on Linux: the single-instance marker is a lock file in the user's runtime folder,
// and the windows are the console view with its event loop. A second start ends with a message
// on `err` and kExitAlreadyRunning rather than silently, so that a service manager or a script
// sees why it ended.
class DaemonStartup : public StartupPlatform {
  public:
    explicit DaemonStartup(DnsdEnvironment& environment) : environment_(environment) {}

    MarkerState CreateInstanceMarker(const char* name) override;
    void CloseInstanceMarker() override;
    void BringWindowForward(const char* title) override;
    void CreateWindowsAndRunMessageLoop() override;
    void ShowErrorBox(const std::string& text, const char* caption) override;

    int ExitCode() const { return exitCode_; }

  private:
    DnsdEnvironment& environment_;
    InstanceLock lock_;
    int exitCode_ = 0;
};

// Asked by an update while it waits on the server: true, after saying so on `err`, when SIGTERM
// or SIGINT waits for the service, which is then to give the update up and stop.
bool AbandonWorkForStop(std::FILE* err);

// Runs the service until SIGTERM or SIGINT and returns the exit code: 0 after a signal ended it,
// kExitAlreadyRunning when it already runs, kExitFailure when it could not start.
int RunService(DnsdEnvironment& environment);

}  // namespace lumafort
