// The settings in force: what the update cycle and the countdown use.
#pragma once

#include <cstdint>
#include <string>

namespace lumafort {

// One interval step, 15 minutes, in 100-nanosecond units (the unit of every time value here).
inline constexpr std::int64_t UpdateIntervalStep = 9'000'000'000;

struct ClientSettings {
    std::string Hostname;
    std::string Password;
    std::int64_t UpdateInterval = UpdateIntervalStep;
    bool UseAltPort = false;
};

}  // namespace lumafort
