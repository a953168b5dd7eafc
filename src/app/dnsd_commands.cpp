// The one-shot modes of lumafort-dnsd: --once, --configure and --show.
#include "app/dnsd_commands.h"

#include <exception>

#include "app/console_form.h"
#include "app/error_text.h"
#include "app/last_warning_record.h"
#include "settings/guarded_storage.h"
#include "settings/settings_rules.h"
#include "settings/settings_store.h"

namespace lumafort {

namespace {

constexpr std::int64_t kIntervalUnitsPerMinute = UpdateIntervalStep / kIntervalStepMinutes;
constexpr const char* kNoSettingsText =
    "lumafort-dnsd: no settings are stored; store them with lumafort-dnsd --configure";
constexpr const char* kRemoveDamagedStoreText = " Remove that file to start afresh.";
constexpr const char* kNoAdapterText =
    "FAILED: Failed to initialize DNS ping application. (no network adapter found)";

constexpr const char* kProgramPrefix = "lumafort-dnsd: ";

void Complain(std::FILE* err, const std::string& text) {
    std::fprintf(err, "%s\n", PrintableText(text, true).c_str());
    std::fflush(err);
}

// Why the stored password cannot be sent, or null when it can.
const char* UnusablePasswordText(bool undecryptable, bool damaged) {
    return undecryptable ? kPasswordUndecryptableText : damaged ? kPasswordDamagedText : nullptr;
}

std::string MinutesText(std::int64_t interval) {
    return std::to_string(interval / kIntervalUnitsPerMinute) + " minutes";
}

// Loads the stored settings into the window; false when that failed or found none (and the exit
// code is set).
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

// The record to store: what was given, and for what was not the stored interval and
// alternative-port flag (else one step and off). A store that cannot be read for another reason
// (a value of the wrong type, say) is told about, and the write then replaces the record. A
// damaged store escapes: nothing is ever written over it.
ClientSettings RecordToStore(DnsdEnvironment& environment, const DnsdOptions& options,
                             const std::string& password, const AdapterBinding& binding) {
    ClientSettings record;
    if (!options.intervalMinutes.has_value() || !options.altPort.has_value()) {
        StoredSettings stored;
        try {
            if (ReadSettingsStore(environment.registry, binding.candidates, stored) ==
                SettingsLoad::Loaded) {
                record.UpdateInterval = stored.settings.UpdateInterval;
                record.UseAltPort = stored.useAltPortStored && stored.settings.UseAltPort;
            }
        } catch (const RegistryStoreDamaged&) {
            throw;
        } catch (const std::exception& error) {
            Complain(environment.err, "lumafort-dnsd: the stored settings could not be read: " +
                                          ErrorBoxText(error.what()));
        }
        WipeSecret(stored.settings.Password.data(), stored.settings.Password.size());
    }
    record.Hostname = options.hostname;
    record.Password = password;
    if (options.intervalMinutes.has_value()) {
        record.UpdateInterval = *options.intervalMinutes * kIntervalUnitsPerMinute;
    }
    if (options.altPort.has_value()) {
        record.UseAltPort = *options.altPort;
    }
    return record;
}

// Writes the record; false with the reason told when nothing was stored.
bool Store(DnsdEnvironment& environment, const std::uint8_t address[kAdapterAddressBytes],
           const ClientSettings& record) {
    try {
        const std::uint32_t error =
            WriteSettingsStore(environment.registry, SystemRandomSource(), address, record);
        if (error == kRegistrySuccess) {
            return true;
        }
        Complain(environment.err, "lumafort-dnsd: Settings could not be saved to registry (error " +
                                      std::to_string(error) + ").");
    } catch (const RegistryStoreDamaged&) {
        throw;
    } catch (const std::exception& error) {
        Complain(environment.err, "lumafort-dnsd: " + ErrorBoxText(error.what()));
    }
    return false;
}

// Writes each value given beside the record ("UpdateOnNetworkChange", "AddressFamily",
// "Interface", "HeartbeatUrl"), each alone; false with the reason told when one was not written.
bool StoreBesideRecord(DnsdEnvironment& environment, const DnsdOptions& options) {
    Registry& registry = environment.registry;
    try {
        std::uint32_t error = kRegistrySuccess;
        if (options.networkUpdates.has_value()) {
            error =
                WriteSettingsSwitch(registry, kUpdateOnNetworkChangeValue, *options.networkUpdates);
        }
        if (error == kRegistrySuccess && options.addressFamily.has_value()) {
            error = WriteAddressFamily(registry, *options.addressFamily);
        }
        if (error == kRegistrySuccess && options.interfaceName.has_value()) {
            error = WriteInterfaceName(registry, *options.interfaceName);
        }
        if (error == kRegistrySuccess && options.heartbeatUrl.has_value()) {
            error = WriteSettingsText(registry, kHeartbeatUrlValue, *options.heartbeatUrl);
        }
        if (error == kRegistrySuccess) {
            return true;
        }
        Complain(environment.err, "lumafort-dnsd: Settings could not be saved to registry (error " +
                                      std::to_string(error) + ").");
    } catch (const std::exception& error) {
        Complain(environment.err, "lumafort-dnsd: " + ErrorBoxText(error.what()));
    }
    return false;
}

// --configure with only values beside the record (--network-updates, --address-family,
// --interface, --heartbeat-url): they go beside a record that must be there, since a store
// holding nothing else would not load. No password is read.
int ConfigureBesideRecordOnly(DnsdEnvironment& environment, const DnsdOptions& options) {
    const std::uint8_t anyAddress[kAdapterAddressBytes] = {};
    StoredSettings stored;
    try {
        if (ReadSettingsStore(environment.registry, anyAddress, stored) ==
            SettingsLoad::NotStored) {
            Complain(environment.err, kNoSettingsText);
            return kExitNoSettings;
        }
    } catch (const std::exception& error) {
        Complain(environment.err,
                 "lumafort-dnsd: nothing was stored: " + ErrorBoxText(error.what()));
        return kExitFailure;
    }
    WipeSecret(stored.settings.Password.data(), stored.settings.Password.size());
    if (!StoreBesideRecord(environment, options)) {
        return kExitFailure;
    }
    std::fprintf(environment.out, "%s\n", kSettingsSavedText);
    std::fflush(environment.out);
    return kExitSuccess;
}

const char* FamilyOptionText(AddressFamily family) {
    switch (family) {
        case AddressFamily::Ipv4:
            return "ipv4";
        case AddressFamily::Ipv6:
            return "ipv6";
        case AddressFamily::Automatic:
            break;
    }
    return "auto";
}

// The family, source and interface an update leaves by, and the service's last warning.
void ShowRoute(std::FILE* out, const StoredSettings& stored) {
    const RoutePreference& route = stored.route;
    std::fprintf(out, "Address family: %s\nIPv6 source: %s\nInterface: %s\nLast warning: %s\n",
                 FamilyOptionText(route.family),
                 route.useTemporaryIpv6 ? "system's choice" : "stable",
                 route.interfaceName.empty() ? "any" : PrintableText(route.interfaceName).c_str(),
                 stored.lastWarning.empty() ? "none" : PrintableText(stored.lastWarning).c_str());
}

}  // namespace

int RunOnce(DnsdEnvironment& environment, StateObserver* recorder) {
    ConsoleForm console(environment);
    NullStatusSink nobody;
    LastWarningRecord lastWarning(nobody, environment.registry, console.Form());
    console.Form().SetStatusSink(lastWarning);
    int exitCode = kExitFailure;
    if (!console.Create()) {
        return exitCode;
    }
    if (recorder != nullptr) {
        console.Form().AddStateObserver(*recorder);
    }
    if (!LoadStored(console, environment, exitCode)) {
        return exitCode;
    }
    if (const char* problem = UnusablePasswordText(console.Form().PasswordUndecryptable(),
                                                   console.Form().PasswordDamaged())) {
        Complain(environment.err, std::string(kProgramPrefix) + problem);
        return kExitPasswordUndecryptable;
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
    if (!options.recordGiven) {
        return ConfigureBesideRecordOnly(environment, options);
    }
    std::optional<std::int64_t> interval;
    if (options.intervalMinutes.has_value()) {
        interval = *options.intervalMinutes * kIntervalUnitsPerMinute;
    }
    if (const std::string problem = SettingsProblem(options.hostname, password, interval);
        !problem.empty()) {
        Complain(environment.err, "lumafort-dnsd: nothing was stored: " + problem + ".");
        return kExitUsage;
    }
    AdapterBinding binding;
    if (!QueryAdapterBinding(environment.interfaceTable, binding)) {
        Complain(environment.err, kNoAdapterText);
        return kExitFailure;
    }
    ClientSettings record;
    bool stored = false;
    try {
        record = RecordToStore(environment, options, password, binding);
        stored = Store(environment, binding.saveAddress.data(), record);
    } catch (const RegistryStoreDamaged& damaged) {
        WipeSecret(record.Password.data(), record.Password.size());
        Complain(environment.err, "lumafort-dnsd: nothing was stored. " +
                                      ErrorBoxText(damaged.what()) + kRemoveDamagedStoreText);
        return kExitFailure;
    }
    WipeSecret(record.Password.data(), record.Password.size());
    if (!stored || !StoreBesideRecord(environment, options)) {
        return kExitFailure;
    }
    std::fprintf(environment.out, "%s\n", kSettingsSavedText);
    std::fflush(environment.out);
    return kExitSuccess;
}

int RunShow(DnsdEnvironment& environment) {
    // The password is never shown; the adapters only tell whether it can be decrypted. Without
    // any the settings are still shown.
    AdapterBinding binding;
    const bool adapterFound = QueryAdapterBinding(environment.interfaceTable, binding);
    if (!adapterFound) {
        binding.candidates = {AdapterAddress{}};
    }
    StoredSettings stored;
    try {
        if (ReadSettingsStore(environment.registry, binding.candidates, stored) ==
            SettingsLoad::NotStored) {
            Complain(environment.err, kNoSettingsText);
            return kExitNoSettings;
        }
    } catch (const std::exception& error) {
        Complain(environment.err, "lumafort-dnsd: " + ErrorBoxText(error.what()));
        return kExitFailure;
    }
    WipeSecret(stored.settings.Password.data(), stored.settings.Password.size());
    const ClientSettings& settings = stored.settings;
    std::fprintf(environment.out,
                 "Hostname: %s\nUpdate interval: %s\nAlternative port: %s\n"
                 "Update on network change: %s\n",
                 PrintableText(settings.Hostname).c_str(),
                 MinutesText(settings.UpdateInterval).c_str(), settings.UseAltPort ? "on" : "off",
                 stored.updateOnNetworkChange ? "on" : "off");
    ShowRoute(environment.out, stored);
    if (!stored.heartbeatUrl.empty()) {
        std::fprintf(environment.out, "Heartbeat URL: %s\n",
                     PrintableText(stored.heartbeatUrl).c_str());
    }
    std::fflush(environment.out);
    for (const std::string& name : stored.ignoredValues) {
        Complain(environment.err, std::string(kProgramPrefix) + IgnoredValueText(name));
    }
    if (const char* problem =
            UnusablePasswordText(stored.passwordUndecryptable, stored.passwordDamaged);
        adapterFound && problem != nullptr) {
        Complain(environment.err, std::string(kProgramPrefix) + problem);
        return kExitPasswordUndecryptable;
    }
    return kExitSuccess;
}

}  // namespace lumafort
