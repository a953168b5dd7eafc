// Guarded storage: a header and a trailer with marks around each block, zeros in and zeros out.
#include "settings/guarded_storage.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace lumafort {
namespace {

// The header is four words in front of the data. The first word holds the complement of the
// header's own address, so the words are pointer-sized (uintptr_t): 16 bytes on a 32-bit build,
// 32 bytes on a 64-bit one. That also keeps the data area as aligned as the heap's pieces are.
struct GuardHeader {
    std::uintptr_t addressComplement;
    std::uintptr_t reserved;
    std::uintptr_t requestedSizeBytes;
    std::uintptr_t headGuard;
};

using TrailerWord = std::uint32_t;

constexpr std::uintptr_t kHeadGuard = 0x55555555u;
constexpr TrailerWord kTrailerGuard = 0xAAAAAAAAu;
constexpr std::size_t kDataGranuleBytes = 4;
constexpr std::size_t kHeaderBytes = sizeof(GuardHeader);
constexpr std::size_t kTrailerBytes = sizeof(TrailerWord);
constexpr std::size_t kFirstDataWordBytes = 4;
constexpr int kBadBlockExitStatus = 1;

// A memset the optimiser cannot drop as a dead store just before the memory is freed.
void* (*const volatile kWipe)(void*, int, std::size_t) = std::memset;

std::size_t RoundedDataBytes(std::size_t size) {
    return (size + kDataGranuleBytes - 1) / kDataGranuleBytes * kDataGranuleBytes;
}

GuardHeader* HeaderOf(void* data) {
    return reinterpret_cast<GuardHeader*>(static_cast<unsigned char*>(data) - kHeaderBytes);
}

unsigned char* TrailerOf(void* data, std::size_t size) {
    return static_cast<unsigned char*>(data) + RoundedDataBytes(size);
}

// The trailer is looked for after the size the caller says it asked for, not after the size in
// the header: when both header marks are gone the size word next to them is likely gone too.
bool HasIntactMark(void* data, std::size_t sizeBytes) {
    const GuardHeader* header = HeaderOf(data);
    if (header->addressComplement == ~reinterpret_cast<std::uintptr_t>(header) ||
        header->headGuard == kHeadGuard) {
        return true;
    }
    TrailerWord trailer;
    std::memcpy(&trailer, TrailerOf(data, sizeBytes), kTrailerBytes);
    return trailer == kTrailerGuard;
}

[[noreturn]] void RejectBadBlock() {
    std::fputs("bad call to qfree\n", stdout);
    std::fflush(stdout);
    std::exit(kBadBlockExitStatus);
}

}  // namespace

void WipeSecret(void* data, std::size_t size) {
    kWipe(data, 0, size);
}

void* GuardedAlloc(std::size_t size) {
    constexpr std::size_t kOverheadBytes = kHeaderBytes + kTrailerBytes + kDataGranuleBytes;
    if (size > std::numeric_limits<std::size_t>::max() - kOverheadBytes) {
        return nullptr;
    }
    const std::size_t roundedBytes = RoundedDataBytes(size);
    auto* piece =
        static_cast<unsigned char*>(std::malloc(kHeaderBytes + roundedBytes + kTrailerBytes));
    if (piece == nullptr) {
        return nullptr;
    }
    auto* header = reinterpret_cast<GuardHeader*>(piece);
    header->addressComplement = ~reinterpret_cast<std::uintptr_t>(header);
    header->reserved = 0;
    header->requestedSizeBytes = size;
    header->headGuard = kHeadGuard;
    unsigned char* data = piece + kHeaderBytes;
    std::memset(data, 0, roundedBytes);
    std::memcpy(data + roundedBytes, &kTrailerGuard, kTrailerBytes);
    return data;
}

void GuardedFree(void*& data, std::size_t wipeBytes) {
    if (data == nullptr) {
        return;
    }
    kWipe(data, 0, wipeBytes);
    if (!HasIntactMark(data, wipeBytes)) {
        RejectBadBlock();
    }
    GuardHeader* header = HeaderOf(data);
    kWipe(header, 0, kHeaderBytes + kFirstDataWordBytes);
    std::free(header);
    data = nullptr;
}

}  // namespace lumafort
