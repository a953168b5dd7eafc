// A main-window view for tests: records what the model asks of it as lines of text, and answers
// message boxes, the tray menu and position queries from values the test sets.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/main_window_view.h"

namespace lumafort {

// Every override either stores its argument in a public field or appends a line to `calls`, and
// the queries answer from fields the test set beforehand. Tests then inspect those fields after
// driving the model. Message boxes consume queued answers in order and can run a hook while open,
// so a test can act on the model mid-dialog.
class RecordingView : public MainWindowView {
  public:
    // Only repaints, show, hide, open, moves and tray-menu openings are logged here, in the order
    // they happened.
    std::vector<std::string> calls;
    std::deque<int> messageBoxAnswers;  // the next answers; kIdOk when none is left
    std::vector<std::string> messageBoxes;
    std::function<void()> onMessageBox;  // runs once, inside the next message box
    // Each reason given for holding up the session's end; "" when it was withdrawn.
    std::vector<std::string> blockReasons;
    bool trayChoiceMade = false;
    TrayMenuItem trayChoice = TrayMenuItem::Open;
    ScreenPoint windowPosition{100, 200};
    int pointerYInWindow = 0;
    // Widths are text length times this: "abc" measures 30 at the default and 0 when set to zero.
    int pixelsPerCharacter = 10;
    std::map<EditField, std::string> fieldTexts;
    std::map<WindowLabel, std::string> labels;
    std::map<ImageButton, Picture> pictures;
    std::map<ImageButton, bool> enabled;
    std::map<TrayMenuItem, bool> menuVisible;
    std::map<WindowTimer, bool> timers;
    // Filled only by StartTimer; SetTimerEnabled leaves the last delay in place.
    std::map<WindowTimer, std::int64_t> timerDelaysMs;
    // Counts StartTimer calls per timer, so a restart shows as a higher count even when the timer
    // was already on.
    std::map<WindowTimer, int> timerStarts;
    // Indexed directly by the index the model passes, so that index must be 0 to 4.
    std::string statusLines[5];
    bool shown = false;
    bool trayIcon = false;
    bool ended = false;
    std::vector<AboutMode> aboutForms;
    std::function<void()> onAboutForm;  // runs while the modal about window is open
    std::vector<std::string> commandLines;
    std::vector<EditField> focus;

    int MeasureTextWidth(std::string_view text) override {
        return static_cast<int>(text.size()) * pixelsPerCharacter;
    }
    int PointerYInWindow() override { return pointerYInWindow; }
    void RepaintWindow() override { calls.push_back("repaint"); }
    void StatusLineChanged(int index, const std::string& text) override {
        statusLines[index] = text;
    }
    void SliderThumbMoved(int) override {}
    void FollowLastEntryChanged(bool) override {}

    void SetFieldText(EditField field, const std::string& text) override {
        fieldTexts[field] = text;
    }
    void FocusField(EditField field) override { focus.push_back(field); }
    void SetLabelText(WindowLabel label, const std::string& text) override { labels[label] = text; }
    void SetButtonPicture(ImageButton button, Picture picture) override {
        pictures[button] = picture;
    }
    void SetButtonEnabled(ImageButton button, bool on) override { enabled[button] = on; }
    void SetMenuItemVisible(TrayMenuItem item, bool visible) override {
        menuVisible[item] = visible;
    }
    int ShowMessageBox(const std::string& text, const char* caption, unsigned style) override {
        // Recorded as "text | caption | style", with the style in decimal, before any answer is
        // chosen.
        messageBoxes.push_back(text + " | " + caption + " | " + std::to_string(style));
        if (onMessageBox) {
            // The hook is moved out and cleared before it runs, so a message box opened from
            // inside it does not run it again.
            const std::function<void()> whileOpen = std::move(onMessageBox);
            onMessageBox = nullptr;
            whileOpen();
        }
        if (messageBoxAnswers.empty()) {
            return kIdOk;
        }
        const int answer = messageBoxAnswers.front();
        messageBoxAnswers.pop_front();
        return answer;
    }
    // Unlike onMessageBox, this hook stays set and runs inside every about window.
    void ShowAboutForm(AboutMode mode) override {
        aboutForms.push_back(mode);
        if (onAboutForm) {
            onAboutForm();
        }
    }
    void ShowWindow() override {
        shown = true;
        calls.push_back("show");
    }
    void HideWindow() override {
        shown = false;
        calls.push_back("hide");
    }
    // Sets `shown` just as ShowWindow does; only the logged word tells the two apart.
    void OpenWindow() override {
        shown = true;
        calls.push_back("open");
    }
    ScreenPoint WindowPosition() override { return windowPosition; }
    void MoveWindowTo(ScreenPoint topLeft) override {
        windowPosition = topLeft;
        calls.push_back("move " + std::to_string(topLeft.x) + "," + std::to_string(topLeft.y));
    }
    void SetTimerEnabled(WindowTimer timer, bool on) override { timers[timer] = on; }
    void StartTimer(WindowTimer timer, std::int64_t delayMs) override {
        timers[timer] = true;
        timerDelaysMs[timer] = delayMs;
        ++timerStarts[timer];
    }
    void SetSessionEndBlockReason(const std::string& reason) override {
        blockReasons.push_back(reason);
    }
    void AddTrayIcon() override { trayIcon = true; }
    void DeleteTrayIcon() override { trayIcon = false; }
    bool TrackTrayMenu(TrayMenuItem& chosen) override {
        calls.push_back("tray menu");
        // The choice is written even when no choice is reported, so the caller must check the
        // return value.
        chosen = trayChoice;
        return trayChoiceMade;
    }
    void RunCommandLine(const std::string& commandLine) override {
        commandLines.push_back(commandLine);
    }
    void EndProgram() override { ended = true; }
};

}  // namespace lumafort
