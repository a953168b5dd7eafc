// The status sink: what shows the client's state outside the window (the tray icon's look, tip and
// notifications, the service manager's status line). The window's model tells it every change.
#pragma once

#include <string>

namespace lumafort {

// A change worth interrupting the user for: updates began failing, or work again, or the address
// registered may not reach this machine.
enum class StatusNotice { None, Failing, Back, Warning };

// The looks of the tray icon; Attention is registered, with a warning.
enum class TrayLook { Registered, Updating, Failing, Attention };

struct StatusDisplay {
    TrayLook look = TrayLook::Updating;
    // The state in one line, cut to fit the tray's tip beside the title.
    std::string line;
    // The tray's whole tip: the title, a line break and `line`; within kTrayTipChars characters.
    std::string tip;
};

class StatusSink {
  public:
    virtual ~StatusSink() = default;

    // The state changed (or is shown for the first time).
    virtual void ShowStatus(const StatusDisplay& display) = 0;
    // Announces a change worth interrupting the user for (never StatusNotice::None).
    virtual void ShowNotification(StatusNotice notice, const std::string& title,
                                  const std::string& text) = 0;
};

// Shows nothing: the sink of a model nobody watches.
class NullStatusSink : public StatusSink {
  public:
    void ShowStatus(const StatusDisplay&) override {}
    void ShowNotification(StatusNotice, const std::string&, const std::string&) override {}
};

}  // namespace lumafort
