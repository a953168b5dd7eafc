// Blowfish key set-up and block encryption and decryption, written from the published algorithm.
#include "settings/blowfish.h"

#include <cstring>

#include "settings/blowfish_constants.h"
#include "settings/guarded_storage.h"

namespace lumafort {
namespace {

constexpr int kRounds = 16;
constexpr int kBitsPerByte = 8;
constexpr std::uint32_t kByteMask = 0xFF;
constexpr std::size_t kHalfBytes = 4;

static_assert(sizeof(BlowfishContext) == kBlowfishScheduleWords * sizeof(std::uint32_t));

std::uint32_t F(const BlowfishContext& context, std::uint32_t x) {
    const std::uint32_t a = x >> (3 * kBitsPerByte);
    const std::uint32_t b = (x >> (2 * kBitsPerByte)) & kByteMask;
    const std::uint32_t c = (x >> kBitsPerByte) & kByteMask;
    const std::uint32_t d = x & kByteMask;
    return ((context.S[0][a] + context.S[1][b]) ^ context.S[2][c]) + context.S[3][d];
}

// The 16 rounds and the final whitening, with the P-array walked forwards (encryption) or
// backwards (decryption). Two rounds per pass keep L and R in place instead of swapping them;
// after the last pass they are written out crossed, as the cipher's final undone swap asks.
template <BlowfishDirection kDirection>
void Crypt(const BlowfishContext& context, std::uint32_t& left, std::uint32_t& right) {
    constexpr auto subkey = [](int i) {
        return kDirection == BlowfishDirection::Encrypt ? i : kRounds + 1 - i;
    };
    std::uint32_t l = left;
    std::uint32_t r = right;
    for (int i = 0; i < kRounds; i += 2) {
        l ^= context.P[subkey(i)];
        r ^= F(context, l);
        r ^= context.P[subkey(i + 1)];
        l ^= F(context, r);
    }
    left = r ^ context.P[subkey(kRounds + 1)];
    right = l ^ context.P[subkey(kRounds)];
}

std::uint32_t LoadBigEndian(const std::uint8_t* bytes) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < kHalfBytes; ++i) {
        word = (word << kBitsPerByte) | bytes[i];
    }
    return word;
}

void StoreBigEndian(std::uint32_t word, std::uint8_t* bytes) {
    for (std::size_t i = kHalfBytes; i-- > 0;) {
        bytes[i] = static_cast<std::uint8_t>(word);
        word >>= kBitsPerByte;
    }
}

void MixInKey(BlowfishContext& context, const std::uint8_t* key, std::size_t keyLength) {
    if (keyLength == 0) {
        return;
    }
    std::size_t position = 0;
    for (std::uint32_t& word : context.P) {
        std::uint32_t keyWord = 0;
        for (std::size_t i = 0; i < kHalfBytes; ++i) {
            keyWord = (keyWord << kBitsPerByte) | key[position];
            position = (position + 1) % keyLength;
        }
        word ^= keyWord;
    }
}

// Encrypts the running block into each pair of words, P-array first, then S1 to S4; every
// encryption sees the schedule as updated so far.
void ReplaceScheduleWords(BlowfishContext& context) {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    auto fill = [&](std::uint32_t* words, std::size_t count) {
        for (std::size_t i = 0; i < count; i += 2) {
            Crypt<BlowfishDirection::Encrypt>(context, left, right);
            words[i] = left;
            words[i + 1] = right;
        }
    };
    fill(context.P, kBlowfishPArrayWords);
    for (auto& box : context.S) {
        fill(box, kBlowfishSBoxWords);
    }
}

}  // namespace

BlowfishContext* BlowfishSetUp(const std::uint8_t* key, std::size_t keyLength) {
    auto* context = static_cast<BlowfishContext*>(GuardedAlloc(sizeof(BlowfishContext)));
    if (context == nullptr) {
        return nullptr;
    }
    std::memcpy(context->P, kBlowfishInitialSchedule, sizeof(context->P));
    std::memcpy(context->S, kBlowfishInitialSchedule + kBlowfishPArrayWords, sizeof(context->S));
    MixInKey(*context, key, keyLength);
    ReplaceScheduleWords(*context);
    return context;
}

void BlowfishBlock(const BlowfishContext* context, BlowfishDirection direction,
                   const std::uint8_t input[kBlowfishBlockBytes],
                   std::uint8_t output[kBlowfishBlockBytes]) {
    std::uint32_t left = LoadBigEndian(input);
    std::uint32_t right = LoadBigEndian(input + kHalfBytes);
    if (direction == BlowfishDirection::Encrypt) {
        Crypt<BlowfishDirection::Encrypt>(*context, left, right);
    } else {
        Crypt<BlowfishDirection::Decrypt>(*context, left, right);
    }
    StoreBigEndian(left, output);
    StoreBigEndian(right, output + kHalfBytes);
}

void BlowfishRelease(BlowfishContext*& context) {
    void* data = context;
    GuardedFree(data, sizeof(BlowfishContext));
    context = nullptr;
}

}  // namespace lumafort
