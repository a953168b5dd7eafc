// lumafort-dnsd --once on a saved store damaged in many ways, one value at a time: each value of
// the record, its check value and our two switches is removed, emptied, cut short, lengthened,
// given another type or has bytes flipped, with a fixed seed. The reference update server tells
// what was sent: the server with the right account acknowledges only the stored password, and a
// second one, whose account holds DefaultPassword, tells that word from garbage. It prints what
// each kind of damage came to.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "adapter/adapter_address.h"
#include "app/dnsd_options.h"
#include "child_process.h"
#include "platform/linux/file_registry.h"
#include "platform/linux/linux_interface_table.h"
#include "platform/linux/registry_file_format.h"
#include "settings/fixed_values.h"
#include "settings/settings_rules.h"
#include "settings/settings_store.h"
#include "support/fixed_random.h"

namespace lumafort {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;
using test::ProgramRun;

constexpr int kProcessTimeoutMs = 30'000;
constexpr int kDamagedStores = 500;
constexpr std::uint32_t kSeed = 20261213;
constexpr const char* kHost = "home.lumafort.example";
constexpr const char* kPassword = "correct horse";
constexpr const char* kRegistered =
    "Hostname home.lumafort.example has been registered with IP address 127.0.0.1";
constexpr const char* kChallengeTarget = "GET /challenge.php?u=";
constexpr const char* kAuthorizationTarget = "GET /auth.php?";
// Every kOverlongOneIn-th lengthening of a value takes it past the longest value a load reads.
constexpr int kOverlongOneIn = 3;
constexpr std::size_t kOverlongBytes = kMaxPasswordBytes + 8;
constexpr std::size_t kMaxShortExtension = 16;
constexpr unsigned kMaxFlippedBytes = 3;

enum class Damage { Remove, Empty, Truncate, Extend, Retype, Flip };
constexpr std::array kDamages = {Damage::Remove, Damage::Empty,  Damage::Truncate,
                                 Damage::Extend, Damage::Retype, Damage::Flip};
constexpr std::array<const char*, 6> kDamageNames = {"remove", "empty",  "truncate",
                                                     "extend", "retype", "flip"};
constexpr std::array<const char*, 8> kValues = {"Hostname",
                                                "Password",
                                                "Key",
                                                "KeyCheck",
                                                "UpdateInterval",
                                                "UseAltPort",
                                                kUpdateOnNetworkChangeValue,
                                                kNotificationsValue};
// Every registry type number a value may be given: none, the string types, binary and the
// number types, the link and the multi-string.
constexpr std::array<std::uint32_t, 9> kTypes = {0, 1, 2, 3, 4, 5, 6, 7, 11};

// What reached the server.
enum class Sent { Nothing, StoredPassword, DefaultPassword, Garbage, OtherHost };
constexpr std::array<const char*, 5> kSentNames = {"nothing", "stored password", "DefaultPassword",
                                                   "garbage password", "another host"};

struct Outcome {
    Sent sent = Sent::Nothing;
    int exitCode = -1;
    std::string hostSent;
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int HexDigit(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The host name of a challenge target as the server decodes it.
std::string DecodedHost(const std::string& encoded) {
    std::string host;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            host += static_cast<char>(HexDigit(encoded[i + 1]) * 16 + HexDigit(encoded[i + 2]));
            i += 2;
        } else {
            host += encoded[i];
        }
    }
    return host;
}

// The reference server with one account for kHost, on a port and an alternative port.
class AccountServer {
  public:
    explicit AccountServer(const std::string& password)
        : process_(LUMAFORT_UPDATE_SERVER_PROGRAM,
                   {"--port", "0", "--alt-port", "0", "--lifetime-s", "600", "--account",
                    std::string(kHost) + ":" + password},
                   {}) {
        const std::string listening = "listening on ";
        EXPECT_TRUE(process_.WaitForOutput(listening, kProcessTimeoutMs, 2)) << process_.Err();
        std::istringstream lines(process_.Out());
        std::string line;
        for (unsigned* port : {&port_, &altPort_}) {
            std::getline(lines, line);
            *port = static_cast<unsigned>(std::stoul(line.substr(listening.size())));
        }
    }

    unsigned port() const { return port_; }
    unsigned altPort() const { return altPort_; }

    // The request lines logged since the last call. The server logs a request before it
    // answers it, so once a client has ended, every line of its requests has been written.
    std::string NewLog() {
        process_.CollectWritten();
        std::string log = process_.Err().substr(logRead_);
        logRead_ = process_.Err().size();
        return log;
    }

