#include "core/alloc.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "core/engine_state.h"
#include "core/errors.h"
#include "history/undo.h"

namespace crv::core {
namespace {

// Page-sized buffers (layers, masks, blend buffers) are read a few pixels from
// each of many rows a whole page row apart: with 4 KB pages every row is its
// own TLB entry. Blocks of kHugeFrom bytes or more start on a 2 MB boundary
// and ask for transparent huge pages (a hint; without them nothing changes).
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kHugeFrom = size_t(4) << 20;

void* HeapAlloc(size_t bytes) noexcept {
  if (bytes < kHugeFrom) return std::malloc(bytes == 0 ? 1 : bytes);
  if (bytes > std::numeric_limits<size_t>::max() - kHugePage) return nullptr;
  const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p != nullptr) madvise(p, rounded, MADV_HUGEPAGE);
  return p;
}

// One attempt; a failure of any kind (null or an exception) counts as null.
void* TryAlloc(size_t bytes) noexcept {
  try {
    const AllocFailHook& hook = Engine().core.allocFailHook;
    if (hook && hook(bytes)) return nullptr;
  } catch (...) {
    return nullptr;
  }
  return HeapAlloc(bytes);
}

// Gives history back until the block is had or a round frees nothing.
void* AllocGivingUpHistory(int64_t bytes) {
  if (bytes < 0 || static_cast<uint64_t>(bytes) > std::numeric_limits<size_t>::max() / 2)
    return nullptr;
  for (;;) {
    if (void* p = TryAlloc(static_cast<size_t>(bytes))) return p;
    if (!history::CanUndo() && Engine().history.redoCount == 0) return nullptr;
    // A request below one kilobyte still asks for one, so a round frees a
    // record; a round that frees nothing (only masks left) ends the loop.
    int64_t kb = bytes >> 10;
    int32_t request = static_cast<int32_t>(kb < 1 ? 1 : kb > INT32_MAX ? INT32_MAX : kb);
    if (history::ReduceUndo(request).recordsFreed == 0) return nullptr;
  }
}

template <class T>
T* NewUndoReduce(int64_t count, const char* failText) {
  try {
    if (count < 0 || count > std::numeric_limits<int64_t>::max() / int64_t(sizeof(T)))
      return nullptr;
    return static_cast<T*>(AllocGivingUpHistory(count * int64_t(sizeof(T))));
  } catch (...) {
    SetLastError(failText);
    return nullptr;
  }
}

}  // namespace

uint8_t* x_NewCharUndoReduce(int64_t n) {
  return NewUndoReduce<uint8_t>(n, "x_NewCharUndoReduce Excpt");
}

uint16_t* x_NewShortUndoReduce(int64_t n) {
  return NewUndoReduce<uint16_t>(n, "x_NewShortUndoReduce Excpt");
}

void* AllocPageBuffer(int64_t n) {
  if (n < 0 || n > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
  void* p = TryAlloc(static_cast<size_t>(n));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* AllocWithUndoReduce(int64_t n) { return AllocGivingUpHistory(n); }

void* AllocOrNull(size_t bytes) { return TryAlloc(bytes); }

void FreeBlock(void* p) { std::free(p); }

void SetAllocFailHook(AllocFailHook hook) { Engine().core.allocFailHook = std::move(hook); }

}  // namespace crv::core
