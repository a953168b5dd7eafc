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
#include "settings/settings_rules.h"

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

// The longest values a load reads; longer ones were not written by a save, and a huge password
// would cost seconds of MD5-crypt at every update. A host name's value holds its terminating zero;
// a key's bytes after its 16 are ignored, as they always were, but not without end.
constexpr std::size_t kMaxHostnameValueBytes = kMaxHostnameBytes + 1;
constexpr std::size_t kMaxPasswordValueBytes =
    (kMaxPasswordBytes + kBlowfishBlockBytes - 1) / kBlowfishBlockBytes * kBlowfishBlockBytes;
constexpr std::size_t kMaxKeyValueBytes = kMaxPasswordValueBytes;

// The record's own values: a key that holds none of them holds no settings.
constexpr const char* kRecordValues[] = {kHostnameValue, kPasswordValue, kKeyValue,
                                         kUpdateIntervalValue, kUseAltPortValue};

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

// A value longer than `limit` is no data, as a fixed-size value that is too long is.
void CheckSize(const RegistryValue& value, const char* name, std::size_t limit) {
    if (value.data.size() > limit) {
        throw FailedToGetData(name);
    }
}

bool HoldsRecord(const RegistryValues& values) {
    return std::any_of(std::begin(kRecordValues), std::end(kRecordValues),
                       [&](const char* name) { return Find(values, name) != nullptr; });
}

