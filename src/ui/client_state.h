// The client's state at a glance, fed by the settings store and the update cycle: not configured,
// updating, registered (with the address the server named, when it is one, and a warning when that
// address may not reach this machine) or failing (with the one failure message and since when),
// and when a change is worth a notification.
//
// Texts are in the core's single-byte character set (Windows-1252 on Windows, read as ISO 8859-1
// with the ellipsis at 0x85 on Linux): cutting them is cutting whole characters, and each body
// converts the result for its toolkit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/local_clock.h"
#include "protocol/update_cycle.h"
#include "ui/status_sink.h"

namespace lumafort {

// The ellipsis in the core's character set (Windows-1252 "…"); the Linux bodies map it to U+2026.
inline constexpr char kEllipsis = '\x85';
// The tray record's tip holds 128 characters with its terminating zero.
inline constexpr std::size_t kTrayTipChars = 127;

inline constexpr const char* kNoUpdateYetText = "No update sent yet";
inline constexpr const char* kNotConfiguredText = "No settings stored";
inline constexpr const char* kUpdatingText = "Updating\x85";

enum class ClientStatus { Waiting, NotConfigured, Updating, Registered, Failing };

// Failures in a row before the user is told: one failure is often the network coming back after a
// resume or a reconnect, and the next attempt fixes it; two in a row is a problem that stays.
inline constexpr int kFailuresBeforeNotice = 2;

class ClientState {
  public:
    // A load found settings stored (or none); a save stored them.
    void SettingsFound(bool stored);
    void CycleStarted();
    // The cycle ended with an error escaping it, before any outcome: the state it interrupted.
    void CycleAbandoned() { status_ = statusBeforeCycle_; }
    // `at` is when the cycle ended; `noticesAllowed` is false while the window is shown or the
    // user switched notifications off.
    StatusNotice CycleFinished(const UpdateOutcome& outcome, const LocalTime& at,
                               bool noticesAllowed);

    ClientStatus Status() const { return status_; }
    TrayLook Look() const;
    // The state in one line, uncut.
    std::string Line(const RegionalFormats& formats) const;
    const std::string& Address() const { return address_; }
    const std::string& FailureMessage() const { return failureMessage_; }
    const LocalTime& At() const { return at_; }
    const LocalTime& FailingSince() const { return failingSince_; }
    int FailuresInRow() const { return failuresInRow_; }
    // Why the address the server registered may not reach this machine (the first warning line of
    // the last acknowledged cycle); empty when nothing is wrong with it, and always empty unless
    // registered.
    const std::string& Warning() const { return warning_; }

  private:
    ClientStatus status_ = ClientStatus::Waiting;
    ClientStatus statusBeforeCycle_ = ClientStatus::Waiting;
    std::string address_;
    std::string failureMessage_;
    std::string warning_;
    LocalTime at_;
    LocalTime failingSince_;
    int failuresInRow_ = 0;
    // A failing notification went out and no ack has followed yet.
    bool failingAnnounced_ = false;
    // The warning the user was last told of (or saw in the shown window); a warning is announced
    // when it first appears, not at every interval it stays.
    std::string warningTold_;
};

// `line` cut to fit beside the title in kTrayTipChars characters, with kEllipsis at the cut.
std::string FitTrayLine(std::string_view line);
// The title, a line break and the fitted line.
std::string TrayTip(std::string_view line);
StatusDisplay DisplayOf(const ClientState& state, const RegionalFormats& formats);

}  // namespace lumafort
