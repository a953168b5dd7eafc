// A random source for tests: gives the same bytes at every draw, or fails with a set error.
#pragma once

#include <algorithm>
#include <vector>

#include "settings/random_source.h"

namespace lumafort {

// The data key of the byte-exact stored images: every byte value's high bit appears, which the
// old 15-bit generator never gave to odd-numbered bytes.
inline const std::vector<std::uint8_t> kTestDataKey = {
    0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};

class FixedRandom : public RandomSource {
  public:
    std::vector<std::uint8_t> bytes = kTestDataKey;
    std::uint32_t error = 0;
    int draws = 0;

    std::uint32_t Fill(std::uint8_t* data, std::size_t size) override {
        ++draws;
        if (error != 0) {
            std::fill_n(data, size, 0xAA);  // what a failing generator may leave behind
            return error;
        }
        for (std::size_t i = 0; i < size; ++i) {
            data[i] = bytes[i % bytes.size()];
        }
        return 0;
    }
};

}  // namespace lumafort