  private:
    ChildProcess process_;
    unsigned port_ = 0;
    unsigned altPort_ = 0;
    std::size_t logRead_ = 0;
};

class DnsdDamagedStore : public testing::Test {
  protected:
    DnsdDamagedStore() {
        std::string pattern = (fs::temp_directory_path() / "lumafort-damaged-XXXXXX").string();
        home_ = mkdtemp(pattern.data());
        fs::create_directories(home_ / "run");
        fs::create_directories(home_ / "sys-class-net");
    }
    ~DnsdDamagedStore() override { fs::remove_all(home_); }

    ProgramRun Dnsd(const AccountServer& server, const std::vector<std::string>& arguments,
                    const std::string& input = "") {
        return test::RunProgramToEnd(
            LUMAFORT_DNSD_TEST_PROGRAM, arguments,
            {"XDG_CONFIG_HOME=" + (home_ / "config").string(),
             "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
             "STATE_DIRECTORY=" + (home_ / "state").string(),
             "XDG_STATE_HOME=" + (home_ / "state").string(),
             "LUMAFORT_TEST_UPDATE_PORT=" + std::to_string(server.port()),
             "LUMAFORT_TEST_ALT_PORT=" + std::to_string(server.altPort()),
             "LUMAFORT_TEST_SYS_CLASS_NET=" + (home_ / "sys-class-net").string(), "LC_ALL=C"},
            input, kProcessTimeoutMs);
    }

    fs::path SettingsFile() const { return home_ / "config/lumafort/dynamic-dns-service.reg"; }

    // A whole record, saved as --configure saves it for the adapter the program binds to, and
    // both switches beside it. The fixed data key makes the damage to the password's blocks the
    // same at every run.
    RegistryDocument SavedStore() {
        LinuxInterfaceTable interfaces(home_ / "sys-class-net");
        AdapterBinding binding;
        EXPECT_TRUE(QueryAdapterBinding(interfaces, binding));
        FileRegistry registry(SettingsFile());
        FixedRandom dataKey;
        EXPECT_EQ(WriteSettingsStore(registry, dataKey, binding.saveAddress.data(),
                                     {kHost, kPassword, UpdateIntervalStep, false}),
                  kRegistrySuccess);
        for (const char* name : {kUpdateOnNetworkChangeValue, kNotificationsValue}) {
            EXPECT_EQ(WriteSettingsSwitch(registry, name, true), kRegistrySuccess);
        }
        return ParseRegistryFile(ReadFile(SettingsFile()));
    }

    Outcome RunOnce(const RegistryDocument& store) {
        std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc)
            << FormatRegistryFile(store);
        const ProgramRun once = Dnsd(rightServer_, {"--once"});
        Outcome outcome{Sent::Nothing, once.exitCode, "", once.out, once.err};
        const std::string log = rightServer_.NewLog();
        const std::size_t challenge = log.find(kChallengeTarget);
        if (challenge == std::string::npos) {
            return outcome;
        }
        const std::size_t hostStart = challenge + std::string(kChallengeTarget).size();
        outcome.hostSent = DecodedHost(log.substr(hostStart, log.find(' ', hostStart) - hostStart));
        if (outcome.hostSent != kHost) {
            outcome.sent = Sent::OtherHost;
        } else if (once.out.find(kRegistered) != std::string::npos) {
            outcome.sent = Sent::StoredPassword;
        } else if (log.find(kAuthorizationTarget) != std::string::npos) {
            const bool defaultAcknowledged =
                Dnsd(defaultServer_, {"--once"}).out.find(kRegistered) != std::string::npos;
            defaultServer_.NewLog();
            outcome.sent = defaultAcknowledged ? Sent::DefaultPassword : Sent::Garbage;
        }
        return outcome;
    }

    fs::path home_;
    AccountServer rightServer_{kPassword};
    AccountServer defaultServer_{DefaultPassword};
};

std::uint8_t RandomByte(std::mt19937& random) {
    return static_cast<std::uint8_t>(random() & 0xff);
}

// Damages the value `name`; `round` counts the earlier damages of the same kind to it.
void DamageValue(RegistryValues& values, const char* name, Damage damage, int round,
                 std::mt19937& random) {
    RegistryValue& value = values.at(name);
    std::vector<std::uint8_t>& data = value.data;
    switch (damage) {
        case Damage::Remove:
            values.erase(name);
            break;
        case Damage::Empty:
            data.clear();
            break;
        case Damage::Truncate:
            data.resize(1 + random() % (data.size() - 1));
            break;
        case Damage::Extend: {
            const std::size_t more =
                round % kOverlongOneIn == 0 ? kOverlongBytes : 1 + random() % kMaxShortExtension;
            for (std::size_t i = 0; i < more; ++i) {
                data.push_back(RandomByte(random));
            }
            break;
        }
        case Damage::Retype: {
            std::uint32_t type = static_cast<std::uint32_t>(value.type);
            while (type == static_cast<std::uint32_t>(value.type)) {
                type = kTypes[random() % kTypes.size()];
            }
            value.type = static_cast<RegistryType>(type);
            break;
        }
        case Damage::Flip:
            for (unsigned i = 0, n = 1 + random() % kMaxFlippedBytes; i < n; ++i) {
                data[random() % data.size()] ^= static_cast<std::uint8_t>(1 + random() % 255);
            }
            break;
    }
}

