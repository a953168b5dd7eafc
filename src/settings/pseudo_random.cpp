/*
 * Steps a 32-bit state as state * 22695477 + 1, wrapping modulo 2^32.
 */
#include "settings/pseudo_random.h"

namespace lumafort {

namespace {
constexpr std::uint32_t kMultiplier = 22695477;
constexpr std::uint32_t kIncrement = 1;
constexpr unsigned kOutputShiftBits = 16;
constexpr std::uint32_t kOutputMask = 0x7FFF;
}  // namespace

void PseudoRandom::Seed(std::uint32_t seed) {
    state_ = seed;
    // Discards the first draw, so the first returned number comes from the second state.
    Draw();
}

std::uint16_t PseudoRandom::Draw() {
    state_ = state_ * kMultiplier + kIncrement;
    return static_cast<std::uint16_t>((state_ >> kOutputShiftBits) & kOutputMask);
}

}  // namespace lumafort
