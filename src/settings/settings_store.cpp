// Reading the stored settings from one snapshot of the key and writing a whole record.
#include "settings/settings_store.h"

#include <algorithm>
#include <optional>

#include "settings/blowfish.h"
#include "settings/fixed_values.h"
#include "settings/guarded_storage.h"
#include "settings/interval_encoding.h"
#include "settings/password_cipher.h"
#include "settings/settings_error.h"

namespace lumafort {

namespace {

constexpr const char* kHostnameValue = "Hostname";
constexpr const char* kPasswordValue = "Password";
constexpr const char* kKeyValue = "Key";
constexpr const char* kUpdateIntervalValue = "UpdateInterval";
constexpr const char* kUseAltPortValue = "UseAltPort";
constexpr const char* kKeyCheckValue = "KeyCheck";

constexpr std::size_t kIntervalBytes = 8;
constexpr std::size_t kDwordBytes = 4;

// Win32 REG_* numbers of the types that hold text or a number rather than raw bytes.
constexpr std::uint32_t kRegExpandString = 2;
constexpr std::uint32_t kRegDwordBigEndian = 5;
constexpr std::uint32_t kRegLink = 6;
constexpr std::uint32_t kRegMultiString = 7;
constexpr std::uint32_t kRegQword = 11;

bool IsHostnameType(RegistryType type) {
    return type == RegistryType::String || static_cast<std::uint32_t>(type) == kRegExpandString;
}

// Binary data may be stored as REG_BINARY or any type of no fixed meaning; every string and
// number type is refused.
bool IsBinaryCompatible(RegistryType type) {
    switch (static_cast<std::uint32_t>(type)) {
        case static_cast<std::uint32_t>(RegistryType::String):
        case kRegExpandString:
        case kRegLink:
        case kRegMultiString:
        case static_cast<std::uint32_t>(RegistryType::Dword):
        case kRegDwordBigEndian:
        case kRegQword:
            return false;
        default:
            return true;
    }
}

// Wipes a data key when it goes out of scope, also when a cipher could not be set up.
class DataKeyWipe {
  public:
    explicit DataKeyWipe(DataKey& key) : key_(key) {}
    ~DataKeyWipe() { WipeSecret(key_.data(), key_.size()); }
    DataKeyWipe(const DataKeyWipe&) = delete;
    DataKeyWipe& operator=(const DataKeyWipe&) = delete;

