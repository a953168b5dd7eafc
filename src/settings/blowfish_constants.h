// The published initial values of the Blowfish P-array and S-boxes, as one table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumafort {

constexpr std::size_t kBlowfishPArrayWords = 18;
constexpr std::size_t kBlowfishSBoxCount = 4;
constexpr std::size_t kBlowfishSBoxWords = 256;
constexpr std::size_t kBlowfishScheduleWords =
    kBlowfishPArrayWords + kBlowfishSBoxCount * kBlowfishSBoxWords;

// P1..P18, then S1[0..255] to S4[0..255].
extern const std::uint32_t kBlowfishInitialSchedule[kBlowfishScheduleWords];

}  // namespace lumafort
