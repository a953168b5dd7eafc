// MD5 against the RFC 1321 test suite, split updates against one-shot digests and, natively,
// against OpenSSL across the padding boundaries.
#include "protocol/md5.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#ifndef _WIN32
#include <openssl/evp.h>
#endif

namespace lumafort {
namespace {

// Writes two lowercase hex digits per byte. pair holds two digits and the terminating zero.
std::string Hex(const std::uint8_t* bytes, std::size_t length) {
    std::string text;
    char pair[3];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// Digest of the message fed in pieces that end at the given split points.
std::string Digest(const std::string& message, std::initializer_list<std::size_t> splits = {}) {
    Md5Context* context = Md5Init();
    std::size_t start = 0;
    // Split points are absolute offsets in ascending order. Each update covers the span from the
    // previous point, and the final update covers the rest, which may be empty.
    for (std::size_t end : splits) {
        Md5Update(context, message.data() + start, static_cast<std::uint32_t>(end - start));
        start = end;
    }
    Md5Update(context, message.data() + start, static_cast<std::uint32_t>(message.size() - start));
    std::uint8_t digest[kMd5DigestBytes];
    Md5Final(context, digest);
    // The test requires Md5Final to leave the context pointer null, so the context is not used
    // after it is finished.
    EXPECT_EQ(context, nullptr);
    return Hex(digest, sizeof(digest));
}

TEST(Md5, Rfc1321TestSuite) {
    struct Case {
        const char* message;
        const char* digest;
    };
    // Empty input, single characters, alphabets and an 80-digit message that fills more than one
    // 64-byte block.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Digest(c.message), c.digest) << c.message;
    }
}

// Byte i is i*131+7 truncated to a char, which gives reproducible bytes across the whole range.
std::string SampleMessage(std::size_t length) {
    std::string message;
    for (std::size_t i = 0; i < length; ++i) {
        message += static_cast<char>(i * 131 + 7);
    }
    return message;
}

TEST(Md5, UpdatesSplitAnywhereEqualTheOneShotDigest) {
    // Three blocks plus 17 bytes, cut at every offset from 0 to the end, both at one point and at
    // the two points split/2 and split. This also covers empty pieces.
    const std::string message = SampleMessage(3 * kMd5BlockBytes + 17);
    const std::string oneShot = Digest(message);
    for (std::size_t split = 0; split <= message.size(); ++split) {
        EXPECT_EQ(Digest(message, {split}), oneShot) << split;
        EXPECT_EQ(Digest(message, {split / 2, split}), oneShot) << split;
    }
}

TEST(Md5, ByteByByteEqualsTheOneShotDigest) {
    const std::string message = SampleMessage(2 * kMd5BlockBytes + 9);
    Md5Context* context = Md5Init();
    for (char c : message) {
        Md5Update(context, &c, 1);
        // A zero-length update between bytes must leave the state unchanged.
        Md5Update(context, &c, 0);
    }
    std::uint8_t digest[kMd5DigestBytes];
    Md5Final(context, digest);
    EXPECT_EQ(Hex(digest, sizeof(digest)), Digest(message));
}

#ifndef _WIN32
TEST(Md5, AgreesWithOpenSslAcrossPaddingBoundaries) {
    // Lengths 0 through 192 pass every point where the padding and length spill into an extra
    // block, at lengths of 56 and above modulo 64.
    for (std::size_t length = 0; length <= 3 * kMd5BlockBytes; ++length) {
        const std::string message = SampleMessage(length);
        std::uint8_t expected[EVP_MAX_MD_SIZE];
        unsigned int expectedLength = 0;
        // EVP_Digest returns 1 on success, and it writes the digest length into expectedLength.
        ASSERT_EQ(EVP_Digest(message.data(), message.size(), expected, &expectedLength, EVP_md5(),
                             nullptr),
                  1);
        EXPECT_EQ(Digest(message), Hex(expected, expectedLength)) << length;
    }
}
#endif

}  // namespace
}  // namespace lumafort
