// Speed of our MD5-crypt and Blowfish (key set-up, one block) next to libcrypt's and OpenSSL's, on
// the same inputs: guarded storage per hash context must not make the response slower than
// libcrypt's.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <crypt.h>
#include <openssl/blowfish.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "protocol/md5_crypt.h"
#include "settings/blowfish.h"

namespace lumafort {
namespace {

constexpr char kPassword[] = "correct horse battery";
constexpr char kSalt[] = "Zq8.bX/1";
constexpr std::uint8_t kKey[16] = {0x3A, 0x7F, 0x0C, 0x91, 0xD2, 0xE4, 0x5B, 0x66,
                                   0x88, 0xA9, 0xBC, 0x0D, 0xEF, 0x10, 0x21, 0x32};

void BM_Md5Crypt(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Md5Crypt(kPassword, kSalt));
    }
}
BENCHMARK(BM_Md5Crypt);

void BM_LibcryptMd5(benchmark::State& state) {
    const std::string setting = std::string("$1$") + kSalt;
    crypt_data data{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(crypt_r(kPassword, setting.c_str(), &data));
    }
}
BENCHMARK(BM_LibcryptMd5);

void BM_BlowfishSetUp(benchmark::State& state) {
    for (auto _ : state) {
        BlowfishContext* context = BlowfishSetUp(kKey, sizeof(kKey));
        benchmark::DoNotOptimize(context);
        BlowfishRelease(context);
    }
}
BENCHMARK(BM_BlowfishSetUp);

void BM_OpenSslBfSetKey(benchmark::State& state) {
    BF_KEY schedule;
    for (auto _ : state) {
        BF_set_key(&schedule, sizeof(kKey), kKey);
        benchmark::DoNotOptimize(&schedule);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OpenSslBfSetKey);

constexpr std::uint8_t kBlock[kBlowfishBlockBytes] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};

void BM_BlowfishBlock(benchmark::State& state) {
    BlowfishContext* context = BlowfishSetUp(kKey, sizeof(kKey));
    std::uint8_t block[kBlowfishBlockBytes];
    std::copy(std::begin(kBlock), std::end(kBlock), block);
    for (auto _ : state) {
        BlowfishBlock(context, BlowfishDirection::Encrypt, block, block);
        benchmark::DoNotOptimize(block);
    }
    BlowfishRelease(context);
}
BENCHMARK(BM_BlowfishBlock);

void BM_OpenSslBfEcbEncrypt(benchmark::State& state) {
    BF_KEY schedule;
    BF_set_key(&schedule, sizeof(kKey), kKey);
    unsigned char block[kBlowfishBlockBytes];
    std::copy(std::begin(kBlock), std::end(kBlock), block);
    for (auto _ : state) {
        BF_ecb_encrypt(block, block, &schedule, BF_ENCRYPT);
        benchmark::DoNotOptimize(block);
    }
}
BENCHMARK(BM_OpenSslBfEcbEncrypt);

}  // namespace
}  // namespace lumafort

BENCHMARK_MAIN();
