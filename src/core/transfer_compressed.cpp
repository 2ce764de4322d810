// Whole layers moved to and from the host as one deflated RGBA32 block.
#include <memory>
#include <new>
#include <stdexcept>

#include "core/alloc.h"
#include "core/layers.h"
#include "core/transfer.h"
#include "platform/deflate/deflate.h"

namespace crv::core {
namespace {

using Block = std::unique_ptr<uint8_t, void (*)(void*)>;

// An RGBA32 scratch image from the undo-reducing allocator; throws when none can be had.
Block Scratch(int64_t bytes) {
  Block b(x_NewCharUndoReduce(bytes), FreeBlock);
  if (b == nullptr) throw std::bad_alloc();
  return b;
}

}  // namespace

int32_t GetRGBA32LayerCompressed(uint8_t* dst, int32_t dstCapacity, int32_t layer, int32_t level) {
  const LayerSlot* slot = PageSlot(layer);
  if (slot == nullptr || dst == nullptr || dstCapacity <= 0) return 0;
  const int64_t bytes = int64_t(slot->width) * slot->height * 4;
  Block temp = Scratch(bytes);
  GetRGBA32Layer(temp.get(), slot->width * 4, layer);
  // The result fits dstCapacity, a 32-bit count.
  return int32_t(platform::DeflateBuffer(temp.get(), bytes, dst, dstCapacity, level));
}

void LoadRGBA32LayerCompressed(const uint8_t* src, int32_t srcLength, int32_t layer) {
  const LayerSlot* slot = Slot(layer);
  if (slot == nullptr || slot->pixels == nullptr || src == nullptr) return;
  if (srcLength < 0) throw std::invalid_argument("negative block length");
  const int64_t bytes = int64_t(slot->width) * slot->height * 4;
  Block temp = Scratch(bytes);
  // Anything but exactly one slot of pixels leaves the layer as it was: a short
  // block would otherwise load uninitialised bytes.
  if (platform::InflateBuffer(src, srcLength, temp.get(), bytes) != bytes)
    throw std::runtime_error("bad layer block");
  LoadRGBA32Layer(temp.get(), slot->width * 4, layer, 0, 0, slot->width, slot->height, false);
}

}  // namespace crv::core
