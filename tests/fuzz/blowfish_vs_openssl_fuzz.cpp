// Blowfish against OpenSSL for any key of 1 to 56 bytes and any block, in both directions, and
// decryption undoing encryption.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/blowfish.h>

#include <array>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "settings/blowfish.h"

namespace {

using Block = std::array<std::uint8_t, lumafort::kBlowfishBlockBytes>;

// Runs one block through the code under test into a separate output block.
Block Ours(const lumafort::BlowfishContext* context, lumafort::BlowfishDirection direction,
           const Block& input) {
    Block output{};
    lumafort::BlowfishBlock(context, direction, input.data(), output.data());
    return output;
}

// Runs one block through OpenSSL's ECB function with the given schedule and BF_ENCRYPT or
// BF_DECRYPT.
Block Theirs(const BF_KEY& schedule, int direction, const Block& input) {
    Block output{};
    BF_ecb_encrypt(input.data(), output.data(), &schedule, direction);
    return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using lumafort::BlowfishDirection;
    FuzzedDataProvider input(data, size);
    // The key length is drawn first, then that many bytes. When the input runs short, resize pads
    // the key with zero bytes so its length still matches.
    const std::size_t keyLength = input.ConsumeIntegralInRange<std::size_t>(1, 56);
    std::vector<std::uint8_t> key = input.ConsumeBytes<std::uint8_t>(keyLength);
    key.resize(keyLength);
    lumafort::BlowfishContext* context = lumafort::BlowfishSetUp(key.data(), key.size());
    FUZZ_CHECK(context != nullptr);
    BF_KEY schedule;
    // OpenSSL's schedule is built from the same bytes, so both ciphers use one key.
    BF_set_key(&schedule, static_cast<int>(key.size()), key.data());

    while (input.remaining_bytes() > 0) {
        Block block{};
        // A short last block keeps zero bytes after the consumed ones.
        const std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(block.size());
        std::copy(bytes.begin(), bytes.end(), block.begin());
        const Block cipher = Ours(context, BlowfishDirection::Encrypt, block);
        FUZZ_CHECK(cipher == Theirs(schedule, BF_ENCRYPT, block));
        FUZZ_CHECK(Ours(context, BlowfishDirection::Decrypt, cipher) == block);
        // Decrypting an arbitrary block is compared too, not only the inverse of an encryption.
        FUZZ_CHECK(Ours(context, BlowfishDirection::Decrypt, block) ==
                   Theirs(schedule, BF_DECRYPT, block));
        // In place, as the password cipher uses it.
        Block inPlace = block;
        lumafort::BlowfishBlock(context, BlowfishDirection::Encrypt, inPlace.data(),
                                inPlace.data());
        FUZZ_CHECK(inPlace == cipher);
    }
    lumafort::BlowfishRelease(context);
    // This check requires BlowfishRelease to set the caller's pointer to null.
    FUZZ_CHECK(context == nullptr);
    return 0;
}
