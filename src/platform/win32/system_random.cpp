// The system's random source on Windows: BCryptGenRandom with the system's preferred generator.
#include <windows.h>

#include <bcrypt.h>

#include "settings/random_source.h"

namespace lumafort {
namespace {

class BCryptSource : public RandomSource {
  public:
    std::uint32_t Fill(std::uint8_t* data, std::size_t size) override {
        const NTSTATUS status = ::BCryptGenRandom(nullptr, data, static_cast<ULONG>(size),
                                                  BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        return static_cast<std::uint32_t>(status);
    }
};

}  // namespace

RandomSource& SystemRandomSource() {
    static BCryptSource source;
    return source;
}

}  // namespace lumafort
