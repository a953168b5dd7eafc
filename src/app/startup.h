// The program's entry as a portable sequence: one instance per session, the running instance
// brought forward by a second start, the windows and the message loop, and errors that escape.
#pragma once

#include <string>

namespace lumafort {

inline constexpr const char* kInstanceMarkerName = "Lumafort_DNS_Ping";

// Shown by a window program started while the headless service holds the single-instance marker:
// the two must not update the same host side by side.
inline constexpr const char* kServiceRunningText =
    "Lumafort Dynamic DNS Service already runs as a service for this user (lumafort-dnsd).\n"
    "Stop the service before you start the window program.";

// Shown by the Windows window program started while the Windows service runs on the machine.
inline constexpr const char* kWindowsServiceRunningText =
    "Lumafort Dynamic DNS Service runs as a service on this machine and keeps the host name up "
    "to date.\n"
    "To use this program instead, stop the service \"Lumafort Dynamic DNS Service\" in Services "
    "(services.msc).";

// What start-up needs of the platform.
class StartupPlatform {
  public:
    enum class MarkerState { Created, AlreadyExists, Failed };

    virtual ~StartupPlatform() = default;
    // Creates the named single-instance marker and keeps it until CloseInstanceMarker.
    virtual MarkerState CreateInstanceMarker(const char* name) = 0;
    virtual void CloseInstanceMarker() = 0;
    // Makes the top-level window with exactly this title, if there is one, the foreground window.
    virtual void BringWindowForward(const char* title) = 0;
    // Creates the program's windows and runs the message loop until the program ends.
    virtual void CreateWindowsAndRunMessageLoop() = 0;
    virtual void ShowErrorBox(const std::string& text, const char* caption) = 0;
};

// Runs the program and returns its exit code, which is always 0.
int RunProgram(StartupPlatform& platform);

}  // namespace lumafort
