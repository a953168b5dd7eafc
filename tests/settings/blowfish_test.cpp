// Blowfish against the published test vectors and, natively, against OpenSSL.
#include "settings/blowfish.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#endif

namespace lumafort {
namespace {

using Block = std::array<std::uint8_t, kBlowfishBlockBytes>;

// Reads two hex digits per byte, so "F0" gives {0xF0}. An odd last digit is ignored, and a non-hex
// pair makes std::stoul throw.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Callers pass 16 hex digits, exactly the eight bytes the block copies.
Block BlockFromHex(const std::string& hex) {
    const std::vector<std::uint8_t> bytes = FromHex(hex);
    Block block{};
    std::memcpy(block.data(), bytes.data(), block.size());
    return block;
}

// Key, plaintext and ciphertext in hex. Key lengths differ, but both blocks are always 16 digits.
struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Eric Young's electronic-codebook vectors (8-byte keys), then three of his variable-length-key
// vectors: 1, 8 and 16 key bytes over the same plaintext.
const Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
};

// Builds a fresh key schedule for each call and releases it after one block. A failed set-up is
// reported through EXPECT_NE and returns a zero block, so the comparison that follows fails too
// instead of crashing.
Block Crypt(const std::vector<std::uint8_t>& key, BlowfishDirection direction, const Block& input) {
    BlowfishContext* context = BlowfishSetUp(key.data(), key.size());
    EXPECT_NE(context, nullptr);
    Block output{};
    if (context != nullptr) {
        BlowfishBlock(context, direction, input.data(), output.data());
        BlowfishRelease(context);
    }
    return output;
}

// Both directions for each vector: decrypting the listed ciphertext must give back the plaintext.
TEST(Blowfish, PublishedVectorsEncryptAndDecrypt) {
    for (const Vector& v : kVectors) {
        const std::vector<std::uint8_t> key = FromHex(v.key);
        EXPECT_EQ(Crypt(key, BlowfishDirection::Encrypt, BlockFromHex(v.plain)),
                  BlockFromHex(v.cipher))
            << v.key << " " << v.plain;
        EXPECT_EQ(Crypt(key, BlowfishDirection::Decrypt, BlockFromHex(v.cipher)),
                  BlockFromHex(v.plain))
            << v.key << " " << v.cipher;
    }
}

// A 16-byte key that is not in the vectors, used for the sample blocks.
const std::vector<std::uint8_t> kSixteenByteKey = FromHex("3A7F0C91D2E45B6688A9BC0DEF102132");

// Sixteen blocks whose bytes are (i * 37 + j * 101 + 13) mod 256, so block 0 starts 13, 114 and
// block 1 starts 50. The blocks differ from one another and need no randomness.
std::vector<Block> SampleBlocks() {
    std::vector<Block> blocks;
    for (int i = 0; i < 16; ++i) {
        Block block{};
        for (std::size_t j = 0; j < block.size(); ++j) {
            block[j] = static_cast<std::uint8_t>(i * 37 + static_cast<int>(j) * 101 + 13);
        }
        blocks.push_back(block);
    }
    return blocks;
}

// One context serves all blocks, so the key set-up is done once. Passing the same pointer as input
// and output checks that the block can be overwritten while it is read.
TEST(Blowfish, InPlaceEqualsSeparateBufferAndDecryptUndoesEncrypt) {
    BlowfishContext* context = BlowfishSetUp(kSixteenByteKey.data(), kSixteenByteKey.size());
    ASSERT_NE(context, nullptr);
    for (const Block& plain : SampleBlocks()) {
        Block separate{};
        BlowfishBlock(context, BlowfishDirection::Encrypt, plain.data(), separate.data());
        Block inPlace = plain;
        BlowfishBlock(context, BlowfishDirection::Encrypt, inPlace.data(), inPlace.data());
        EXPECT_EQ(inPlace, separate);
        // Catches a block call that copies its input unchanged.
        EXPECT_NE(separate, plain);
        BlowfishBlock(context, BlowfishDirection::Decrypt, inPlace.data(), inPlace.data());
        EXPECT_EQ(inPlace, plain);
    }
    BlowfishRelease(context);
}

// BlowfishRelease takes the pointer by reference and sets it to null, so the second call sees null
// and must do nothing.
TEST(Blowfish, ReleaseClearsTheReferenceAndASecondReleaseDoesNothing) {
    BlowfishContext* context = BlowfishSetUp(kSixteenByteKey.data(), kSixteenByteKey.size());
    ASSERT_NE(context, nullptr);
    BlowfishRelease(context);
    EXPECT_EQ(context, nullptr);
    BlowfishRelease(context);
    EXPECT_EQ(context, nullptr);
}

#ifndef _WIN32
// BF_set_key takes the length as an int; BF_ecb_encrypt handles exactly one 8-byte block.
Block OpenSslEncrypt(const std::vector<std::uint8_t>& key, const Block& plain) {
    BF_KEY schedule;
    BF_set_key(&schedule, static_cast<int>(key.size()), key.data());
    Block cipher{};
    BF_ecb_encrypt(plain.data(), cipher.data(), &schedule, BF_ENCRYPT);
    return cipher;
}

// Repeats the vectors against OpenSSL, the one-byte key included, and adds the sample blocks under
// the 16-byte key, which no published vector covers.
TEST(Blowfish, AgreesWithOpenSsl) {
    for (const Vector& v : kVectors) {
        const std::vector<std::uint8_t> key = FromHex(v.key);
        const Block plain = BlockFromHex(v.plain);
        EXPECT_EQ(Crypt(key, BlowfishDirection::Encrypt, plain), OpenSslEncrypt(key, plain))
            << v.key;
    }
    for (const Block& plain : SampleBlocks()) {
        EXPECT_EQ(Crypt(kSixteenByteKey, BlowfishDirection::Encrypt, plain),
                  OpenSslEncrypt(kSixteenByteKey, plain));
    }
}
#endif

}  // namespace
}  // namespace lumafort
