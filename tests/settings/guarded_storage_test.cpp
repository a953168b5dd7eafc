// Guarded storage: zero fill, the trailer guard's place, wiping and the check of the three marks.
#include "settings/guarded_storage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

namespace lumafort {
namespace {

constexpr std::uint32_t kTrailerGuard = 0xAAAAAAAAu;
constexpr std::size_t kHeaderWords = 4;

// The three marks of a block, found from its data area and the size asked for.
struct Marks {
    std::uintptr_t* addressComplement;
    std::uintptr_t* headGuard;
    unsigned char* trailer;
};

Marks MarksOf(void* data, std::size_t roundedBytes) {
    auto* header = static_cast<std::uintptr_t*>(data) - kHeaderWords;
    return {&header[0], &header[3], static_cast<unsigned char*>(data) + roundedBytes};
}

std::uint32_t ReadWord(const unsigned char* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

TEST(GuardedStorage, FiveBytesAreZeroAndTheTrailerFollowsEightDataBytes) {
    void* data = GuardedAlloc(5);
    ASSERT_NE(data, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bytes[i], 0) << i;
    }
    EXPECT_EQ(ReadWord(bytes + 8), kTrailerGuard);
    EXPECT_EQ(*MarksOf(data, 8).headGuard, 0x55555555u);
    EXPECT_EQ(*MarksOf(data, 8).addressComplement,
              ~reinterpret_cast<std::uintptr_t>(MarksOf(data, 8).addressComplement));
    GuardedFree(data, 5);
}

TEST(GuardedStorage, ReleaseClearsTheReferenceAndASecondReleaseDoesNothing) {
    void* data = GuardedAlloc(16);
    ASSERT_NE(data, nullptr);
    std::memset(data, 0x5A, 16);
    GuardedFree(data, 16);
    EXPECT_EQ(data, nullptr);
    GuardedFree(data, 16);
    EXPECT_EQ(data, nullptr);
}

TEST(GuardedStorage, EmptyBlockCanBeObtainedAndReleased) {
    void* data = GuardedAlloc(0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ReadWord(static_cast<unsigned char*>(data)), kTrailerGuard);
    GuardedFree(data, 0);
    EXPECT_EQ(data, nullptr);
}

TEST(GuardedStorage, SizeThatCannotCarryHeaderAndTrailerGivesNoBlock) {
    EXPECT_EQ(GuardedAlloc(std::numeric_limits<std::size_t>::max()), nullptr);
    EXPECT_EQ(GuardedAlloc(std::numeric_limits<std::size_t>::max() - 3), nullptr);
}

TEST(GuardedStorage, OneIntactMarkIsEnoughToRelease) {
    // Bits 0, 1 and 2 destroy the address mark, the header guard and the trailer guard.
    for (int destroyed = 0; destroyed < 7; ++destroyed) {
        void* data = GuardedAlloc(12);
        ASSERT_NE(data, nullptr);
        const Marks marks = MarksOf(data, 12);
        if ((destroyed & 1) != 0) {
            *marks.addressComplement = 0;
        }
        if ((destroyed & 2) != 0) {
            *marks.headGuard = 0;
        }
        if ((destroyed & 4) != 0) {
            std::memset(marks.trailer, 0, sizeof(kTrailerGuard));
        }
        GuardedFree(data, 12);
        EXPECT_EQ(data, nullptr) << destroyed;
    }
}

// The dying child writes its standard output into a file in the working directory (the build
// tree), which the parent reads once the child has ended: death tests only see standard error.
TEST(GuardedStorageDeathTest, BlockWithAllMarksDestroyedEndsTheProgram) {
    const std::filesystem::path outputPath =
        std::filesystem::current_path() / "guarded_storage_death_stdout.txt";
    std::filesystem::remove(outputPath);
    void* data = GuardedAlloc(5);
    ASSERT_NE(data, nullptr);
    const Marks marks = MarksOf(data, 8);
    *marks.addressComplement = 0;
    *marks.headGuard = 0;
    std::memset(marks.trailer, 0, sizeof(kTrailerGuard));

    EXPECT_EXIT(
        {
            if (std::freopen(outputPath.string().c_str(), "w", stdout) != nullptr) {
                GuardedFree(data, 5);
            }
        },
        testing::ExitedWithCode(1), "");

    std::ifstream output(outputPath);
    const std::string written{std::istreambuf_iterator<char>(output), {}};
    EXPECT_EQ(written, "bad call to qfree\n");
    output.close();
    std::filesystem::remove(outputPath);

    // The parent still owns the block; give it marks again so it can be released here.
    *marks.headGuard = 0x55555555u;
    GuardedFree(data, 5);
}

}  // namespace
}  // namespace lumafort
