// Blowfish key set-up and block encryption and decryption, written from the published algorithm.
#include "settings/blowfish.h"

#include <cstring>
#include <utility>

#include "settings/blowfish_constants.h"
#include "settings/guarded_storage.h"

namespace lumafort {
namespace {

constexpr int kRounds = 16;
constexpr int kBitsPerByte = 8;
constexpr std::size_t kHalfBytes = 4;

static_assert(sizeof(BlowfishContext) == kBlowfishScheduleWords * sizeof(std::uint32_t));

std::uint32_t F(const BlowfishContext& context, std::uint32_t x) {
    const std::uint32_t a = x >> 24;
    const std::uint32_t b = (x >> 16) & 0xFF;
    const std::uint32_t c = (x >> 8) & 0xFF;
    const std::uint32_t d = x & 0xFF;
    return ((context.S[0][a] + context.S[1][b]) ^ context.S[2][c]) + context.S[3][d];
}

// The 16 rounds and the final whitening with the P-array walked forwards (encryption) or
// backwards (decryption).
void Crypt(const BlowfishContext& context, BlowfishDirection direction, std::uint32_t& left,
           std::uint32_t& right) {
    const bool forwards = direction == BlowfishDirection::Encrypt;
    auto subkey = [&](int i) { return context.P[forwards ? i : kRounds + 1 - i]; };
    std::uint32_t l = left;
    std::uint32_t r = right;
    for (int i = 0; i < kRounds; ++i) {
        l ^= subkey(i);
        r ^= F(context, l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= subkey(kRounds);
    l ^= subkey(kRounds + 1);
    left = l;
    right = r;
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
            Crypt(context, BlowfishDirection::Encrypt, left, right);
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
    Crypt(*context, direction, left, right);
    StoreBigEndian(left, output);
    StoreBigEndian(right, output + kHalfBytes);
}

void BlowfishRelease(BlowfishContext*& context) {
    void* data = context;
    GuardedFree(data, sizeof(BlowfishContext));
    context = nullptr;
}

}  // namespace lumafort
