// MD5 written from RFC 1321: byte order is spelled out, so any machine gives the same digest.
#include "protocol/md5.h"

#include <algorithm>
#include <cstring>

#include "settings/guarded_storage.h"

namespace lumafort {
namespace {

constexpr std::uint32_t kInitialA = 0x67452301;
constexpr std::uint32_t kInitialB = 0xEFCDAB89;
constexpr std::uint32_t kInitialC = 0x98BADCFE;
constexpr std::uint32_t kInitialD = 0x10325476;
// The message length takes the last eight bytes of the final block, from offset 56.
constexpr std::size_t kLengthFieldBytes = 8;
constexpr std::size_t kLengthOffsetBytes = kMd5BlockBytes - kLengthFieldBytes;
// Padding is a single 1 bit, then zero bits.
constexpr std::uint8_t kPaddingMark = 0x80;
constexpr int kBitsPerByte = 8;
constexpr int kWordBits = 32;
constexpr std::size_t kWordBytes = sizeof(std::uint32_t);

// bytes[0] is the least significant byte: 01 02 03 04 loads as 0x04030201. This keeps the digest
// the same on big-endian machines, and no alignment is needed.
std::uint32_t LoadLittleEndian(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void StoreLittleEndian(std::uint32_t word, std::uint8_t* bytes) {
    for (std::size_t i = 0; i < kWordBytes; ++i) {
        bytes[i] = static_cast<std::uint8_t>(word >> (kBitsPerByte * i));
    }
}

// bits must be 1 to 31; a shift of 32 in the right-hand term would be undefined. Every shift used
// in Transform lies between 4 and 21.
std::uint32_t RotateLeft(std::uint32_t x, int bits) {
    return (x << bits) | (x >> (kWordBits - bits));
}

// The four steps, each adding the part that does not depend on b (the newest word) first, so
// that only a short chain of operations waits for b.
void StepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
           int shift, std::uint32_t constant) {
    a += x + constant;
    // d ^ (b & (c ^ d)) picks c where b has a 1 bit and d where it has a 0 bit. That is (b & c) |
    // (~b & d), but without a NOT.
    a += d ^ (b & (c ^ d));
    a = b + RotateLeft(a, shift);
}
void StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
           int shift, std::uint32_t constant) {
    // c & ~d and b & d never share a bit, so adding them in two steps equals adding their OR, (b &
    // d) | (c & ~d).
    a += x + constant + (c & ~d);
    a += b & d;
    a = b + RotateLeft(a, shift);
}
void StepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
           int shift, std::uint32_t constant) {
    a += x + constant;
    a += b ^ (c ^ d);
    a = b + RotateLeft(a, shift);
}
void StepI(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
           int shift, std::uint32_t constant) {
    a += x + constant;
    // c ^ (b | ~d).
    a += c ^ (b | ~d);
    a = b + RotateLeft(a, shift);
}

