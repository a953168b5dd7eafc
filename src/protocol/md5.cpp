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
constexpr std::size_t kBlockWords = 16;
constexpr std::size_t kLengthFieldBytes = 8;
constexpr std::size_t kLengthOffsetBytes = kMd5BlockBytes - kLengthFieldBytes;
constexpr std::uint8_t kPaddingMark = 0x80;
constexpr int kBitsPerByte = 8;
constexpr int kWordBits = 32;
constexpr std::size_t kWordBytes = sizeof(std::uint32_t);

std::uint32_t LoadLittleEndian(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void StoreLittleEndian(std::uint32_t word, std::uint8_t* bytes) {
    for (std::size_t i = 0; i < kWordBytes; ++i) {
        bytes[i] = static_cast<std::uint8_t>(word >> (kBitsPerByte * i));
    }
}

std::uint32_t RotateLeft(std::uint32_t x, int bits) {
    return (x << bits) | (x >> (kWordBits - bits));
}

// The four auxiliary functions; F and G in the forms that need one operation fewer.
std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return z ^ (x & (y ^ z));
}
std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (z & (x ^ y));
}
std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}

template <std::uint32_t (*Function)(std::uint32_t, std::uint32_t, std::uint32_t)>
void Step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
          int shift, std::uint32_t constant) {
    a = b + RotateLeft(a + Function(b, c, d) + x + constant, shift);
}

// One 64-byte block, the 64 steps written out as in the RFC so the compiler keeps everything in
// registers.
void Transform(Md5Context& context, const std::uint8_t* block) {
    std::uint32_t x[kBlockWords];
    for (std::size_t i = 0; i < kBlockWords; ++i) {
        x[i] = LoadLittleEndian(block + kWordBytes * i);
    }
    std::uint32_t a = context.A;
    std::uint32_t b = context.B;
    std::uint32_t c = context.C;
    std::uint32_t d = context.D;

    Step<F>(a, b, c, d, x[0], 7, 0xD76AA478);
    Step<F>(d, a, b, c, x[1], 12, 0xE8C7B756);
    Step<F>(c, d, a, b, x[2], 17, 0x242070DB);
    Step<F>(b, c, d, a, x[3], 22, 0xC1BDCEEE);
    Step<F>(a, b, c, d, x[4], 7, 0xF57C0FAF);
    Step<F>(d, a, b, c, x[5], 12, 0x4787C62A);
    Step<F>(c, d, a, b, x[6], 17, 0xA8304613);
    Step<F>(b, c, d, a, x[7], 22, 0xFD469501);
    Step<F>(a, b, c, d, x[8], 7, 0x698098D8);
    Step<F>(d, a, b, c, x[9], 12, 0x8B44F7AF);
    Step<F>(c, d, a, b, x[10], 17, 0xFFFF5BB1);
    Step<F>(b, c, d, a, x[11], 22, 0x895CD7BE);
    Step<F>(a, b, c, d, x[12], 7, 0x6B901122);
    Step<F>(d, a, b, c, x[13], 12, 0xFD987193);
    Step<F>(c, d, a, b, x[14], 17, 0xA679438E);
    Step<F>(b, c, d, a, x[15], 22, 0x49B40821);

    Step<G>(a, b, c, d, x[1], 5, 0xF61E2562);
    Step<G>(d, a, b, c, x[6], 9, 0xC040B340);
    Step<G>(c, d, a, b, x[11], 14, 0x265E5A51);
    Step<G>(b, c, d, a, x[0], 20, 0xE9B6C7AA);
    Step<G>(a, b, c, d, x[5], 5, 0xD62F105D);
    Step<G>(d, a, b, c, x[10], 9, 0x02441453);
    Step<G>(c, d, a, b, x[15], 14, 0xD8A1E681);
    Step<G>(b, c, d, a, x[4], 20, 0xE7D3FBC8);
    Step<G>(a, b, c, d, x[9], 5, 0x21E1CDE6);
    Step<G>(d, a, b, c, x[14], 9, 0xC33707D6);
    Step<G>(c, d, a, b, x[3], 14, 0xF4D50D87);
    Step<G>(b, c, d, a, x[8], 20, 0x455A14ED);
    Step<G>(a, b, c, d, x[13], 5, 0xA9E3E905);
    Step<G>(d, a, b, c, x[2], 9, 0xFCEFA3F8);
    Step<G>(c, d, a, b, x[7], 14, 0x676F02D9);
    Step<G>(b, c, d, a, x[12], 20, 0x8D2A4C8A);

    Step<H>(a, b, c, d, x[5], 4, 0xFFFA3942);
    Step<H>(d, a, b, c, x[8], 11, 0x8771F681);
    Step<H>(c, d, a, b, x[11], 16, 0x6D9D6122);
    Step<H>(b, c, d, a, x[14], 23, 0xFDE5380C);
    Step<H>(a, b, c, d, x[1], 4, 0xA4BEEA44);
    Step<H>(d, a, b, c, x[4], 11, 0x4BDECFA9);
    Step<H>(c, d, a, b, x[7], 16, 0xF6BB4B60);
    Step<H>(b, c, d, a, x[10], 23, 0xBEBFBC70);
    Step<H>(a, b, c, d, x[13], 4, 0x289B7EC6);
    Step<H>(d, a, b, c, x[0], 11, 0xEAA127FA);
    Step<H>(c, d, a, b, x[3], 16, 0xD4EF3085);
    Step<H>(b, c, d, a, x[6], 23, 0x04881D05);
    Step<H>(a, b, c, d, x[9], 4, 0xD9D4D039);
    Step<H>(d, a, b, c, x[12], 11, 0xE6DB99E5);
    Step<H>(c, d, a, b, x[15], 16, 0x1FA27CF8);
    Step<H>(b, c, d, a, x[2], 23, 0xC4AC5665);

    Step<I>(a, b, c, d, x[0], 6, 0xF4292244);
    Step<I>(d, a, b, c, x[7], 10, 0x432AFF97);
    Step<I>(c, d, a, b, x[14], 15, 0xAB9423A7);
    Step<I>(b, c, d, a, x[5], 21, 0xFC93A039);
    Step<I>(a, b, c, d, x[12], 6, 0x655B59C3);
    Step<I>(d, a, b, c, x[3], 10, 0x8F0CCC92);
    Step<I>(c, d, a, b, x[10], 15, 0xFFEFF47D);
    Step<I>(b, c, d, a, x[1], 21, 0x85845DD1);
    Step<I>(a, b, c, d, x[8], 6, 0x6FA87E4F);
    Step<I>(d, a, b, c, x[15], 10, 0xFE2CE6E0);
    Step<I>(c, d, a, b, x[6], 15, 0xA3014314);
    Step<I>(b, c, d, a, x[13], 21, 0x4E0811A1);
    Step<I>(a, b, c, d, x[4], 6, 0xF7537E82);
    Step<I>(d, a, b, c, x[11], 10, 0xBD3AF235);
    Step<I>(c, d, a, b, x[2], 15, 0x2AD7D2BB);
    Step<I>(b, c, d, a, x[9], 21, 0xEB86D391);

    context.A += a;
    context.B += b;
    context.C += c;
    context.D += d;
}

