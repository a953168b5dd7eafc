/*
 * Checks the password cipher. The key-encryption key is a fixed 10-byte prefix followed by the
 * 6-byte adapter address. The password is encrypted under a 16-byte data key in zero-filled 8-byte
 * blocks, and the data key is wrapped under the key-encryption key. Round trips, the zero-byte
 * rule of decryption and a cross-check with OpenSSL's Blowfish fix the stored format.
 */
#include "settings/password_cipher.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#endif

namespace lumafort {
namespace {

// Any fixed 16 bytes serve as the data key here.
const DataKey kDataKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                          0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};

TEST(PasswordCipher, KeyEncryptionKeyIsThePrefixThenTheAdapterAddress) {
    const std::uint8_t adapter[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    const DataKey expected = {'L', 'u', 'm',  'a',  'F',  'o',  'r',  't',
                              '0', '7', 0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    EXPECT_EQ(KeyEncryptionKey(adapter), expected);
}

TEST(PasswordCipher, BlocksAreZeroFilledAndRoundTrip) {
    struct Case {
        std::string password;
        std::size_t storedBytes;
    };
    // The stored size is the password's byte count rounded up to a multiple of 8. Nine bytes, the
    // non-ASCII row included, take two blocks.
    const Case cases[] = {
        {"", 0},  // no blocks at all; nothing is copied into them
        {"a", 8},
        {"12345678", 8},
        {"123456789", 16},
        {"sixteen-chars-ok", 16},
        {"p\xe4ss w\xf6rd", 16},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> blocks = EncryptPassword(kDataKey, c.password);
        EXPECT_EQ(blocks.size(), c.storedBytes) << c.password;
        EXPECT_EQ(DecryptPassword(kDataKey, blocks), c.password);
    }
}

TEST(PasswordCipher, DecryptionStopsEachBlockAtItsFirstZeroByte) {
    // The first block holds ab, a zero byte and cdefg, and it decrypts to ab. The second holds XY
    // and six zero bytes, and it gives XY.
    std::vector<std::uint8_t> blocks = EncryptPassword(kDataKey, std::string("ab\0cdefgXY", 10));
    EXPECT_EQ(DecryptPassword(kDataKey, blocks), "abXY");
}

TEST(PasswordCipher, WrappedKeyUnwrapsUnderTheSameKeyOnly) {
    const std::uint8_t adapter[6] = {2, 0, 0, 0, 0, 1};
    // Differs only in the last byte, which is enough to give another key.
    const std::uint8_t otherAdapter[6] = {2, 0, 0, 0, 0, 2};
    const DataKey wrapped = WrapDataKey(KeyEncryptionKey(adapter), kDataKey);
    EXPECT_NE(wrapped, kDataKey);
    EXPECT_EQ(UnwrapDataKey(KeyEncryptionKey(adapter), wrapped), kDataKey);
    EXPECT_NE(UnwrapDataKey(KeyEncryptionKey(otherAdapter), wrapped), kDataKey);
}

#ifndef _WIN32
// OpenSSL's Blowfish reads blocks most significant byte first too, so it decrypts our blocks.
TEST(PasswordCipher, OpenSslDecryptsTheStoredBlocks) {
    // Thirteen bytes fill two blocks, so three zero bytes follow the password in the plaintext.
    const std::string password = "correct horse";
    const std::vector<std::uint8_t> blocks = EncryptPassword(kDataKey, password);
    BF_KEY key;
    BF_set_key(&key, static_cast<int>(kDataKey.size()), kDataKey.data());
    std::string plain;
    for (std::size_t offset = 0; offset < blocks.size(); offset += 8) {
        unsigned char out[8];
        BF_ecb_encrypt(blocks.data() + offset, out, &key, BF_DECRYPT);
        plain.append(reinterpret_cast<const char*>(out), 8);
    }
    EXPECT_EQ(plain, password + std::string(3, '\0'));
}
#endif

}  // namespace
}  // namespace lumafort
