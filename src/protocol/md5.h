// The MD5 message digest of RFC 1321, its working state kept in guarded storage.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumafort {

constexpr std::size_t kMd5DigestBytes = 16;
constexpr std::size_t kMd5BlockBytes = 64;

// The running state of one digest.
struct Md5Context {
    std::uint32_t A;
    std::uint32_t B;
    std::uint32_t C;
    std::uint32_t D;
    std::uint32_t bitCount[2];            // message length in bits modulo 2^64, low word first
    std::uint8_t buffer[kMd5BlockBytes];  // (bit count / 8) mod 64 bytes wait here
};

// Returns a new context from guarded storage, owned by the caller until Md5Final. Never returns
// nullptr: throws GuardedStorageExhausted when no storage is left.
Md5Context* Md5Init();

// Adds `length` bytes to the message.
void Md5Update(Md5Context* context, const void* data, std::uint32_t length);

// Pads the message, writes the digest, wipes and frees the context and sets `context` to nullptr.
void Md5Final(Md5Context*& context, std::uint8_t digest[kMd5DigestBytes]);

}  // namespace lumafort
