// Blowfish, the 64-bit block cipher with 16 rounds, one 8-byte block at a time. The key
// schedule lives in guarded storage: set it up, use it for a few blocks, release it at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumafort {

constexpr std::size_t kBlowfishBlockBytes = 8;

// The key schedule of one key.
struct BlowfishContext {
    std::uint32_t P[18];
    std::uint32_t S[4][256];
};

enum class BlowfishDirection { Encrypt, Decrypt };

// Returns a new schedule for the key (the client always passes 16 bytes), owned by the caller
// until BlowfishRelease, or nullptr when no memory is available. A key length of 0 mixes in no
// key bytes and gives the initial schedule run through the set-up.
BlowfishContext* BlowfishSetUp(const std::uint8_t* key, std::size_t keyLength);

// Encrypts or decrypts one block. The halves are read and written most significant byte first
// on every machine. `output` may be the same buffer as `input`.
void BlowfishBlock(const BlowfishContext* context, BlowfishDirection direction,
                   const std::uint8_t input[kBlowfishBlockBytes],
                   std::uint8_t output[kBlowfishBlockBytes]);

// Wipes and frees the schedule and sets the reference to nullptr; a null reference is left alone.
void BlowfishRelease(BlowfishContext*& context);

}  // namespace lumafort
