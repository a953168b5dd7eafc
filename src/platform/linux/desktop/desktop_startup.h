// Start-up of lumafort-dns: the single-instance lock shared with lumafort-dnsd, the local socket
// by which a second start brings the running window forward, and the window's message loop.
#pragma once

#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/linux/desktop/desktop_environment.h"
#include "platform/linux/desktop/instance_channel.h"
#include "platform/linux/instance_lock.h"

namespace lumafort {

class DesktopStartup : public StartupPlatform {
  public:
    // `parameters` are the program's command-line parameters without the program name.
    DesktopStartup(DesktopEnvironment& environment, std::vector<std::string> parameters);

    MarkerState CreateInstanceMarker(const char* name) override;
    void CloseInstanceMarker() override;
    void BringWindowForward(const char* title) override;
    void CreateWindowsAndRunMessageLoop() override;
    void ShowErrorBox(const std::string& text, const char* caption) override;

  private:
    DesktopEnvironment& environment_;
    std::vector<std::string> parameters_;
    InstanceLock lock_;
    std::string socketPath_;
    InstanceListener listener_;
};

}  // namespace lumafort
