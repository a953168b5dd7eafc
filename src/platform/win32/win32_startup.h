// Start-up on Windows: the single-instance mutex, the running instance brought forward, and the
// program's windows with the message loop, for the portable start-up sequence.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/win32/gdi_handles.h"
#include "protocol/http_transport.h"

namespace lumafort {

class Win32StartupPlatform : public StartupPlatform {
  public:
    // `parameters` are the command line's parameters without the program's name.
    Win32StartupPlatform(HINSTANCE instance, UpdateServerAddress server,
                         std::vector<std::string> parameters);

    MarkerState CreateInstanceMarker(const char* name) override;
    void CloseInstanceMarker() override;
    void BringWindowForward(const char* title) override;
    void CreateWindowsAndRunMessageLoop() override;
    void ShowErrorBox(const std::string& text, const char* caption) override;

  private:
    HINSTANCE instance_;
    UpdateServerAddress server_;
    std::vector<std::string> parameters_;
    UniqueHandle marker_;
};

// The whole program: start-up over the platform above. Returns the exit code, always 0.
int RunLumafortDns(HINSTANCE instance, const UpdateServerAddress& server);

}  // namespace lumafort
