#include "settings/pseudo_random.h"

#include <gtest/gtest.h>

namespace lumafort {
namespace {

// The generator's draws worked out by hand from state = state * 22695477 + 1 (mod 2^32),
// output = bits 16..30.
TEST(PseudoRandom, SeedingDropsOneDrawAndDrawsFollowTheRecurrence) {
    PseudoRandom generator;
    generator.Seed(0);  // the dropped draw leaves the state at 1
    EXPECT_EQ(generator.Draw(), (22695478u >> 16) & 0x7FFF);

    std::uint32_t state = 12345;
    generator.Seed(state);
    state = state * 22695477u + 1;
    for (int i = 0; i < 100; ++i) {
        state = state * 22695477u + 1;
        EXPECT_EQ(generator.Draw(), (state >> 16) & 0x7FFF) << i;
    }
}

TEST(PseudoRandom, DrawsStayBelow32768) {
    PseudoRandom generator;
    generator.Seed(0xFFFFFFFF);
    for (int i = 0; i < 10000; ++i) {
        EXPECT_LT(generator.Draw(), 32768);
    }
}

}  // namespace
}  // namespace lumafort
