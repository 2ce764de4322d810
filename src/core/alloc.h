// Allocation of the engine's large buffers. The undo-reducing allocators give
// up history (oldest first) before they fail; none of them initialises memory.
// Every block here is released with FreeBlock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace crv::core {

// n bytes, or null after history could not make room.
uint8_t* x_NewCharUndoReduce(int64_t n);
// n 16-bit units (2n bytes), or null.
uint16_t* x_NewShortUndoReduce(int64_t n);
// n bytes for the page buffers: throws std::bad_alloc on failure or when n is
// negative or beyond 32-bit byte counts.
void* AllocPageBuffer(int64_t n);
// The host's allocator: retries after giving up history, like the above.
void* AllocWithUndoReduce(int64_t n);
// One attempt, no give-back: null on failure (the test hook applies).
void* AllocOrNull(size_t bytes);
void FreeBlock(void* p);

// Test hook: when set and it returns true for a request, that request fails
// (the engine's allocators only; the heap itself is untouched). Empty clears it.
using AllocFailHook = std::function<bool(size_t bytes)>;
void SetAllocFailHook(AllocFailHook hook);

}  // namespace crv::core
