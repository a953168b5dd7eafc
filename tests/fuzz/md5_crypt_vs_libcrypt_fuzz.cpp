// MD5-crypt against the system's libcrypt: the same text for any password and any salt of up
// to eight characters of the crypt alphabet (libcrypt refuses other salt bytes).
#include <crypt.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "protocol/md5_crypt.h"

namespace {

constexpr char kCryptAlphabet[] =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// libcrypt refuses longer passphrases.
constexpr std::size_t kLongestPassword = 500;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string salt;
    const std::size_t saltLength = input.ConsumeIntegralInRange<std::size_t>(0, 8);
    for (std::size_t i = 0; i < saltLength; ++i) {
        salt += kCryptAlphabet[input.ConsumeIntegralInRange(0, 63)];
    }
    std::string password = input.ConsumeRemainingBytesAsString();
    password = password.substr(0, std::min(password.find('\0'), kLongestPassword));

    const std::string ours = lumafort::Md5Crypt(password.c_str(), salt.c_str());
    static const auto area = std::make_unique<crypt_data>();
    std::memset(area.get(), 0, sizeof *area);
    const char* theirs = crypt_r(password.c_str(), ("$1$" + salt).c_str(), area.get());
    FUZZ_CHECK(theirs != nullptr && theirs[0] == '$');
    FUZZ_CHECK(ours == theirs);
    // With the magic in front of the salt the text is the same.
    FUZZ_CHECK(lumafort::Md5Crypt(password.c_str(), ("$1$" + salt).c_str()) == ours);
    return 0;
}
