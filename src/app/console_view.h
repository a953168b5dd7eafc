// The main window's view for a console: status messages go to standard output, message boxes to
// standard error with the safe answer, and the window's own elements are not shown at all.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "ui/main_window_view.h"

namespace lumafort {

// Where the console view's timers and the end of the program go; the event loop, or nothing in
// the one-shot commands.
class ConsoleViewLoop {
  public:
    virtual ~ConsoleViewLoop() = default;
    virtual void SetTimerEnabled(WindowTimer timer, bool enabled) = 0;
    virtual void StartTimer(WindowTimer timer, std::int64_t delayMs) = 0;
    virtual void Stop() = 0;
};

// Writes each whole status message as one line on `out`, flushed at once; a message box as one
// line "caption: text" on `err`. Control characters in what is written (a server's reply may
// carry any byte) are shown as \xNN, so nothing written can steer a terminal, and the rest is
// written as UTF-8 (see PrintableText). The streams and the loop, when given, must outlive the
// view.
class ConsoleView : public MainWindowView {
  public:
    ConsoleView(std::FILE* out, std::FILE* err, ConsoleViewLoop* loop = nullptr);

    // Status messages are written only while this is on (the default).
    void SetStatusOutput(bool on) { statusOutput_ = on; }
    // The window's one-second countdown timer reaches the loop only while this is on (the
    // default). The service turns it off: it has no countdown to show and wakes at the due time
    // instead.
    void SetCountdownTimerForwarded(bool on) { countdownTimerForwarded_ = on; }
    // The program was asked to end (Exit, or a failure during creation).
    bool EndRequested() const { return endRequested_; }
    // How many error or stop boxes were shown (errors that escaped an event, validation
    // messages).
    int ErrorBoxesShown() const { return errorBoxesShown_; }

    // Nothing is drawn, so nothing is wrapped: every message stays one line of the log.
    int MeasureTextWidth(std::string_view) override { return 0; }
    int PointerYInWindow() override { return 0; }
    void RepaintWindow() override {}
    void StatusLineChanged(int, const std::string&) override {}
    void SliderThumbMoved(int) override {}
    void FollowLastEntryChanged(bool) override {}
    void StatusMessageAdded(std::string_view text) override;

    void SetFieldText(EditField, const std::string&) override {}
    void FocusField(EditField) override {}
    // The countdown changes every second and the last-update time is in the messages already.
    void SetLabelText(WindowLabel, const std::string&) override {}
    void SetButtonPicture(ImageButton, Picture) override {}
    void SetButtonEnabled(ImageButton, bool) override {}
    void SetMenuItemVisible(TrayMenuItem, bool) override {}

    // Nobody is there to answer: a question gets No, anything else OK.
    int ShowMessageBox(const std::string& text, const char* caption, unsigned style) override;
    void ShowAboutForm(AboutMode) override {}

    void ShowWindow() override {}
    void HideWindow() override {}
    void OpenWindow() override {}
    ScreenPoint WindowPosition() override { return {}; }
    void MoveWindowTo(ScreenPoint) override {}

    void SetTimerEnabled(WindowTimer timer, bool enabled) override;
    void StartTimer(WindowTimer timer, std::int64_t delayMs) override;

    void AddTrayIcon() override {}
    void DeleteTrayIcon() override {}
    bool TrackTrayMenu(TrayMenuItem&) override { return false; }
    void RunCommandLine(const std::string&) override {}

    void EndProgram() override;

  private:
    std::FILE* out_;
    std::FILE* err_;
    ConsoleViewLoop* loop_;
    bool statusOutput_ = true;
    bool countdownTimerForwarded_ = true;
    bool endRequested_ = false;
    int errorBoxesShown_ = 0;
};

// `text`, a single-byte (ISO 8859-1) text, as UTF-8 for a terminal or the journal: every control
// character (codes 0 to 31 and 127 to 159) written as \xNN, the letters and signs from 160 to 255
// as their UTF-8 sequences and, when `lineBreaksAsBlanks`, each line feed as one blank.
std::string PrintableText(std::string_view text, bool lineBreaksAsBlanks = false);

}  // namespace lumafort