  private:
    DataKey& key_;
};

const RegistryValue* Find(const RegistryValues& values, const char* name) {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : &found->second;
}

// A value of exactly `size` bytes of the given type: a longer one is no data, another type or a
// shorter one the wrong type.
const std::vector<std::uint8_t>& FixedSize(const RegistryValue& value, const char* name,
                                           RegistryType type, std::size_t size) {
    if (value.type != type || value.data.size() < size) {
        throw InvalidDataType(name);
    }
    if (value.data.size() > size) {
        throw FailedToGetData(name);
    }
    return value.data;
}

std::string HostnameOf(const RegistryValues& values) {
    std::string text;
    if (const RegistryValue* hostname = Find(values, kHostnameValue)) {
        if (!IsHostnameType(hostname->type)) {
            throw InvalidDataType(kHostnameValue);
        }
        const auto end = std::find(hostname->data.begin(), hostname->data.end(), 0);
        text.assign(hostname->data.begin(), end);
    }
    return text.empty() ? PlaceholderHostname : text;
}

// The stored check value; none when absent or not 8 bytes of binary data, as the earlier program
// that ignores it would read the store.
std::optional<KeyCheck> StoredKeyCheck(const RegistryValues& values) {
    const RegistryValue* stored = Find(values, kKeyCheckValue);
    if (stored == nullptr || !IsBinaryCompatible(stored->type) ||
        stored->data.size() != kKeyCheckBytes) {
        return std::nullopt;
    }
    KeyCheck check;
    std::copy(stored->data.begin(), stored->data.end(), check.begin());
    return check;
}

// The data key that `wrapped` unwraps to under the first candidate that the check value accepts;
// under the first candidate when no check value is stored. False when none matches.
bool UnwrapMatchingKey(const DataKey& wrapped, const std::vector<AdapterAddress>& candidates,
                       const std::optional<KeyCheck>& check, DataKey& dataKey) {
    for (const AdapterAddress& candidate : candidates) {
        dataKey = UnwrapDataKey(KeyEncryptionKey(candidate.data()), wrapped);
        if (!check || KeyCheckOf(dataKey) == *check) {
            return true;
        }
    }
    return false;
}

// The decrypted password, or empty when "Key" or "Password" is absent or malformed, or when no
// candidate unwraps the data key that the check value names (`undecryptable` then set).
std::string PasswordOf(const RegistryValues& values, const std::vector<AdapterAddress>& candidates,
                       bool& undecryptable) {
    const RegistryValue* wrappedKey = Find(values, kKeyValue);
    if (wrappedKey == nullptr || wrappedKey->data.size() < kDataKeyBytes) {
        return {};
    }
    if (!IsBinaryCompatible(wrappedKey->type)) {
        throw InvalidDataType(kKeyValue);
    }
    const RegistryValue* blocks = Find(values, kPasswordValue);
    if (blocks == nullptr || blocks->data.empty() ||
        blocks->data.size() % kBlowfishBlockBytes != 0) {
        return {};
    }
    if (!IsBinaryCompatible(blocks->type)) {
        throw InvalidDataType(kPasswordValue);
    }
    DataKey wrapped;
    std::copy_n(wrappedKey->data.begin(), kDataKeyBytes, wrapped.begin());
    DataKey dataKey;
    const DataKeyWipe wipe(dataKey);
    if (!UnwrapMatchingKey(wrapped, candidates, StoredKeyCheck(values), dataKey)) {
        undecryptable = true;
        return {};
    }
    return DecryptPassword(dataKey, blocks->data);
}

std::int64_t IntervalOf(const RegistryValues& values) {
    const RegistryValue* stored = Find(values, kUpdateIntervalValue);
    if (stored == nullptr) {
        throw FailedToGetData(kUpdateIntervalValue);
    }
    const std::vector<std::uint8_t>& data =
        FixedSize(*stored, kUpdateIntervalValue, RegistryType::Binary, kIntervalBytes);
    IntervalBytes bytes;
    std::copy(data.begin(), data.end(), bytes.begin());
    // An interval of zero or less (or one no interval can be) would update at every tick of the
    // countdown: it counts as one step.
    const std::optional<std::int64_t> interval = DecodeInterval(bytes);
    return interval.has_value() && *interval > 0 ? *interval : UpdateIntervalStep;
}

// An on/off switch stored as a DWORD; `absent` when it is not stored.
bool SwitchOf(const RegistryValues& values, const char* name, bool absent) {
    const RegistryValue* stored = Find(values, name);
    if (stored == nullptr) {
        return absent;
    }
    const std::vector<std::uint8_t>& data =
        FixedSize(*stored, name, RegistryType::Dword, kDwordBytes);
    return (data[0] | data[1] | data[2] | data[3]) != 0;
}

// Reads "UseAltPort" into `useAltPort`; false when it is not stored.
bool AltPortOf(const RegistryValues& values, bool& useAltPort) {
    if (Find(values, kUseAltPortValue) == nullptr) {
        return false;
    }
    useAltPort = SwitchOf(values, kUseAltPortValue, false);
    return true;
}

std::vector<std::uint8_t> DwordBytes(std::uint32_t number) {
    return {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
            static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
}

// The values of a record in the order in which they are written.
std::vector<RegistryWrite> RecordValues(const ClientSettings& record,
                                        const std::vector<std::uint8_t>& passwordBlocks,
                                        const DataKey& wrappedKey, const KeyCheck& check) {
    std::vector<std::uint8_t> hostname(record.Hostname.begin(), record.Hostname.end());
    hostname.push_back(0);
    const IntervalBytes interval = EncodeInterval(record.UpdateInterval);
    return {
        {kHostnameValue, RegistryType::String, std::move(hostname)},
        {kPasswordValue, RegistryType::Binary, passwordBlocks},
        {kKeyValue, RegistryType::Binary, {wrappedKey.begin(), wrappedKey.end()}},
        {kUpdateIntervalValue, RegistryType::Binary, {interval.begin(), interval.end()}},
        {kUseAltPortValue, RegistryType::Dword, DwordBytes(record.UseAltPort ? 1 : 0)},
        {kKeyCheckValue, RegistryType::Binary, {check.begin(), check.end()}},
    };
}

}  // namespace

SettingsLoad ReadSettingsStore(Registry& registry, const std::vector<AdapterAddress>& candidates,
                               StoredSettings& stored) {
    RegistryValues values;
    const std::uint32_t error =
        registry.ReadValues(kSettingsKeyPath,
                            {kHostnameValue, kPasswordValue, kKeyValue, kUpdateIntervalValue,
                             kUseAltPortValue, kUpdateOnNetworkChangeValue, kNotificationsValue,
                             kKeyCheckValue},
                            values);
    if (error == kRegistryNotFound) {
        return SettingsLoad::NotStored;
    }
    if (error != kRegistrySuccess) {
        throw SettingsReadFailed(error);
    }
    StoredSettings found;
    found.settings.Hostname = HostnameOf(values);
    found.settings.Password = PasswordOf(values, candidates, found.passwordUndecryptable);
    if (found.settings.Password.empty()) {
        found.settings.Password = DefaultPassword;
    }
    found.settings.UpdateInterval = IntervalOf(values);
    found.useAltPortStored = AltPortOf(values, found.settings.UseAltPort);
    found.updateOnNetworkChange = SwitchOf(values, kUpdateOnNetworkChangeValue, true);
    found.notifications = SwitchOf(values, kNotificationsValue, true);
    std::swap(stored, found);
    WipeSecret(found.settings.Password.data(), found.settings.Password.size());
    return SettingsLoad::Loaded;
}

SettingsLoad ReadSettingsStore(Registry& registry,
                               const std::uint8_t adapterAddress[kAdapterAddressBytes],
                               StoredSettings& stored) {
    AdapterAddress candidate;
    std::copy_n(adapterAddress, kAdapterAddressBytes, candidate.begin());
    return ReadSettingsStore(registry, std::vector<AdapterAddress>{candidate}, stored);
}

std::uint32_t WriteSettingsStore(Registry& registry, RandomSource& random,
                                 const std::uint8_t adapterAddress[kAdapterAddressBytes],
                                 const ClientSettings& record) {
    std::vector<RegistryWrite> batch;
    {
        DataKey dataKey;
        const DataKeyWipe wipe(dataKey);
        if (const std::uint32_t error = random.Fill(dataKey.data(), dataKey.size()); error != 0) {
            throw DataKeyNotDrawn(error);
        }
        batch = RecordValues(record, EncryptPassword(dataKey, record.Password),
                             WrapDataKey(KeyEncryptionKey(adapterAddress), dataKey),
                             KeyCheckOf(dataKey));
    }
    std::size_t failed = batch.size();
    const std::uint32_t error = registry.WriteValues(kSettingsKeyPath, batch, failed);
    if (error != kRegistrySuccess && failed < batch.size()) {
        throw FailedToSetData(batch[failed].name);
    }
    return error;
}

std::uint32_t WriteSettingsSwitch(Registry& registry, const char* name, bool on) {
    const std::vector<RegistryWrite> batch = {{name, RegistryType::Dword, DwordBytes(on ? 1 : 0)}};
    std::size_t failed = batch.size();
    const std::uint32_t error = registry.WriteValues(kSettingsKeyPath, batch, failed);
    if (error != kRegistrySuccess && failed < batch.size()) {
        throw FailedToSetData(name);
    }
    return error;
}

const char* SettingsSaveAdvice(const Registry& registry, std::uint32_t error) {
    return error == kRegistryAccessDenied && registry.Scope() == RegistryScope::Machine
               ? kSettingsNeedAdministratorText
               : nullptr;
}

}  // namespace lumafort
