// The tray icon as the Windows program's status sink: the icon's look and tip follow the
// client's state through the same record the icon was added with, and notifications are its
// balloons.
#pragma once

#include <windows.h>

#include <array>
#include <optional>

#include "platform/win32/gdi_handles.h"
#include "platform/win32/tray_icon.h"
#include "ui/status_sink.h"

namespace lumafort {

class TrayStatus : public StatusSink {
  public:
    // Loads the three looks at the system's small icon size; throws when one is missing.
    TrayStatus(HINSTANCE instance, HWND window, HICON programIcon);

    // Adds the icon again, as it looks now: the shell that held it has restarted.
    void AddAgain() const;

    void ShowStatus(const StatusDisplay& display) override;
    void ShowNotification(StatusNotice notice, const std::string& title,
                          const std::string& text) override;

  private:
    TrayIcon icon_;
    std::array<UniqueIcon, 4> looks_;
    std::optional<StatusDisplay> shown_;
};

}  // namespace lumafort