std::size_t BufferedBytes(const Md5Context& context) {
    return (context.bitCount[0] / kBitsPerByte) % kMd5BlockBytes;
}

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
    if (length == 0) {
        return;
    }
    const auto* input = static_cast<const std::uint8_t*>(data);
    std::size_t remaining = length;
    std::size_t buffered = BufferedBytes(*context);
    AddToBitCount(*context, length);
    if (buffered != 0) {
        const std::size_t taken = std::min(remaining, kMd5BlockBytes - buffered);
        std::memcpy(context->buffer + buffered, input, taken);
        input += taken;
        remaining -= taken;
        buffered += taken;
        if (buffered < kMd5BlockBytes) {
            return;
        }
        Transform(*context, context->buffer);
    }
    for (; remaining >= kMd5BlockBytes; remaining -= kMd5BlockBytes, input += kMd5BlockBytes) {
        Transform(*context, input);
    }
    if (remaining != 0) {
        std::memcpy(context->buffer, input, remaining);
    }
}

void Md5Final(Md5Context*& context, std::uint8_t digest[kMd5DigestBytes]) {
    std::uint8_t lengthField[kLengthFieldBytes];
    StoreLittleEndian(context->bitCount[0], lengthField);
    StoreLittleEndian(context->bitCount[1], lengthField + kWordBytes);

    // The mark and the zeros bring the buffer to 56 bytes modulo 64; the length fills the block.
    static const std::uint8_t kPadding[kMd5BlockBytes] = {kPaddingMark};
    const std::size_t buffered = BufferedBytes(*context);
    const std::size_t paddingBytes = buffered < kLengthOffsetBytes
                                         ? kLengthOffsetBytes - buffered
                                         : kMd5BlockBytes + kLengthOffsetBytes - buffered;
    Md5Update(context, kPadding, static_cast<std::uint32_t>(paddingBytes));
    Md5Update(context, lengthField, kLengthFieldBytes);

    StoreLittleEndian(context->A, digest);
    StoreLittleEndian(context->B, digest + kWordBytes);
    StoreLittleEndian(context->C, digest + 2 * kWordBytes);
    StoreLittleEndian(context->D, digest + 3 * kWordBytes);

    void* data = context;
    GuardedFree(data, sizeof(Md5Context));
    context = nullptr;
}

}  // namespace lumafort