std::string HostnameOf(const RegistryValues& values) {
    std::string text;
    if (const RegistryValue* hostname = Find(values, kHostnameValue)) {
        if (!IsHostnameType(hostname->type)) {
            throw InvalidDataType(kHostnameValue);
        }
        CheckSize(*hostname, kHostnameValue, kMaxHostnameValueBytes);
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

// What the stored password came to.
struct PasswordFound {
    std::string text;  // empty unless usable
    bool undecryptable = false;
    bool damaged = false;
};

// The password the blocks decrypt to under `dataKey`, when it is one a save could have written.
std::optional<std::string> UsablePassword(const DataKey& dataKey,
                                          const std::vector<std::uint8_t>& blocks) {
    std::optional<std::string> text = DecryptWholePassword(dataKey, blocks);
    if (text && !PasswordProblem(*text).empty()) {
        WipeSecret(text->data(), text->size());
        text.reset();
    }
    return text;
}

// The password under the first candidate, for a check value that matches no candidate. A
// stale check value is rare (a save of the previous version interrupted before its check value,
// a writer that knows none rewriting "Key"); a changed adapter is common, and the blocks of a
// wrong key seldom hold a zero byte, so that nearly all of them pass for a password that fills
// its last block. Only the zero bytes that end a shorter password tell the right key from a wrong
// one, about 255 times in 256: without them the adapters count as changed.
std::optional<std::string> PaddedPassword(const DataKey& dataKey,
                                          const std::vector<std::uint8_t>& blocks) {
    std::optional<std::string> text = UsablePassword(dataKey, blocks);
    if (text && text->size() == blocks.size()) {
        WipeSecret(text->data(), text->size());
        text.reset();
    }
    return text;
}

// Unwraps under the first candidate that the check value accepts (the first candidate when none
// is stored), and without a match under the first candidate after all, when the password it
// gives is padded as PaddedPassword asks. A password that none of this yields is never sent.
PasswordFound DecryptUnderCandidates(const DataKey& wrapped,
                                     const std::vector<std::uint8_t>& blocks,
                                     const std::vector<AdapterAddress>& candidates,
                                     const std::optional<KeyCheck>& check) {
    DataKey dataKey;
    const DataKeyWipe wipe(dataKey);
    PasswordFound found;
    for (const AdapterAddress& candidate : candidates) {
        dataKey = UnwrapDataKey(KeyEncryptionKey(candidate.data()), wrapped);
        if (!check || KeyCheckOf(dataKey) == *check) {
            std::optional<std::string> text = UsablePassword(dataKey, blocks);
            found.damaged = !text;
            if (text) {
                found.text = std::move(*text);
            }
            return found;
        }
    }
    dataKey = UnwrapDataKey(KeyEncryptionKey(candidates.front().data()), wrapped);
    std::optional<std::string> text = PaddedPassword(dataKey, blocks);
    found.undecryptable = !text;
    if (text) {
        found.text = std::move(*text);
    }
    return found;
}

// The decrypted password. Empty, as the earlier program reads it, when "Key" or "Password" is
// absent or malformed in a store without a check value; a store with one is then damaged, since
// every save that writes a check value writes both.
PasswordFound PasswordOf(const RegistryValues& values,
                         const std::vector<AdapterAddress>& candidates) {
    const std::optional<KeyCheck> check = StoredKeyCheck(values);
    PasswordFound missing;
    missing.damaged = check.has_value();
    const RegistryValue* wrappedKey = Find(values, kKeyValue);
    if (wrappedKey == nullptr || wrappedKey->data.size() < kDataKeyBytes) {
        return missing;
    }
    if (!IsBinaryCompatible(wrappedKey->type)) {
        throw InvalidDataType(kKeyValue);
    }
    CheckSize(*wrappedKey, kKeyValue, kMaxKeyValueBytes);
    const RegistryValue* blocks = Find(values, kPasswordValue);
    if (blocks == nullptr || blocks->data.empty() ||
        blocks->data.size() % kBlowfishBlockBytes != 0) {
        return missing;
    }
    if (!IsBinaryCompatible(blocks->type)) {
        throw InvalidDataType(kPasswordValue);
    }
    CheckSize(*blocks, kPasswordValue, kMaxPasswordValueBytes);
    DataKey wrapped;
    std::copy_n(wrappedKey->data.begin(), kDataKeyBytes, wrapped.begin());
    return DecryptUnderCandidates(wrapped, blocks->data, candidates, check);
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

bool DwordIsSet(const std::vector<std::uint8_t>& data) {
    return (data[0] | data[1] | data[2] | data[3]) != 0;
}

// One of our own on/off switches beside the record, stored as a DWORD: `absent` when it is not
// stored, or is stored with another type or size (it is then named in `ignored`). Users add
// these by hand, and a slip there must not cost them the settings.
bool SwitchOf(const RegistryValues& values, const char* name, bool absent,
              std::vector<std::string>& ignored) {
    const RegistryValue* stored = Find(values, name);
    if (stored == nullptr) {
        return absent;
    }
    if (stored->type != RegistryType::Dword || stored->data.size() != kDwordBytes) {
        ignored.emplace_back(name);
        return absent;
    }
    return DwordIsSet(stored->data);
}

std::uint32_t DwordOf(const std::vector<std::uint8_t>& data) {
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

// "AddressFamily": automatic unless a DWORD of 4 or 6 is stored; any other stored value is named
// in `ignored`.
AddressFamily FamilyOf(const RegistryValues& values, std::vector<std::string>& ignored) {
    const RegistryValue* stored = Find(values, kAddressFamilyValue);
    if (stored == nullptr) {
        return AddressFamily::Automatic;
    }
    if (stored->type == RegistryType::Dword && stored->data.size() == kDwordBytes) {
        switch (DwordOf(stored->data)) {
            case static_cast<std::uint32_t>(AddressFamily::Automatic):
                return AddressFamily::Automatic;
            case static_cast<std::uint32_t>(AddressFamily::Ipv4):
                return AddressFamily::Ipv4;
            case static_cast<std::uint32_t>(AddressFamily::Ipv6):
                return AddressFamily::Ipv6;
            default:
                break;
        }
    }
    ignored.emplace_back(kAddressFamilyValue);
    return AddressFamily::Automatic;
}

// A text value beside the record: the text up to its first zero byte; empty when it is absent,
// or is no string or longer than `limit` (it is then named in `ignored`).
std::string TextBesideRecord(const RegistryValues& values, const char* name, std::size_t limit,
                             std::vector<std::string>& ignored) {
    const RegistryValue* stored = Find(values, name);
    if (stored == nullptr) {
        return {};
    }
    const auto end = std::find(stored->data.begin(), stored->data.end(), 0);
    const auto length = static_cast<std::size_t>(end - stored->data.begin());
    if (!IsHostnameType(stored->type) || length > limit) {
        ignored.emplace_back(name);
        return {};
    }
    return std::string(stored->data.begin(), end);
}

void ReadSwitches(const RegistryValues& values, StoredSettings& stored) {
    stored.ignoredValues.clear();
    stored.updateOnNetworkChange =
        SwitchOf(values, kUpdateOnNetworkChangeValue, true, stored.ignoredValues);
    stored.notifications = SwitchOf(values, kNotificationsValue, true, stored.ignoredValues);
    stored.route.family = FamilyOf(values, stored.ignoredValues);
    stored.route.useTemporaryIpv6 =
        SwitchOf(values, kUseTemporaryIpv6Value, false, stored.ignoredValues);
    stored.route.interfaceName =
        TextBesideRecord(values, kInterfaceValue, kMaxInterfaceNameBytes, stored.ignoredValues);
    stored.lastWarning =
        TextBesideRecord(values, kLastWarningValue, kMaxLastWarningBytes, stored.ignoredValues);
}

// Reads "UseAltPort" into `useAltPort`; false when it is not stored.
bool AltPortOf(const RegistryValues& values, bool& useAltPort) {
    if (Find(values, kUseAltPortValue) == nullptr) {
        return false;
    }
    useAltPort = DwordIsSet(FixedSize(*Find(values, kUseAltPortValue), kUseAltPortValue,
                                      RegistryType::Dword, kDwordBytes));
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
    // The check value goes before the password and key it vouches for, and comes back after them:
    // a save interrupted in between leaves none, and a store without one loads as the earlier
    // program's did, rather than with a check value that names the old data key.
    return {
        {kHostnameValue, RegistryType::String, std::move(hostname)},
        RegistryWrite::Delete(kKeyCheckValue),
        {kPasswordValue, RegistryType::Binary, passwordBlocks},
        {kKeyValue, RegistryType::Binary, {wrappedKey.begin(), wrappedKey.end()}},
        {kUpdateIntervalValue, RegistryType::Binary, {interval.begin(), interval.end()}},
        {kUseAltPortValue, RegistryType::Dword, DwordBytes(record.UseAltPort ? 1 : 0)},
        {kKeyCheckValue, RegistryType::Binary, {check.begin(), check.end()}},
    };
}

// A load refuses values longer than these; a save must not store what no load reads back.
void RefuseOverlongRecord(const ClientSettings& record) {
    if (record.Hostname.size() > kMaxHostnameBytes) {
        throw SettingsError("Settings were not saved: the host name is longer than " +
                            std::to_string(kMaxHostnameBytes) + " bytes.");
    }
    if (record.Password.size() > kMaxPasswordBytes) {
        throw SettingsError("Settings were not saved: the password is longer than " +
                            std::to_string(kMaxPasswordBytes) + " bytes.");
    }
}

RegistryWrite TextValue(const char* name, const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return {name, RegistryType::String, std::move(bytes)};
}

// Writes one value beside the record, which is left as it is.
std::uint32_t WriteOneValue(Registry& registry, RegistryWrite value) {
    const std::string name = value.name;
    const std::vector<RegistryWrite> batch = {std::move(value)};
    std::size_t failed = batch.size();
    const std::uint32_t error = registry.WriteValues(kSettingsKeyPath, batch, failed);
    if (error != kRegistrySuccess && failed < batch.size()) {
        throw FailedToSetData(name);
    }
    return error;
}

}  // namespace

SettingsLoad ReadSettingsStore(Registry& registry, const std::vector<AdapterAddress>& candidates,
                               StoredSettings& stored) {
    RegistryValues values;
    const std::uint32_t error = registry.ReadValues(
        kSettingsKeyPath,
        {kHostnameValue, kPasswordValue, kKeyValue, kUpdateIntervalValue, kUseAltPortValue,
         kUpdateOnNetworkChangeValue, kNotificationsValue, kKeyCheckValue, kAddressFamilyValue,
         kUseTemporaryIpv6Value, kInterfaceValue, kLastWarningValue},
        values);
    if (error == kRegistryNotFound) {
        return SettingsLoad::NotStored;
    }
    if (error != kRegistrySuccess) {
        throw SettingsReadFailed(error);
    }
    // The installer creates the key, with its access rights, before anything is stored in it.
    if (!HoldsRecord(values)) {
        ReadSwitches(values, stored);
        return SettingsLoad::NotStored;
    }
    StoredSettings found;
    found.settings.Hostname = HostnameOf(values);
    PasswordFound password = PasswordOf(values, candidates);
    found.settings.Password = std::move(password.text);
    found.passwordUndecryptable = password.undecryptable;
    found.passwordDamaged = password.damaged;
    if (found.settings.Password.empty()) {
        found.settings.Password = DefaultPassword;
    }
    found.settings.UpdateInterval = IntervalOf(values);
    found.useAltPortStored = AltPortOf(values, found.settings.UseAltPort);
    ReadSwitches(values, found);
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
    RefuseOverlongRecord(record);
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
    return WriteOneValue(registry, {name, RegistryType::Dword, DwordBytes(on ? 1 : 0)});
}

std::uint32_t WriteAddressFamily(Registry& registry, AddressFamily family) {
    return WriteOneValue(registry, {kAddressFamilyValue, RegistryType::Dword,
                                    DwordBytes(static_cast<std::uint32_t>(family))});
}

std::uint32_t WriteInterfaceName(Registry& registry, const std::string& name) {
    return WriteOneValue(registry, TextValue(kInterfaceValue, name));
}

std::uint32_t WriteLastWarning(Registry& registry, const std::string& warning) {
    return WriteOneValue(registry,
                         TextValue(kLastWarningValue, warning.substr(0, kMaxLastWarningBytes)));
}

std::string ReadLastWarning(Registry& registry) {
    RegistryValues values;
    const std::uint32_t error = registry.ReadValues(kSettingsKeyPath, {kLastWarningValue}, values);
    if (error == kRegistryNotFound) {
        return {};
    }
    if (error != kRegistrySuccess) {
        throw SettingsReadFailed(error);
    }
    std::vector<std::string> ignored;
    return TextBesideRecord(values, kLastWarningValue, kMaxLastWarningBytes, ignored);
}

std::string IgnoredValueText(const std::string& name) {
    return "The value '" + name + "' is malformed and is ignored.";
}

const char* SettingsSaveAdvice(const Registry& registry, std::uint32_t error) {
    return error == kRegistryAccessDenied && registry.Scope() == RegistryScope::Machine
               ? kSettingsNeedAdministratorText
               : nullptr;
}

}  // namespace lumafort
