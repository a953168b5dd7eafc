/*
 * Encrypts the stored password with Blowfish in 8-byte blocks under a 16-byte data key, and
 * encrypts that data key under a key-encryption key built from KeyPrefix and the adapter address.
 * Each operation builds its own key schedule through Cipher and releases it on return, so no
 * schedule outlives a call. A caller derives the key-encryption key, wraps or unwraps the data key
 * with it, and then uses the data key for the password blocks and for its check value.
 */
#include "settings/password_cipher.h"

#include <algorithm>

#include "settings/blowfish.h"
#include "settings/fixed_values.h"
#include "settings/guarded_storage.h"

namespace lumafort {

namespace {

// A key schedule for the duration of one operation; never used when set-up found no memory.
class Cipher {
  public:
    // Throws when set-up returns no context, so every constructed Cipher holds a schedule and Run
    // never sees null.
    explicit Cipher(const DataKey& key) : context_(BlowfishSetUp(key.data(), key.size())) {
        if (context_ == nullptr) {
            throw GuardedStorageExhausted();
        }
    }
    // Releases the schedule even when an exception leaves the operation.
    ~Cipher() { BlowfishRelease(context_); }
    // Not copyable: two copies would release one context twice.
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;

    void Run(BlowfishDirection direction, const std::uint8_t* input, std::uint8_t* output) const {
        BlowfishBlock(context_, direction, input, output);
    }

  private:
    BlowfishContext* context_;
};

// Each 8-byte block of the 16 bytes is processed on its own with no chaining: bytes 0..7, then
// bytes 8..15.
DataKey TransformKey(const DataKey& key, const DataKey& input, BlowfishDirection direction) {
    const Cipher cipher(key);
    DataKey output;
    for (std::size_t offset = 0; offset < kDataKeyBytes; offset += kBlowfishBlockBytes) {
        cipher.Run(direction, input.data() + offset, output.data() + offset);
    }
    return output;
}

// The block whose encryption is the check value: any fixed block serves; text shows in a dump.
constexpr KeyCheck kKeyCheckBlock = {'K', 'e', 'y', 'C', 'h', 'e', 'c', 'k'};

// Every block decrypted, the zero bytes kept: 8 bytes a block.
std::string DecryptBlocks(const DataKey& dataKey, const std::vector<std::uint8_t>& blocks) {
    const Cipher cipher(dataKey);
    // Rounds down to whole blocks: 20 bytes give 16, and the trailing 4 are ignored.
    const std::size_t wholeBytes = blocks.size() / kBlowfishBlockBytes * kBlowfishBlockBytes;
    std::string plain(wholeBytes, '\0');
    auto* output = reinterpret_cast<std::uint8_t*>(plain.data());
    for (std::size_t offset = 0; offset < wholeBytes; offset += kBlowfishBlockBytes) {
        cipher.Run(BlowfishDirection::Decrypt, blocks.data() + offset, output + offset);
    }
    return plain;
}

}  // namespace

DataKey KeyEncryptionKey(const std::uint8_t adapterAddress[kAdapterAddressBytes]) {
    DataKey key;
    std::copy_n(KeyPrefix, kKeyPrefixBytes, key.begin());
    std::copy_n(adapterAddress, kAdapterAddressBytes, key.begin() + kKeyPrefixBytes);
    return key;
}

DataKey WrapDataKey(const DataKey& key, const DataKey& dataKey) {
    return TransformKey(key, dataKey, BlowfishDirection::Encrypt);
}

DataKey UnwrapDataKey(const DataKey& key, const DataKey& wrapped) {
    return TransformKey(key, wrapped, BlowfishDirection::Decrypt);
}

KeyCheck KeyCheckOf(const DataKey& dataKey) {
    const Cipher cipher(dataKey);
    KeyCheck check;
    cipher.Run(BlowfishDirection::Encrypt, kKeyCheckBlock.data(), check.data());
    return check;
}

std::vector<std::uint8_t> EncryptPassword(const DataKey& dataKey, const std::string& password) {
    // Rounds up: a 10-byte password gives (10 + 7) / 8 = 2 blocks with bytes 10..15 zero; an empty
    // one gives no blocks.
    const std::size_t blockCount =
        (password.size() + kBlowfishBlockBytes - 1) / kBlowfishBlockBytes;
    std::vector<std::uint8_t> blocks(blockCount * kBlowfishBlockBytes, 0);
    // std::copy, not memcpy: an empty password has no blocks, and memcpy to no storage is
    // undefined even for zero bytes.
    std::copy(password.begin(), password.end(), blocks.begin());
    const Cipher cipher(dataKey);
    for (std::size_t offset = 0; offset < blocks.size(); offset += kBlowfishBlockBytes) {
        // Encrypts in place: input and output point at the same block.
        cipher.Run(BlowfishDirection::Encrypt, blocks.data() + offset, blocks.data() + offset);
    }
    return blocks;
}

std::string DecryptPassword(const DataKey& dataKey, const std::vector<std::uint8_t>& blocks) {
    std::string plain = DecryptBlocks(dataKey, blocks);
    std::string password;
    for (std::size_t offset = 0; offset < plain.size(); offset += kBlowfishBlockBytes) {
        const std::size_t blockEnd = offset + kBlowfishBlockBytes;
        // The search may run past this block or find nothing (npos); the min with blockEnd keeps
        // only this block's bytes, so "ab" and six zeros, then "cdefghij", give "abcdefghij".
        const std::size_t zero = plain.find('\0', offset);
        password.append(plain, offset, std::min(zero, blockEnd) - offset);
    }
    WipeSecret(plain.data(), plain.size());
    return password;
}

std::optional<std::string> DecryptWholePassword(const DataKey& dataKey,
                                                const std::vector<std::uint8_t>& blocks) {
    std::string plain = DecryptBlocks(dataKey, blocks);
    const std::size_t end = plain.find('\0');
    // Well formed means no zero at all (text filling every block) or zeros to the end: "pw" and
    // six zeros passes; "pw", a zero, then "x" fails.
    const bool wellFormed =
        end == std::string::npos || plain.find_first_not_of('\0', end) == std::string::npos;
    if (!wellFormed) {
        WipeSecret(plain.data(), plain.size());
        return std::nullopt;
    }
    if (end != std::string::npos) {
        plain.resize(end);
    }
    return plain;
}

}  // namespace lumafort
