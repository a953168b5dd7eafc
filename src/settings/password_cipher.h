// The stored password's encryption: the password in 8-byte blocks under a random data key, and
// the data key under a key-encryption key bound to the machine's adapter.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adapter/adapter_address.h"

namespace lumafort {

inline constexpr std::size_t kDataKeyBytes = 16;
using DataKey = std::array<std::uint8_t, kDataKeyBytes>;

// KeyPrefix followed by the adapter's six address bytes.
DataKey KeyEncryptionKey(const std::uint8_t adapterAddress[kAdapterAddressBytes]);

// Encrypts (or decrypts) the 16 bytes block by block under `key`.
DataKey WrapDataKey(const DataKey& key, const DataKey& dataKey);
DataKey UnwrapDataKey(const DataKey& key, const DataKey& wrapped);

// A check value of a data key: the encryption, under the key, of a fixed block. Stored beside
// the wrapped key, it tells the right data key from the garbage that a wrong key-encryption key
// unwraps, which the password blocks themselves cannot tell.
inline constexpr std::size_t kKeyCheckBytes = 8;
using KeyCheck = std::array<std::uint8_t, kKeyCheckBytes>;
KeyCheck KeyCheckOf(const DataKey& dataKey);

// The password in ceil(length / 8) blocks, the last one filled with zero bytes.
std::vector<std::uint8_t> EncryptPassword(const DataKey& dataKey, const std::string& password);
// Each decrypted block contributes its bytes up to its first zero byte. `blocks` holds a
// positive multiple of 8 bytes.
std::string DecryptPassword(const DataKey& dataKey, const std::vector<std::uint8_t>& blocks);
// The password, when the decrypted blocks are what EncryptPassword writes: the text, then zero
// bytes only. None when any other byte follows a zero byte, as under a wrong data key or over
// damaged blocks, where the rule above would make a password of garbage.
std::optional<std::string> DecryptWholePassword(const DataKey& dataKey,
                                                const std::vector<std::uint8_t>& blocks);

}  // namespace lumafort
