// Guarded storage: zero-filled heap blocks for short-lived secrets (key schedules, hash states),
// wiped before they go back to the heap and checked for marks that tell our blocks from others.
#pragma once

#include <cstddef>
#include <stdexcept>

namespace lumafort {

// Thrown by callers that cannot go on when GuardedAlloc has no memory to give.
class GuardedStorageExhausted : public std::runtime_error {
  public:
    GuardedStorageExhausted() : std::runtime_error("Out of memory") {}
};

// Overwrites `size` bytes with zeros in a way the optimiser keeps even when the memory is never
// read again: for secrets in ordinary variables, such as a digest on the stack.
void WipeSecret(void* data, std::size_t size);

// Returns the data area of a new block of `size` bytes, all zero, or nullptr when no memory is
// available (or the size cannot be represented once header and trailer are added). The caller
// owns the block and must give it back through GuardedFree.
void* GuardedAlloc(std::size_t size);

// Overwrites the first `wipeBytes` bytes of the data area (the size asked for, never more) with
// zeros, checks the block's marks, frees it and sets `data` to nullptr. A null `data` is left
// alone. A block whose marks are all destroyed did not come from GuardedAlloc: the program then
// writes "bad call to qfree" to standard output and ends with exit status 1.
void GuardedFree(void*& data, std::size_t wipeBytes);

}  // namespace lumafort
