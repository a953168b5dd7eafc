// The system's random source on Linux: getrandom, which blocks only until the kernel's pool was
// first seeded after boot.
#include <sys/random.h>

#include <cerrno>

#include "settings/random_source.h"

namespace lumafort {
namespace {

class GetrandomSource : public RandomSource {
  public:
    std::uint32_t Fill(std::uint8_t* data, std::size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::getrandom(data + done, size - done, 0);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return static_cast<std::uint32_t>(errno);
            }
            done += static_cast<std::size_t>(got);
        }
        return 0;
    }
};

}  // namespace

RandomSource& SystemRandomSource() {
    static GetrandomSource source;
    return source;
}

}  // namespace lumafort
