// The view seam of the main window: everything the window's model asks of whatever draws it
// (Win32, Qt, a console). The model owns all state and rules; a view draws what it is told and
// turns toolkit events into calls on the model.
#pragma once

#include <cstdint>
#include <string>

#include "ui/status_log_host.h"
#include "ui/window_elements.h"

namespace lumafort {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

class MainWindowView : public StatusLogHost {
  public:
    // Texts of the three edit fields. Setting a text does not report a change back to the model.
    virtual void SetFieldText(EditField field, const std::string& text) = 0;
    virtual void FocusField(EditField field) = 0;
    virtual void SetLabelText(WindowLabel label, const std::string& text) = 0;

    virtual void SetButtonPicture(ImageButton button, Picture picture) = 0;
    // A disabled button takes no pointer events; its place belongs to the background.
    virtual void SetButtonEnabled(ImageButton button, bool enabled) = 0;

    virtual void SetMenuItemVisible(TrayMenuItem item, bool visible) = 0;

    // A modal message box with the platform's style number; returns the answer (kIdYes, ...).
    virtual int ShowMessageBox(const std::string& text, const char* caption, unsigned style) = 0;
    // Shows the about window in the given mode, modally, and returns when it has closed.
    virtual void ShowAboutForm(AboutMode mode) = 0;

    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    // Restores, shows and focuses the window and brings the application to the front.
    virtual void OpenWindow() = 0;
    virtual ScreenPoint WindowPosition() = 0;
    virtual void MoveWindowTo(ScreenPoint topLeft) = 0;

    virtual void SetTimerEnabled(WindowTimer timer, bool enabled) = 0;
    // Starts (or restarts) a timer whose first tick comes `delayMs` from now; it then ticks at
    // that period until it is disabled.
    virtual void StartTimer(WindowTimer timer, std::int64_t delayMs) = 0;

    // While a question holds up the end of the session, the system's end-of-session screen shows
    // `reason`; an empty reason withdraws it. A platform without such a screen ignores it.
    virtual void SetSessionEndBlockReason(const std::string& /*reason*/) {}

    virtual void AddTrayIcon() = 0;
    virtual void DeleteTrayIcon() = 0;
    // Opens the tray menu at the pointer (after making the window the foreground window and
    // handling what waits in the queue) and returns the chosen item, if any.
    virtual bool TrackTrayMenu(TrayMenuItem& chosen) = 0;

    // Runs a command line with no window shown ("start <address>"); the result is ignored.
    virtual void RunCommandLine(const std::string& commandLine) = 0;

    // Ends the program: the message loop stops as soon as it runs.
    virtual void EndProgram() = 0;
};

}  // namespace lumafort