// One 64-byte block, the 64 steps written out as in the RFC so the compiler keeps everything in
// registers.
void Transform(Md5Context& context, const std::uint8_t* block) {
    // Word i of the block is read afresh at each use, always in little-endian order.
    auto x = [block](std::size_t i) { return LoadLittleEndian(block + kWordBytes * i); };
    // The working copies rotate roles step by step: each step's result becomes the next step's b.
    // The old state is added back at the end.
    std::uint32_t a = context.A;
    std::uint32_t b = context.B;
    std::uint32_t c = context.C;
    std::uint32_t d = context.D;

    StepF(a, b, c, d, x(0), 7, 0xD76AA478);
    StepF(d, a, b, c, x(1), 12, 0xE8C7B756);
    StepF(c, d, a, b, x(2), 17, 0x242070DB);
    StepF(b, c, d, a, x(3), 22, 0xC1BDCEEE);
    StepF(a, b, c, d, x(4), 7, 0xF57C0FAF);
    StepF(d, a, b, c, x(5), 12, 0x4787C62A);
    StepF(c, d, a, b, x(6), 17, 0xA8304613);
    StepF(b, c, d, a, x(7), 22, 0xFD469501);
    StepF(a, b, c, d, x(8), 7, 0x698098D8);
    StepF(d, a, b, c, x(9), 12, 0x8B44F7AF);
    StepF(c, d, a, b, x(10), 17, 0xFFFF5BB1);
    StepF(b, c, d, a, x(11), 22, 0x895CD7BE);
    StepF(a, b, c, d, x(12), 7, 0x6B901122);
    StepF(d, a, b, c, x(13), 12, 0xFD987193);
    StepF(c, d, a, b, x(14), 17, 0xA679438E);
    StepF(b, c, d, a, x(15), 22, 0x49B40821);

    // Words are taken in the order (1 + 5i) mod 16: 1, 6, 11, 0, and so on.
    StepG(a, b, c, d, x(1), 5, 0xF61E2562);
    StepG(d, a, b, c, x(6), 9, 0xC040B340);
    StepG(c, d, a, b, x(11), 14, 0x265E5A51);
    StepG(b, c, d, a, x(0), 20, 0xE9B6C7AA);
    StepG(a, b, c, d, x(5), 5, 0xD62F105D);
    StepG(d, a, b, c, x(10), 9, 0x02441453);
    StepG(c, d, a, b, x(15), 14, 0xD8A1E681);
    StepG(b, c, d, a, x(4), 20, 0xE7D3FBC8);
    StepG(a, b, c, d, x(9), 5, 0x21E1CDE6);
    StepG(d, a, b, c, x(14), 9, 0xC33707D6);
    StepG(c, d, a, b, x(3), 14, 0xF4D50D87);
    StepG(b, c, d, a, x(8), 20, 0x455A14ED);
    StepG(a, b, c, d, x(13), 5, 0xA9E3E905);
    StepG(d, a, b, c, x(2), 9, 0xFCEFA3F8);
    StepG(c, d, a, b, x(7), 14, 0x676F02D9);
    StepG(b, c, d, a, x(12), 20, 0x8D2A4C8A);

    // Words are taken in the order (5 + 3i) mod 16.
    StepH(a, b, c, d, x(5), 4, 0xFFFA3942);
    StepH(d, a, b, c, x(8), 11, 0x8771F681);
    StepH(c, d, a, b, x(11), 16, 0x6D9D6122);
    StepH(b, c, d, a, x(14), 23, 0xFDE5380C);
    StepH(a, b, c, d, x(1), 4, 0xA4BEEA44);
    StepH(d, a, b, c, x(4), 11, 0x4BDECFA9);
    StepH(c, d, a, b, x(7), 16, 0xF6BB4B60);
    StepH(b, c, d, a, x(10), 23, 0xBEBFBC70);
    StepH(a, b, c, d, x(13), 4, 0x289B7EC6);
    StepH(d, a, b, c, x(0), 11, 0xEAA127FA);
    StepH(c, d, a, b, x(3), 16, 0xD4EF3085);
    StepH(b, c, d, a, x(6), 23, 0x04881D05);
    StepH(a, b, c, d, x(9), 4, 0xD9D4D039);
    StepH(d, a, b, c, x(12), 11, 0xE6DB99E5);
    StepH(c, d, a, b, x(15), 16, 0x1FA27CF8);
    StepH(b, c, d, a, x(2), 23, 0xC4AC5665);

    // Words are taken in the order 7i mod 16.
    StepI(a, b, c, d, x(0), 6, 0xF4292244);
    StepI(d, a, b, c, x(7), 10, 0x432AFF97);
    StepI(c, d, a, b, x(14), 15, 0xAB9423A7);
    StepI(b, c, d, a, x(5), 21, 0xFC93A039);
    StepI(a, b, c, d, x(12), 6, 0x655B59C3);
    StepI(d, a, b, c, x(3), 10, 0x8F0CCC92);
    StepI(c, d, a, b, x(10), 15, 0xFFEFF47D);
    StepI(b, c, d, a, x(1), 21, 0x85845DD1);
    StepI(a, b, c, d, x(8), 6, 0x6FA87E4F);
    StepI(d, a, b, c, x(15), 10, 0xFE2CE6E0);
    StepI(c, d, a, b, x(6), 15, 0xA3014314);
    StepI(b, c, d, a, x(13), 21, 0x4E0811A1);
    StepI(a, b, c, d, x(4), 6, 0xF7537E82);
    StepI(d, a, b, c, x(11), 10, 0xBD3AF235);
    StepI(c, d, a, b, x(2), 15, 0x2AD7D2BB);
    StepI(b, c, d, a, x(9), 21, 0xEB86D391);

    // The additions wrap modulo 2^32 because the words are unsigned.
    context.A += a;
    context.B += b;
    context.C += c;
    context.D += d;
}

