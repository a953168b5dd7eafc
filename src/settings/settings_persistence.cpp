// Loading the settings from the registry key and saving them to it.
#include <cstdio>

#include "settings/blowfish.h"
#include "settings/fixed_values.h"
#include "settings/guarded_storage.h"
#include "settings/interval_encoding.h"
#include "settings/password_cipher.h"
#include "settings/settings_error.h"
#include "ui/main_app_form.h"

namespace lumafort {

namespace {

// Value names under kSettingsKeyPath; the store compares them without regard to case.
constexpr const char* kHostnameValue = "Hostname";
constexpr const char* kPasswordValue = "Password";
constexpr const char* kKeyValue = "Key";
constexpr const char* kUpdateIntervalValue = "UpdateInterval";
constexpr const char* kUseAltPortValue = "UseAltPort";

constexpr const char* kLoadedText = "Settings successfully loaded from registry.";
constexpr const char* kDefaultsText = "Registry values were not present, using defaults.";
constexpr const char* kSavedText = "Settings successfully saved to registry.";
constexpr std::size_t kIntervalBytes = 8;
constexpr std::size_t kDwordBytes = 4;
// REG_EXPAND_SZ, which RegistryType has no enumerator for; values of this type read like REG_SZ.
constexpr std::uint32_t kRegExpandString = 2;

bool IsStringType(RegistryType type) {
    return type == RegistryType::String || static_cast<std::uint32_t>(type) == kRegExpandString;
}

// Binary data may be stored as REG_BINARY or any type of no fixed meaning; strings and numbers
// are refused.
bool IsBinaryCompatible(RegistryType type) {
    return !IsStringType(type) && type != RegistryType::Dword;
}

// Reads a value; false when it does not exist.
bool QueryExisting(RegistryKey& key, const char* name, RegistryValue& value) {
    // Any error other than not-found throws, so a value that exists but cannot be read is never
    // taken for an absent one.
    const std::uint32_t error = key.QueryValue(name, value);
    if (error == kRegistryNotFound) {
        return false;
    }
    if (error != kRegistrySuccess) {
        throw FailedToGetData(name);
    }
    return true;
}

// A value of exactly `size` bytes of the given type: missing or longer is no data, another type
// or shorter is the wrong type.
std::vector<std::uint8_t> ReadFixedSize(RegistryKey& key, const char* name, RegistryType type,
                                        std::size_t size) {
    RegistryValue value;
    if (!QueryExisting(key, name, value)) {
        throw FailedToGetData(name);
    }
    // For 8 bytes of REG_BINARY: 6 bytes or a DWORD throws InvalidDataType, 12 bytes throws
    // FailedToGetData, and a missing value throws FailedToGetData.
    if (value.type != type || value.data.size() < size) {
        throw InvalidDataType(name);
    }
    if (value.data.size() > size) {
        throw FailedToGetData(name);
    }
    return value.data;
}

// Least significant byte first, as REG_DWORD stores it: 1 gives 01 00 00 00.
std::vector<std::uint8_t> DwordBytes(std::uint32_t number) {
    return {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
            static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
}

void SetOrThrow(RegistryKey& key, const char* name, RegistryType type,
                const std::vector<std::uint8_t>& data) {
    if (key.SetValue(name, type, data) != kRegistrySuccess) {
        throw FailedToSetData(name);
    }
}

}  // namespace

// Any OpenKey failure, not only a missing key, takes the defaults; a throw from LoadStoredSettings
// leaves before the edit state and settingsLoaded_ change.
void TMainAppForm::Action_LoadSettings() {
    bool loaded = false;
    {
        // Loading only reads, so a user who may not change the machine's settings still gets
        // the stored ones.
        std::uint32_t error = kRegistrySuccess;
        const std::unique_ptr<RegistryKey> key =
            registry_.OpenKey(kSettingsKeyPath, RegistryAccess::Read, error);
        if (key == nullptr) {
            TakeDefaults();
        } else {
            LoadStoredSettings(*key);
            loaded = true;
        }
    }
    // The editor starts from the interval just loaded, or from the one clientSettings_ already
    // held when defaults were taken.
    editedUpdateInterval_ = clientSettings_.UpdateInterval;
    ShowUpdateInterval(editedUpdateInterval_);
    DisableAcceptButton();
    unacceptedChanges_ = false;
    settingsLoaded_ = loaded;
}

void TMainAppForm::TakeDefaults() {
    SetFieldText(EditField::Username, PlaceholderHostname);
    SetFieldText(EditField::Password, DefaultPassword);
    // clientSettings_ gets the sentinel values, not the texts put in the fields.
    clientSettings_.Hostname = SentinelHostname;
    clientSettings_.Password = SentinelPassword;
    AddStatusMessage(kDefaultsText);
}

void TMainAppForm::LoadStoredSettings(RegistryKey& key) {
    RegistryValue hostname;
    std::string hostnameText;
    if (QueryExisting(key, kHostnameValue, hostname)) {
        if (!IsStringType(hostname.type)) {
            throw InvalidDataType(kHostnameValue);
        }
        hostnameText.assign(hostname.data.begin(), hostname.data.end());
        // Cuts at the first zero byte: the stored bytes "host" and a zero give "host".
        hostnameText.resize(hostnameText.find('\0') == std::string::npos ? hostnameText.size()
                                                                         : hostnameText.find('\0'));
    }
    SetFieldText(EditField::Username, hostnameText.empty() ? PlaceholderHostname : hostnameText);
    // Taken back from the field, so it equals what shows, the placeholder included.
    clientSettings_.Hostname = Text(EditField::Username);

    // Cleared first: when LoadStoredPassword returns early the field stays empty, and the default
    // replaces it below.
    SetFieldText(EditField::Password, "");
    LoadStoredPassword(key);
    if (Text(EditField::Password).empty()) {
        SetFieldText(EditField::Password, DefaultPassword);
    }
    clientSettings_.Password = Text(EditField::Password);

    LoadStoredInterval(key);
    LoadStoredAltPort(key);
    AddStatusMessage(kLoadedText);
}

void TMainAppForm::LoadStoredPassword(RegistryKey& key) {
    RegistryValue wrappedKey;
    // A missing Key or one under 16 bytes quietly yields no password; the type is checked only
    // after the size, and only the first 16 bytes are used.
    if (!QueryExisting(key, kKeyValue, wrappedKey) || wrappedKey.data.size() < kDataKeyBytes) {
        return;
    }
    if (!IsBinaryCompatible(wrappedKey.type)) {
        throw InvalidDataType(kKeyValue);
    }
    RegistryValue blocks;
    // The blocks must be a nonempty multiple of 8 bytes (12 bytes, say, are ignored); only then is
    // a wrong type an error.
    if (!QueryExisting(key, kPasswordValue, blocks) || blocks.data.empty() ||
        blocks.data.size() % kBlowfishBlockBytes != 0) {
        return;
    }
    if (!IsBinaryCompatible(blocks.type)) {
        throw InvalidDataType(kPasswordValue);
    }
    DataKey wrapped;
    std::copy_n(wrappedKey.data.begin(), kDataKeyBytes, wrapped.begin());
    // The key-encryption key comes from adapterAddress_, so the blocks decrypt to the saved
    // password when that address matches the one used at save time.
    DataKey dataKey = UnwrapDataKey(KeyEncryptionKey(adapterAddress_), wrapped);
    std::string password = DecryptPassword(dataKey, blocks.data);
    // Wipes the data key, and below the local copy of the password once the field holds the text.
    WipeSecret(dataKey.data(), dataKey.size());
    SetFieldText(EditField::Password, password);
    WipeSecret(password.data(), password.size());
}

void TMainAppForm::LoadStoredInterval(RegistryKey& key) {
    const std::vector<std::uint8_t> data =
        ReadFixedSize(key, kUpdateIntervalValue, RegistryType::Binary, kIntervalBytes);
    IntervalBytes bytes;
    std::copy(data.begin(), data.end(), bytes.begin());
    // An interval of zero or less (or one no interval can be) would update at every tick of the
    // countdown: it counts as one step.
    const std::optional<std::int64_t> interval = DecodeInterval(bytes);
    // Zero, negative, infinite or out-of-range values become UpdateIntervalStep; a missing
    // UpdateInterval has already thrown in ReadFixedSize, failing the whole load.
    clientSettings_.UpdateInterval =
        interval.has_value() && *interval > 0 ? *interval : UpdateIntervalStep;
}

void TMainAppForm::LoadStoredAltPort(RegistryKey& key) {
    RegistryValue probe;
    // An absent value keeps the current UseAltPort and editedUseAltPort_; a present one is read
    // again with the size and type checks.
    if (!QueryExisting(key, kUseAltPortValue, probe)) {
        return;
    }
    const std::vector<std::uint8_t> data =
        ReadFixedSize(key, kUseAltPortValue, RegistryType::Dword, kDwordBytes);
    // Any nonzero byte counts as set: 02 00 00 00 gives true.
    const bool set = (data[0] | data[1] | data[2] | data[3]) != 0;
    clientSettings_.UseAltPort = set;
    editedUseAltPort_ = set;
}

void TMainAppForm::Action_SaveSettings() {
    std::uint32_t error = kRegistrySuccess;
    // Unlike a failed value write, which throws, a key that cannot be opened or created is only
    // reported in the status lines.
    const std::unique_ptr<RegistryKey> key = registry_.CreateKey(kSettingsKeyPath, error);
    if (key == nullptr) {
        // Without this the accept button would claim a success that did not happen.
        char text[96];
        std::snprintf(text, sizeof text, "Settings could not be saved to registry (error %u).",
                      static_cast<unsigned>(error));
        AddStatusMessage(text);
        return;
    }
    std::vector<std::uint8_t> hostname(Text(EditField::Username).begin(),
                                       Text(EditField::Username).end());
    // Adds the terminating zero at which the load path cuts the text.
    hostname.push_back(0);
    SetOrThrow(*key, kHostnameValue, RegistryType::String, hostname);
    // Hostname and Password in clientSettings_ are each updated right after their values are
    // written, so a later throw leaves the earlier ones updated.
    clientSettings_.Hostname = Text(EditField::Username);

    DataKey dataKey;
    // Eight draws of two bytes each, low byte first: a draw of 0x1234 gives 0x34, then 0x12.
    for (std::size_t k = 0; k < kDataKeyBytes / 2; ++k) {
        const std::uint16_t draw = random_.Draw();
        dataKey[2 * k] = static_cast<std::uint8_t>(draw);
        dataKey[2 * k + 1] = static_cast<std::uint8_t>(draw >> 8);
    }
    const std::vector<std::uint8_t> blocks = EncryptPassword(dataKey, Text(EditField::Password));
    const DataKey wrapped = WrapDataKey(KeyEncryptionKey(adapterAddress_), dataKey);
    // Wiped once both the password blocks and the wrapped form exist, since neither step needs the
    // data key after.
    WipeSecret(dataKey.data(), dataKey.size());
    // Password and Key are written one at a time, not as a batch; the load path needs both to
    // recover the password.
    SetOrThrow(*key, kPasswordValue, RegistryType::Binary, blocks);
    SetOrThrow(*key, kKeyValue, RegistryType::Binary,
               std::vector<std::uint8_t>(wrapped.begin(), wrapped.end()));
    clientSettings_.Password = Text(EditField::Password);

    // Saves clientSettings_.UpdateInterval, not editedUpdateInterval_.
    const IntervalBytes interval = EncodeInterval(clientSettings_.UpdateInterval);
    SetOrThrow(*key, kUpdateIntervalValue, RegistryType::Binary,
               std::vector<std::uint8_t>(interval.begin(), interval.end()));
    // Stored as a DWORD of 1 or 0, which the load reads back as set when any byte is nonzero.
    SetOrThrow(*key, kUseAltPortValue, RegistryType::Dword,
               DwordBytes(clientSettings_.UseAltPort ? 1 : 0));
    AddStatusMessage(kSavedText);
}

}  // namespace lumafort
