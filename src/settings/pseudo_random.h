// The pseudo-random generator from which each save draws a fresh data key.
#pragma once

#include <cstdint>

namespace lumafort {

// A 32-bit linear congruential generator (multiplier 22695477, increment 1). A draw yields bits
// 16..30 of the new state, a number from 0 to 32767.
class PseudoRandom {
  public:
    void Seed(std::uint32_t seed);
    std::uint16_t Draw();

  private:
    std::uint32_t state_ = 0;
};

}  // namespace lumafort