// Only the low word is needed: 2^32 bits is a whole number of 64-byte blocks. For 1000 bits, 125
// bytes were added, so 125 mod 64 = 61 bytes wait in the buffer.
std::size_t BufferedBytes(const Md5Context& context) {
    return (context.bitCount[0] / kBitsPerByte) % kMd5BlockBytes;
}

// Both words are joined into one 64-bit count, so a carry out of the low word reaches the high
// word. The total wraps modulo 2^64.
void AddToBitCount(Md5Context& context, std::uint32_t lengthBytes) {
    const std::uint64_t addedBits = static_cast<std::uint64_t>(lengthBytes) * kBitsPerByte;
    const std::uint64_t total =
        (static_cast<std::uint64_t>(context.bitCount[1]) << kWordBits | context.bitCount[0]) +
        addedBits;
    context.bitCount[0] = static_cast<std::uint32_t>(total);
    context.bitCount[1] = static_cast<std::uint32_t>(total >> kWordBits);
}

}  // namespace

Md5Context* Md5Init() {
    // Only the four chaining words are set here.
    auto* context = static_cast<Md5Context*>(GuardedAlloc(sizeof(Md5Context)));
    if (context == nullptr) {
        throw GuardedStorageExhausted();
    }
    context->A = kInitialA;
    context->B = kInitialB;
    context->C = kInitialC;
    context->D = kInitialD;
    return context;
}

void Md5Update(Md5Context* context, const void* data, std::uint32_t length) {
    // An empty update leaves both the count and the buffer as they were.
    if (length == 0) {
        return;
    }
    const auto* input = static_cast<const std::uint8_t*>(data);
    std::size_t remaining = length;
    // Read before the count grows, because it gives where the new bytes go. Example: with 60 bytes
    // buffered and 10 added, 4 bytes complete the buffer and one block is hashed. The last 6 bytes
    // go to the buffer front, matching 70 mod 64 = 6.
    std::size_t buffered = BufferedBytes(*context);
    AddToBitCount(*context, length);
    if (buffered != 0) {
        const std::size_t taken = std::min(remaining, kMd5BlockBytes - buffered);
        std::memcpy(context->buffer + buffered, input, taken);
        input += taken;
        remaining -= taken;
        buffered += taken;
        // The block is still short, so its bytes wait for the next update or for Md5Final.
        if (buffered < kMd5BlockBytes) {
            return;
        }
        Transform(*context, context->buffer);
    }
    // Whole blocks are hashed straight from the input without a copy.
    for (; remaining >= kMd5BlockBytes; remaining -= kMd5BlockBytes, input += kMd5BlockBytes) {
        Transform(*context, input);
    }
    if (remaining != 0) {
        std::memcpy(context->buffer, input, remaining);
    }
}

// Padding is written into the buffer directly, so the count stays the message length. With 55
// bytes buffered, the mark lands at 55 and the length at 56, all in one block. With 56 buffered,
// the mark goes to 56, the block is zero-filled and hashed, and a fresh block holds zeros and the
// length.
void Md5Final(Md5Context*& context, std::uint8_t digest[kMd5DigestBytes]) {
    // The length as it stood before padding; then the mark and zeros up to 56 bytes modulo 64.
    const std::uint32_t lowBits = context->bitCount[0];
    const std::uint32_t highBits = context->bitCount[1];
    std::size_t buffered = BufferedBytes(*context);
    context->buffer[buffered++] = kPaddingMark;
    if (buffered > kLengthOffsetBytes) {
        std::memset(context->buffer + buffered, 0, kMd5BlockBytes - buffered);
        Transform(*context, context->buffer);
        buffered = 0;
    }
    std::memset(context->buffer + buffered, 0, kLengthOffsetBytes - buffered);
    StoreLittleEndian(lowBits, context->buffer + kLengthOffsetBytes);
    StoreLittleEndian(highBits, context->buffer + kLengthOffsetBytes + kWordBytes);
    Transform(*context, context->buffer);

    // The digest is A, B, C, D, each stored least significant byte first.
    StoreLittleEndian(context->A, digest);
    StoreLittleEndian(context->B, digest + kWordBytes);
    StoreLittleEndian(context->C, digest + 2 * kWordBytes);
    StoreLittleEndian(context->D, digest + 3 * kWordBytes);

    void* data = context;
    GuardedFree(data, sizeof(Md5Context));
    // Clearing the caller's pointer leaves no pointer to the freed storage behind.
    context = nullptr;
}

}  // namespace lumafort
