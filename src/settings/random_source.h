// Where the random bytes of each save's data key come from: the operating system's cryptographic
// generator, or fixed bytes in tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumafort {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // Fills `size` bytes at `data` with bytes nobody can predict. Returns 0, or the platform's
    // error number when the generator failed (the bytes are then not to be used).
    virtual std::uint32_t Fill(std::uint8_t* data, std::size_t size) = 0;
};

// The operating system's generator (getrandom on Linux, BCryptGenRandom on Windows); it lives as
// long as the program. Each platform body implements it.
RandomSource& SystemRandomSource();

}  // namespace lumafort