// Garbage can come only from damage that no check covers: the password's own blocks, cut to a
// shorter whole block or with bytes flipped, decrypt to text a save could have written. A wrong
// host name goes out only when the host name itself is damaged.
bool GarbageIsUndetectable(std::size_t value, Damage damage) {
    return std::string(kValues[value]) == "Password" &&
           (damage == Damage::Truncate || damage == Damage::Flip);
}

TEST_F(DnsdDamagedStore, NoDamagedStoreSendsTheDefaultPasswordAndGarbageOnlyWhereNothingCanTell) {
    const RegistryDocument saved = SavedStore();
    ASSERT_EQ(RunOnce(saved).sent, Sent::StoredPassword);
    std::mt19937 random(kSeed);
    std::map<std::string, std::map<std::string, int>> table;
    std::array<int, kSentNames.size()> totals{};
    std::map<int, int> exitCodes;
    for (int i = 0; i < kDamagedStores; ++i) {
        const std::size_t value = static_cast<std::size_t>(i) % kValues.size();
        const std::size_t damage = static_cast<std::size_t>(i) / kValues.size() % kDamages.size();
        RegistryDocument store = saved;
        const int round = i / static_cast<int>(kValues.size() * kDamages.size());
        DamageValue(store.at(kSettingsKeyPath), kValues[value], kDamages[damage], round, random);
        const Outcome outcome = RunOnce(store);
        const std::string row = std::string(kValues[value]) + " " + kDamageNames[damage];
        const std::string what = "store " + std::to_string(i) + " (" + row + "), exit " +
                                 std::to_string(outcome.exitCode) + ": " + outcome.out +
                                 outcome.err;
        ++table[row][std::string(kSentNames[static_cast<int>(outcome.sent)]) + ", exit " +
                     std::to_string(outcome.exitCode)];
        ++totals[static_cast<int>(outcome.sent)];
        ++exitCodes[outcome.exitCode];

        EXPECT_NE(outcome.sent, Sent::DefaultPassword) << what;
        if (outcome.sent == Sent::Garbage) {
            EXPECT_TRUE(GarbageIsUndetectable(value, kDamages[damage])) << what;
        }
        if (outcome.sent == Sent::OtherHost) {
            EXPECT_EQ(std::string(kValues[value]), "Hostname") << what;
            EXPECT_NE(outcome.hostSent, "") << what;
        }
        EXPECT_TRUE(outcome.exitCode == 0 || outcome.exitCode == 1 ||
                    outcome.exitCode == kExitPasswordUndecryptable)
            << what;
        if (outcome.exitCode == kExitPasswordUndecryptable) {
            EXPECT_TRUE(outcome.err.find(kPasswordDamagedText) != std::string::npos ||
                        outcome.err.find(kPasswordUndecryptableText) != std::string::npos)
                << what;
        }
        // A sanitizer build of the program reports what it finds there, with the exit status of
        // an ordinary failure.
        EXPECT_EQ(outcome.err.find("Sanitizer"), std::string::npos) << what;
        EXPECT_EQ(outcome.err.find("runtime error"), std::string::npos) << what;
        // A failure says why, on the status lines or as an error.
        if (outcome.exitCode != 0 && outcome.sent == Sent::Nothing) {
            EXPECT_NE(outcome.out + outcome.err, "") << what;
        }
    }
    for (const auto& [row, counts] : table) {
        std::cout << "damaged store: " << row << ":";
        for (const auto& [result, count] : counts) {
            std::cout << " " << count << " " << result << ";";
        }
        std::cout << "\n";
    }
    std::cout << "damaged stores: " << kDamagedStores << ", sent:";
    for (std::size_t i = 0; i < kSentNames.size(); ++i) {
        std::cout << " " << kSentNames[i] << " " << totals[i] << ";";
    }
    std::cout << " exit status:";
    for (const auto& [code, count] : exitCodes) {
        std::cout << " " << code << " x" << count << ";";
    }
    std::cout << std::endl;
}

}  // namespace
}  // namespace lumafort
