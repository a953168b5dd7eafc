// The settings store over a registry holding values of any type and size, or failing to read:
// a load gives settings the window can use or one of the settings errors, nothing else; and a
// record written reads back as it was.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "settings/fixed_values.h"
#include "settings/interval_encoding.h"
#include "settings/settings_error.h"
#include "settings/settings_rules.h"
#include "settings/settings_store.h"
#include "support/memory_registry.h"

namespace lumafort {
namespace {

// The six value names under the settings key. FillRegistry may store any of them, a query error
// may be injected on any of them, and an error naming any of them is an accepted outcome.
constexpr const char* kValueNames[] = {"Hostname",       "Password",   "Key",
                                       "UpdateInterval", "UseAltPort", "KeyCheck"};

// Supplies the store's random bytes from the fuzz input, so each input replays the same write.
// Once the input runs out, FuzzedDataProvider yields zeros. Every fill reports 0.
class FuzzedRandom : public RandomSource {
  public:
    explicit FuzzedRandom(FuzzedDataProvider& input) : input_(input) {}
    std::uint32_t Fill(std::uint8_t* data, std::size_t size) override {
        for (std::size_t i = 0; i < size; ++i) {
            data[i] = input_.ConsumeIntegral<std::uint8_t>();
        }
        return 0;
    }

  private:
    FuzzedDataProvider& input_;
};

// Compares the text against freshly built errors for every value name. A read-failure error counts
// only when a nonzero read error was injected, so SettingsReadFailed carrying the success code is
// refused.
bool IsSpecifiedError(const std::string& text, std::uint32_t readError) {
    for (const char* name : kValueNames) {
        if (text == InvalidDataType(name).what() || text == FailedToGetData(name).what()) {
            return true;
        }
    }
    return readError != kRegistrySuccess && text == SettingsReadFailed(readError).what();
}

// Whether the key holds any of the record's five values (the check value is not one).
bool HoldsRecord(MemoryRegistry& registry) {
    // operator[] creates the key when absent, so an unfilled registry yields an empty value set
    // and false.
    const MemoryRegistry::Values& values = registry.keys[kSettingsKeyPath];
    return std::any_of(std::begin(kValueNames), std::end(kValueNames), [&](const char* name) {
        return std::string(name) != "KeyCheck" && values.count(name) != 0;
    });
}

void FillRegistry(FuzzedDataProvider& input, MemoryRegistry& registry) {
    static constexpr std::uint32_t kTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 11};
    static constexpr std::size_t kUsualSizes[] = {0, 1, 4, 8, 16, 24};
    // Creating the key even when no value is then chosen makes "key present but empty" a case
    // apart from "no key at all" (keyStored false).
    registry.keys[kSettingsKeyPath];
    for (const char* name : kValueNames) {
        if (!input.ConsumeBool()) {
            continue;
        }
        // Half the time a listed type, otherwise any 32-bit number, including ones no enumerator
        // names.
        const auto type =
            static_cast<RegistryType>(input.ConsumeBool() ? input.PickValueInArray(kTypes)
                                                          : input.ConsumeIntegral<std::uint32_t>());
        // A usual size or anything up to 300 bytes; ConsumeBytes gives fewer when the input runs
        // short.
        const std::size_t size = input.ConsumeBool()
                                     ? input.PickValueInArray(kUsualSizes)
                                     : input.ConsumeIntegralInRange<std::size_t>(0, 300);
        registry.Put(kSettingsKeyPath, name, type, input.ConsumeBytes<std::uint8_t>(size));
    }
}

void CheckLoad(FuzzedDataProvider& input, const std::uint8_t address[kAdapterAddressBytes]) {
    MemoryRegistry registry;
    const bool keyStored = input.ConsumeBool();
    if (keyStored) {
        FillRegistry(input, registry);
    }
    std::uint32_t readError = kRegistrySuccess;
    // Each of cases 0 and 1 is picked one time in eight. Case 0 makes opening the key fail; case 1
    // makes the query of one named value fail. The other six leave the registry working.
    switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0:
            registry.openError = readError = input.ConsumeIntegral<std::uint32_t>();
            break;
        case 1:
            readError = input.ConsumeIntegral<std::uint32_t>();
            registry.queryErrors[input.PickValueInArray(kValueNames)] = readError;
            break;
        default:
            break;
    }
    StoredSettings stored;
    try {
        const SettingsLoad load = ReadSettingsStore(registry, address, stored);
        // The load must report Loaded exactly when a record value was stored. When the injected
        // error equals kRegistryNotFound, any result is accepted.
        FUZZ_CHECK(load == (keyStored && HoldsRecord(registry) ? SettingsLoad::Loaded
                                                               : SettingsLoad::NotStored) ||
                   readError == kRegistryNotFound);
        // Loaded settings must be usable as they stand: bounded non-empty texts, a host name
        // without zero bytes, a password that is usable or the default, and a positive interval.
        if (load == SettingsLoad::Loaded) {
            FUZZ_CHECK(!stored.settings.Hostname.empty());
            FUZZ_CHECK(stored.settings.Hostname.size() <= kMaxHostnameBytes);
            FUZZ_CHECK(stored.settings.Hostname.find('\0') == std::string::npos);
            FUZZ_CHECK(!stored.settings.Password.empty());
            FUZZ_CHECK(stored.settings.Password.size() <= kMaxPasswordBytes);
            FUZZ_CHECK(stored.PasswordUsable() || stored.settings.Password == DefaultPassword);
            FUZZ_CHECK(stored.settings.UpdateInterval > 0);
        }
    } catch (const SettingsError& error) {
        FUZZ_CHECK(IsSpecifiedError(error.what(), readError));
    } catch (...) {
        FUZZ_CHECK(!"an error other than the settings errors");
    }
    // Checked after success and after every throw alike: each key the store opened must have been
    // closed.
    FUZZ_CHECK(registry.openKeyCount == 0);
}

