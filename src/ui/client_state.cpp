// The client's state machine and the one-line texts that show it.
#include "ui/client_state.h"

#include "protocol/ip_address_text.h"
#include "protocol/time_stamp.h"
#include "ui/window_elements.h"

namespace lumafort {

namespace {

// The tip is the title, this break and the fitted line; FitTrayLine sets one character aside for
// the break.
constexpr char kTipLineBreak = '\n';

// Only the calendar fields are compared, so a run of failures that began at 23:59 and is still
// going at 00:01 counts as begun on an earlier day.
bool SameDay(const LocalTime& a, const LocalTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// A failure that began on an earlier day says which day.
std::string SinceText(const LocalTime& since, const LocalTime& at, const RegionalFormats& formats) {
    // Example: failing since 09:10 and now 14:00 on the same day gives just "09:10"; since the day
    // before gives that day's short date, a blank, then the time.
    if (SameDay(since, at)) {
        return FormatShortTime(since, formats);
    }
    return FormatShortDate(since, formats) + ' ' + FormatShortTime(since, formats);
}

// An empty address means the server named none, or named text that was not an IP address, so the
// line leaves the address out.
std::string RegisteredLine(const std::string& address, const std::string& at) {
    if (address.empty()) {
        return "Registered at " + at;
    }
    return "Registered " + address + " at " + at;
}

// The "failing since" part appears only from the second failure in a row. Example: third failure
// at 08:15, begun the day before at 22:00, gives "Update failed at 08:15 (failing since <date>
// 22:00): <message>".
std::string FailingLine(const ClientState& state, const RegionalFormats& formats) {
    std::string line = "Update failed at " + FormatShortTime(state.At(), formats);
    if (state.FailuresInRow() > 1) {
        line += " (failing since " + SinceText(state.FailingSince(), state.At(), formats) + ")";
    }
    return line + ": " + state.FailureMessage();
}

}  // namespace

// Settings found moves only NotConfigured on to Waiting and leaves Updating, Registered or Failing
// as they are; no settings forces NotConfigured whatever the state was.
void ClientState::SettingsFound(bool stored) {
    if (!stored) {
        status_ = ClientStatus::NotConfigured;
    } else if (status_ == ClientStatus::NotConfigured) {
        status_ = ClientStatus::Waiting;
    }
}

void ClientState::CycleStarted() {
    // Kept so that CycleAbandoned can put back the state the cycle interrupted.
    statusBeforeCycle_ = status_;
    status_ = ClientStatus::Updating;
}

StatusNotice ClientState::CycleFinished(const UpdateOutcome& outcome, const LocalTime& at,
                                        bool noticesAllowed) {
    // Set for both outcomes: Line shows it as the registered time or the failure time.
    at_ = at;
    if (outcome.kind == UpdateOutcome::Kind::Acknowledged) {
        status_ = ClientStatus::Registered;
        // Plain HTTP lets anyone on the path write the reply: what is shown in the tray, the
        // notifications and the service's status must be an address, not text of their choosing.
        address_ =
            IsIpAddressText(outcome.registeredAddress) ? outcome.registeredAddress : std::string();
        failureMessage_.clear();
        // Ending the run here makes the next failure start a new run and a new failingSince_.
        failuresInRow_ = 0;
        // Read before it is cleared: "back" is announced only when a failing notice went out
        // during this run.
        const bool wasAnnounced = failingAnnounced_;
        failingAnnounced_ = false;
        warning_ = outcome.warnings.empty() ? std::string() : outcome.warnings.front();
        // warningTold_ is updated even when notices are not allowed, so a warning seen in the
        // shown window is not announced later. A warning that goes away empties warningTold_, so
        // when it returns it is announced again.
        const bool newWarning = !warning_.empty() && warning_ != warningTold_;
        warningTold_ = warning_;
        // A new warning takes the place of a "back" notice when both apply.
        if (newWarning && noticesAllowed) {
            return StatusNotice::Warning;
        }
        return wasAnnounced && noticesAllowed ? StatusNotice::Back : StatusNotice::None;
    }
    status_ = ClientStatus::Failing;
    warning_.clear();
    failureMessage_ = outcome.failureMessage;
    // The start of the run is recorded only at its first failure, not moved by later ones.
    if (failuresInRow_ == 0) {
        failingSince_ = at;
    }
    ++failuresInRow_;
    // Told once per run of failures: a failure seen in the shown window counts as told.
    if (failuresInRow_ != kFailuresBeforeNotice) {
        return StatusNotice::None;
    }
    failingAnnounced_ = noticesAllowed;
    return noticesAllowed ? StatusNotice::Failing : StatusNotice::None;
}

TrayLook ClientState::Look() const {
    switch (status_) {
        case ClientStatus::Registered:
            // A warning turns the registered look into Attention.
            return warning_.empty() ? TrayLook::Registered : TrayLook::Attention;
        case ClientStatus::Waiting:
        case ClientStatus::Updating:
            return TrayLook::Updating;
        case ClientStatus::NotConfigured:
        case ClientStatus::Failing:
            return TrayLook::Failing;
    }
    return TrayLook::Failing;
}

std::string ClientState::Line(const RegionalFormats& formats) const {
    switch (status_) {
        case ClientStatus::Waiting:
            return kNoUpdateYetText;
        case ClientStatus::NotConfigured:
            return kNotConfiguredText;
        case ClientStatus::Updating:
            return kUpdatingText;
        case ClientStatus::Registered:
            // A warning replaces the whole registered line.
            return warning_.empty() ? RegisteredLine(address_, FormatShortTime(at_, formats))
                                    : warning_;
        case ClientStatus::Failing:
            return FailingLine(*this, formats);
    }
    return {};
}

// room is what is left beside the title and the break. Example: 127 minus a 9-character title
// minus 1 gives 117; a 200-character line is cut to its first 116 characters plus kEllipsis, 117
// in all.
std::string FitTrayLine(std::string_view line) {
    const std::string_view title(kApplicationTitle);
    const std::size_t room = kTrayTipChars - title.size() - 1;
    if (line.size() <= room) {
        return std::string(line);
    }
    std::string cut(line.substr(0, room - 1));
    cut += kEllipsis;
    return cut;
}

std::string TrayTip(std::string_view line) {
    return std::string(kApplicationTitle) + kTipLineBreak + FitTrayLine(line);
}

StatusDisplay DisplayOf(const ClientState& state, const RegionalFormats& formats) {
    StatusDisplay display;
    display.look = state.Look();
    // The shown line is the fitted one, so the line and the tip hold the same cut text.
    display.line = FitTrayLine(state.Line(formats));
    display.tip = TrayTip(display.line);
    return display;
}

}  // namespace lumafort
