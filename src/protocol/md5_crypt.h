// The MD5-crypt password scheme ("$1$"), from which the update response is computed.
#pragma once

#include <cstdint>

namespace lumafort {

// Writes `count` characters of the crypt alphabet for `value`, six bits at a time, low bits first.
void Md5CryptTo64(char* destination, std::uint32_t value, int count);

// Returns "$1$" + salt (cut at "$", at most 8 characters, a leading "$1$" skipped) + "$" + 22 hash
// characters. The text lives in one static buffer that the next call overwrites: copy it first.
// Throws GuardedStorageExhausted when no memory is left for a hash context.
const char* Md5Crypt(const char* password, const char* salt);

}  // namespace lumafort
