// What every fuzz target shares: a check that stops the run on a violated property, so that
// libFuzzer keeps the input that shows it.
#pragma once

#include <cstdio>

#define FUZZ_CHECK(condition)                                                             \
    do {                                                                                  \
        if (!(condition)) {                                                               \
            std::fprintf(stderr, "property violated: %s (%s:%d)\n", #condition, __FILE__, \
                         __LINE__);                                                       \
            __builtin_trap();                                                             \
        }                                                                                 \
    } while (0)