void CheckRoundTrip(FuzzedDataProvider& input, const std::uint8_t address[kAdapterAddressBytes]) {
    ClientSettings record;
    record.Hostname = input.ConsumeRandomLengthString(300);
    record.Password = input.ConsumeRandomLengthString(300);
    record.UpdateInterval = input.ConsumeIntegral<std::int64_t>();
    record.UseAltPort = input.ConsumeBool();
    MemoryRegistry registry;
    FuzzedRandom random(input);
    // An over-long host name must be refused with a SettingsError before anything reaches the
    // registry, leaving no key at all.
    if (record.Hostname.size() > kMaxHostnameBytes) {
        try {
            WriteSettingsStore(registry, random, address, record);
            FUZZ_CHECK(!"an over-long host name was stored");
        } catch (const SettingsError&) {
            FUZZ_CHECK(registry.keys.empty());
        }
        return;
    }
    FUZZ_CHECK(WriteSettingsStore(registry, random, address, record) == kRegistrySuccess);

    StoredSettings stored;
    FUZZ_CHECK(ReadSettingsStore(registry, address, stored) == SettingsLoad::Loaded);
    // The host name reads back up to its first zero byte, and an empty result reads as
    // PlaceholderHostname. For example, "ab\0c" reads "ab", and "\0c" reads the placeholder.
    const std::string hostname = record.Hostname.substr(0, record.Hostname.find('\0'));
    FUZZ_CHECK(stored.settings.Hostname == (hostname.empty() ? PlaceholderHostname : hostname));
    // Only passwords without a zero byte are compared exactly; an empty one reads as
    // DefaultPassword.
    if (record.Password.find('\0') == std::string::npos) {
        FUZZ_CHECK(stored.settings.Password ==
                   (record.Password.empty() ? DefaultPassword : record.Password));
    }
    // The expected interval is what survives encoding and decoding. When that round trip fails or
    // gives zero or less, the store reads UpdateIntervalStep.
    const std::optional<std::int64_t> interval =
        DecodeInterval(EncodeInterval(record.UpdateInterval));
    FUZZ_CHECK(stored.settings.UpdateInterval ==
               (interval && *interval > 0 ? *interval : UpdateIntervalStep));
    FUZZ_CHECK(stored.useAltPortStored && stored.settings.UseAltPort == record.UseAltPort);

    // Under another adapter the check value refuses the key, and what that adapter decrypts
    // passes for a password only when its zero bytes end it; with the saving adapter among the
    // candidates, after the other, the password reads back as under that adapter alone.
    AdapterAddress saved;
    std::copy_n(address, kAdapterAddressBytes, saved.begin());
    AdapterAddress other = saved;
    // Flipping the low bit of the last byte gives an address that differs from the saved one in
    // exactly one bit.
    other[kAdapterAddressBytes - 1] ^= 1;
    StoredSettings underOther;
    FUZZ_CHECK(ReadSettingsStore(registry, std::vector<AdapterAddress>{other}, underOther) ==
               SettingsLoad::Loaded);
    // The password length rounded up to a multiple of eight; for example, 9 bytes gives 16, 8
    // gives 8, and 0 gives 0.
    const std::size_t blockBytes = (record.Password.size() + 7) / 8 * 8;
    FUZZ_CHECK(record.Password.empty() ? underOther.passwordDamaged
                                       : underOther.passwordUndecryptable ||
                                             underOther.settings.Password.size() < blockBytes);
    StoredSettings searched;
    // The wrong adapter comes first, so the search must move past it to the saved one.
    FUZZ_CHECK(ReadSettingsStore(registry, std::vector<AdapterAddress>{other, saved}, searched) ==
               SettingsLoad::Loaded);
    FUZZ_CHECK(!searched.passwordUndecryptable);
    FUZZ_CHECK(searched.settings.Password == stored.settings.Password);
}

}  // namespace
}  // namespace lumafort

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumafort;
    FuzzedDataProvider input(data, size);
    // The address is drawn first, so each input fixes its adapter before one bool chooses the
    // round trip or the load check.
    std::uint8_t address[kAdapterAddressBytes] = {};
    for (std::uint8_t& byte : address) {
        byte = input.ConsumeIntegral<std::uint8_t>();
    }
    if (input.ConsumeBool()) {
        CheckRoundTrip(input, address);
    } else {
        CheckLoad(input, address);
    }
    return 0;
}
