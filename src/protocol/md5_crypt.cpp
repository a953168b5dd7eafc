// MD5-crypt ("$1$"): 1000 rounds of MD5 over password, salt and the running digest, written out
// in the crypt alphabet. Every hash context lives in guarded storage and is wiped within the call.
#include "protocol/md5_crypt.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "protocol/md5.h"
#include "settings/guarded_storage.h"

namespace lumafort {
namespace {

constexpr char kCryptAlphabet[] =
    "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::uint32_t kSixBitMask = 63;
constexpr int kBitsPerCharacter = 6;
constexpr char kMagic[] = "$1$";
constexpr std::size_t kMagicLength = sizeof(kMagic) - 1;
constexpr std::size_t kMaxSaltLength = 8;
constexpr int kRounds = 1000;
constexpr std::size_t kResultBufferLength = 120;
constexpr int kGroupCharacters = 4;
constexpr int kLastGroupCharacters = 2;

// One hash context for the length of a scope: if the scope is left before Finish (an exception),
// the context is still wiped and freed.
class ScopedMd5 {
  public:
    ScopedMd5() : context_(Md5Init()) {}
    ScopedMd5(const ScopedMd5&) = delete;
    ScopedMd5& operator=(const ScopedMd5&) = delete;
    ~ScopedMd5() {
        void* data = context_;
        GuardedFree(data, sizeof(Md5Context));
    }

    // Takes lengths of any size; the digest's own update takes at most 2^32 - 1 bytes at once.
    void Add(const void* data, std::size_t length) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        constexpr std::size_t kMaxChunkBytes = std::numeric_limits<std::uint32_t>::max();
        while (length > 0) {
            const std::size_t chunk = std::min(length, kMaxChunkBytes);
            Md5Update(context_, bytes, static_cast<std::uint32_t>(chunk));
            bytes += chunk;
            length -= chunk;
        }
    }

    void Finish(std::uint8_t digest[kMd5DigestBytes]) { Md5Final(context_, digest); }

  private:
    Md5Context* context_;
};

// The running digest F, wiped however the call ends.
struct WipedDigest {
    std::uint8_t bytes[kMd5DigestBytes] = {};
    WipedDigest() = default;
    WipedDigest(const WipedDigest&) = delete;
    WipedDigest& operator=(const WipedDigest&) = delete;
    ~WipedDigest() { WipeSecret(bytes, sizeof(bytes)); }
};

struct Text {
    const char* characters;
    std::size_t length;
};

// A leading magic is skipped; the salt then ends at the first "$" or after 8 characters.
Text CutSalt(const char* salt) {
    if (std::strncmp(salt, kMagic, kMagicLength) == 0) {
        salt += kMagicLength;
    }
    std::size_t length = 0;
    while (length < kMaxSaltLength && salt[length] != '\0' && salt[length] != '$') {
        ++length;
    }
    return {salt, length};
}

// Steps 2 to 8 of the scheme: the digest that the rounds start from.
void InitialDigest(const Text& password, const Text& salt, WipedDigest& f) {
    ScopedMd5 x;
    x.Add(password.characters, password.length);
    x.Add(kMagic, kMagicLength);
    x.Add(salt.characters, salt.length);
    {
        ScopedMd5 y;
        y.Add(password.characters, password.length);
        y.Add(salt.characters, salt.length);
        y.Add(password.characters, password.length);
        y.Finish(f.bytes);
    }
    for (std::size_t n = password.length; n > 0; n -= std::min(n, kMd5DigestBytes)) {
        x.Add(f.bytes, std::min(n, kMd5DigestBytes));
    }
    WipeSecret(f.bytes, sizeof(f.bytes));
    for (std::size_t i = password.length; i != 0; i >>= 1) {
        x.Add((i & 1) != 0 ? static_cast<const void*>(f.bytes) : password.characters, 1);
    }
    x.Finish(f.bytes);
}

void Round(int r, const Text& password, const Text& salt, WipedDigest& f) {
    ScopedMd5 z;
    const bool odd = r % 2 != 0;
    if (odd) {
        z.Add(password.characters, password.length);
    } else {
        z.Add(f.bytes, sizeof(f.bytes));
    }
    if (r % 3 != 0) {
        z.Add(salt.characters, salt.length);
    }
    if (r % 7 != 0) {
        z.Add(password.characters, password.length);
    }
    if (odd) {
        z.Add(f.bytes, sizeof(f.bytes));
    } else {
        z.Add(password.characters, password.length);
    }
    z.Finish(f.bytes);
}

char* AppendHash(char* out, const std::uint8_t* f) {
    auto group = [f](int high, int middle, int low) {
        return static_cast<std::uint32_t>(f[high]) << 16 |
               static_cast<std::uint32_t>(f[middle]) << 8 | f[low];
    };
    Md5CryptTo64(out, group(0, 6, 12), kGroupCharacters);
    Md5CryptTo64(out += kGroupCharacters, group(1, 7, 13), kGroupCharacters);
    Md5CryptTo64(out += kGroupCharacters, group(2, 8, 14), kGroupCharacters);
    Md5CryptTo64(out += kGroupCharacters, group(3, 9, 15), kGroupCharacters);
    Md5CryptTo64(out += kGroupCharacters, group(4, 10, 5), kGroupCharacters);
    Md5CryptTo64(out += kGroupCharacters, f[11], kLastGroupCharacters);
    return out + kLastGroupCharacters;
}

}  // namespace

void Md5CryptTo64(char* destination, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        destination[i] = kCryptAlphabet[value & kSixBitMask];
        value >>= kBitsPerCharacter;
    }
}

const char* Md5Crypt(const char* password, const char* salt) {
    static char result[kResultBufferLength];
    const Text p{password, std::strlen(password)};
    const Text s = CutSalt(salt);

    WipedDigest f;
    InitialDigest(p, s, f);
    for (int r = 0; r < kRounds; ++r) {
        Round(r, p, s, f);
    }

    // The text is written only now that password and salt are no longer read, so either of them
    // may be the previous result still lying in the buffer.
    char* out = result;
    out = std::copy_n(kMagic, kMagicLength, out);
    out = std::copy_n(s.characters, s.length, out);
    *out++ = '$';
    out = AppendHash(out, f.bytes);
    *out = '\0';
    return result;
}

}  // namespace lumafort
