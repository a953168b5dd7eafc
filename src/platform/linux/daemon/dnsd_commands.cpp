// The one-shot modes of lumafort-dnsd: --once, --configure and --show.
#include "platform/linux/daemon/dnsd_commands.h"

#include <cstdlib>

#include "platform/linux/daemon/console_form.h"

namespace lumafort {

namespace {

constexpr std::int64_t kIntervalUnitsPerMinute = UpdateIntervalStep / kIntervalStepMinutes;
constexpr std::int64_t kMaxIntervalSteps = kMaxIntervalMinutes / kIntervalStepMinutes;
constexpr const char* kNoSettingsText =
    "lumafort-dnsd: no settings are stored; store them with lumafort-dnsd --configure";

void Complain(std::FILE* err, const std::string& text) {
    std::fprintf(err, "%s\n", text.c_str());
    std::fflush(err);
}

std::string MinutesText(std::int64_t interval) {
    return std::to_string(interval / kIntervalUnitsPerMinute) + " minutes";
}

// Loads the stored settings; false when that failed or found none (and the exit code is set).
bool LoadStored(ConsoleForm& console, DnsdEnvironment& environment, int& exitCode) {
    if (!console.Run([&] { console.Form().Action_LoadSettings(); })) {
        exitCode = kExitFailure;
        return false;
    }
    if (!console.Form().SettingsLoaded()) {
        Complain(environment.err, kNoSettingsText);
        exitCode = kExitNoSettings;
        return false;
    }
    return true;
}

// Presses the interval arrows until the edited interval is `target`. False, with the reason told,
// when the arrows cannot reach it from the loaded interval in a sensible number of presses.
bool MoveIntervalTo(ConsoleForm& console, DnsdEnvironment& environment, std::int64_t target) {
    TMainAppForm& form = console.Form();
    const std::int64_t distance = form.EditedUpdateInterval() - target;
    if (distance % UpdateIntervalStep != 0 ||
        std::llabs(distance / UpdateIntervalStep) > kMaxIntervalSteps) {
        Complain(environment.err, "lumafort-dnsd: the stored interval of " +
                                      MinutesText(form.EditedUpdateInterval()) +
                                      " cannot be moved to " + MinutesText(target) +
                                      " in 15-minute steps");
        return false;
    }
    return console.Run([&] {
        while (form.EditedUpdateInterval() < target) {
            form.Action_IntervalUp();
        }
        while (form.EditedUpdateInterval() > target) {
            form.Action_IntervalDown();
        }
    });
}

// The interval to accept: the one asked for, else the loaded one, else (nothing could be loaded)
// one step.
std::int64_t TargetInterval(const DnsdOptions& options, const TMainAppForm& form) {
    if (options.intervalMinutes.has_value()) {
        return *options.intervalMinutes * kIntervalUnitsPerMinute;
    }
    return form.EditedUpdateInterval() > 0 ? form.EditedUpdateInterval() : UpdateIntervalStep;
}

// Edits the fields as a user of the window would and presses Accept. False when the edits were
// refused (the validation message was shown) or an error escaped.
bool EditAndAccept(ConsoleForm& console, DnsdEnvironment& environment, const DnsdOptions& options,
                   const std::string& password) {
    TMainAppForm& form = console.Form();
    if (!console.Run([&] {
            form.EditTextChanged(EditField::Username, options.hostname);
            form.EditTextChanged(EditField::Password, password);
        })) {
        return false;
    }
    if (!MoveIntervalTo(console, environment, TargetInterval(options, form))) {
        return false;
    }
    if (options.altPort.has_value() && *options.altPort != form.EditedUseAltPort() &&
        !console.Run([&] { form.Action_AltPortToggle(); })) {
        return false;
    }
    return console.Run([&] { form.Action_AcceptChanges(); }) && !form.UnacceptedChanges();
}

// Reads the store afresh, quietly, and compares it with what was accepted.
bool StoredAsAccepted(DnsdEnvironment& environment, const ClientSettings& accepted) {
    ConsoleForm check(environment);
    check.View().SetStatusOutput(false);
    if (!check.Create() || !check.Run([&] { check.Form().Action_LoadSettings(); }) ||
        !check.Form().SettingsLoaded()) {
        return false;
    }
    const ClientSettings& stored = check.Form().Settings();
    return stored.Hostname == accepted.Hostname && stored.Password == accepted.Password &&
           stored.UpdateInterval == accepted.UpdateInterval &&
           stored.UseAltPort == accepted.UseAltPort;
}

}  // namespace

int RunOnce(DnsdEnvironment& environment) {
    ConsoleForm console(environment);
    int exitCode = kExitFailure;
    if (!console.Create() || !LoadStored(console, environment, exitCode)) {
        return exitCode;
    }
    if (!console.Run([&] { console.Form().Action_Refresh(); })) {
        return kExitFailure;
    }
    const std::optional<UpdateOutcome>& outcome = console.Form().LastOutcome();
    return outcome && outcome->kind == UpdateOutcome::Kind::Acknowledged ? kExitSuccess
                                                                         : kExitFailure;
}

int RunConfigure(DnsdEnvironment& environment, const DnsdOptions& options,
                 const std::string& password) {
    ConsoleForm console(environment);
    if (!console.Create()) {
        return kExitFailure;
    }
    // A store that cannot be loaded (a value of the wrong type) has had its error shown; the
    // edits below replace every value, as accepting them in the window would.
    console.Run([&] { console.Form().Action_LoadSettings(); });
    if (!EditAndAccept(console, environment, options, password)) {
        return kExitFailure;
    }
    ClientSettings accepted = console.Form().Settings();
    accepted.Hostname = options.hostname;
    accepted.Password = password;
    if (!StoredAsAccepted(environment, accepted)) {
        Complain(environment.err, "lumafort-dnsd: the settings could not be saved");
        return kExitFailure;
    }
    return kExitSuccess;
}

int RunShow(DnsdEnvironment& environment) {
    ConsoleForm console(environment);
    console.View().SetStatusOutput(false);
    int exitCode = kExitFailure;
    if (!console.Create() || !LoadStored(console, environment, exitCode)) {
        return exitCode;
    }
    const ClientSettings& settings = console.Form().Settings();
    std::fprintf(environment.out, "Hostname: %s\nUpdate interval: %s\nAlternative port: %s\n",
                 PrintableText(settings.Hostname).c_str(),
                 MinutesText(settings.UpdateInterval).c_str(), settings.UseAltPort ? "on" : "off");
    std::fflush(environment.out);
    return kExitSuccess;
}

}  // namespace lumafort
