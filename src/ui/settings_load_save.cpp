// The window's commands that load the settings from the store into the window and save the
// edited ones to it.
#include <cstdio>

#include "settings/fixed_values.h"
#include "settings/guarded_storage.h"
#include "ui/main_app_form.h"

namespace lumafort {

void TMainAppForm::Action_LoadSettings() {
    // The whole record is read before anything of the window changes: a load that fails (its
    // error shown by the event boundary) leaves the window as it was, edits included.
    StoredSettings stored;
    const SettingsLoad load = ReadSettingsStore(registry_, adapterBinding_.candidates, stored);
    if (load == SettingsLoad::Loaded) {
        TakeStored(stored);
    } else {
        TakeDefaults();
    }
    for (const std::string& name : stored.ignoredValues) {
        AddStatusMessage(IgnoredValueText(name));
    }
    WipeSecret(stored.settings.Password.data(), stored.settings.Password.size());
    editedUpdateInterval_ = clientSettings_.UpdateInterval;
    ShowUpdateInterval(editedUpdateInterval_);
    DisableAcceptButton();
    unacceptedChanges_ = false;
    settingsLoaded_ = load == SettingsLoad::Loaded;
    passwordUndecryptable_ = settingsLoaded_ && stored.passwordUndecryptable;
    passwordDamaged_ = settingsLoaded_ && stored.passwordDamaged;
    unusablePasswordTold_ = !PasswordUsable();
    // Without a password there is nothing a network change could update.
    settingsStored_ = settingsLoaded_ && PasswordUsable();
    updateOnNetworkChange_ = stored.updateOnNetworkChange;
    notifications_ = stored.notifications;
    heartbeatUrl_ = stored.heartbeatUrl;
    route_ = stored.route;
    updateTrigger_.SettingsChanged();
    clientState_.SettingsFound(settingsStored_);
    PublishState();
}

void TMainAppForm::TakeDefaults() {
    SetFieldText(EditField::Username, PlaceholderHostname);
    SetFieldText(EditField::Password, DefaultPassword);
    clientSettings_.Hostname = SentinelHostname;
    clientSettings_.Password = SentinelPassword;
    AddStatusMessage(kSettingsNotPresentText);
}

void TMainAppForm::TakeStored(const StoredSettings& stored) {
    SetFieldText(EditField::Username, stored.settings.Hostname);
    clientSettings_.Hostname = stored.settings.Hostname;
    SetFieldText(EditField::Password, stored.settings.Password);
    clientSettings_.Password = stored.settings.Password;
    clientSettings_.UpdateInterval = stored.settings.UpdateInterval;
    if (stored.useAltPortStored) {
        clientSettings_.UseAltPort = stored.settings.UseAltPort;
        editedUseAltPort_ = stored.settings.UseAltPort;
    }
    AddStatusMessage(kSettingsLoadedText);
    if (stored.passwordUndecryptable) {
        AddStatusMessage(kPasswordUndecryptableText);
    } else if (stored.passwordDamaged) {
        AddStatusMessage(kPasswordDamagedText);
    }
}

bool TMainAppForm::PasswordUsable() const {
    return !passwordUndecryptable_ && !passwordDamaged_;
}

void TMainAppForm::SkipUpdate(const char* reason, bool told) {
    // The countdown starts again, so that the next attempt comes one interval later, as after a
    // sent update.
    lastUpdateStamp_ = CurrentStamp();
    SetLabelText(WindowLabel::LastUpdateTime, kNoUpdateSentText);
    if (!told) {
        AddStatusMessage(reason);
    }
}

void TMainAppForm::SkipUpdateWithoutPassword() {
    // Sending the garbage that a wrong key decrypts to, or the default password in place of a
    // damaged one, would be declined interval after interval, and could get the account blocked.
    SkipUpdate(passwordUndecryptable_ ? kPasswordUndecryptableText : kPasswordDamagedText,
               unusablePasswordTold_);
    unusablePasswordTold_ = false;
}

void TMainAppForm::Action_SaveSettings() {
    ClientSettings record = clientSettings_;
    record.Hostname = Text(EditField::Username);
    record.Password = Text(EditField::Password);
    std::uint32_t error = kRegistrySuccess;
    try {
        error = WriteSettingsStore(registry_, *random_, adapterBinding_.saveAddress.data(), record);
    } catch (...) {
        WipeSecret(record.Password.data(), record.Password.size());
        // Nothing was stored: the edits stay pending, so that Accept can try again and leaving
        // asks before they are lost.
        Action_Changed();
        throw;
    }
    if (error != kRegistrySuccess) {
        WipeSecret(record.Password.data(), record.Password.size());
        // Without this the disabled accept button would claim a success that did not happen.
        char text[96];
        std::snprintf(text, sizeof text, "Settings could not be saved to registry (error %u).",
                      static_cast<unsigned>(error));
        AddStatusMessage(text);
        if (const char* advice = SettingsSaveAdvice(registry_, error)) {
            AddStatusMessage(advice);
        }
        Action_Changed();
        return;
    }
    clientSettings_.Hostname = record.Hostname;
    clientSettings_.Password = record.Password;
    WipeSecret(record.Password.data(), record.Password.size());
    settingsStored_ = true;
    passwordUndecryptable_ = false;
    passwordDamaged_ = false;
    updateTrigger_.SettingsChanged();
    AddStatusMessage(kSettingsSavedText);
    clientState_.SettingsFound(true);
    PublishState();
}

void TMainAppForm::SetRandomSource(RandomSource& random) {
    random_ = &random;
}

}  // namespace lumafort
