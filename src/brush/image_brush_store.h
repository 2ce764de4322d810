// Shared by the image-brush files: owned RGBA64 / RGBA32 blocks and the
// replacement of one image of the record by another.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "brush/brush_state.h"
#include "brush/tip_image.h"
#include "core/alloc.h"
#include "core/engine_state.h"

namespace crv::brush {

using Block16 = std::unique_ptr<uint16_t, FreeDeleter>;

inline ImageBrushState& IB() { return Engine().brush.imageBrush; }

// True for a side an image brush may have now.
inline bool BrushSideAllowed(int64_t side) {
  return side >= 1 && side <= Engine().core.maxBrushSize;
}

// w x h RGBA64 pixels (uninitialised); throws std::bad_alloc when the
// allocator gives up.
inline Block16 NewImage64(int32_t w, int32_t h) {
  Block16 b(core::x_NewShortUndoReduce(int64_t(w) * h * 4));
  if (!b) throw std::bad_alloc();
  return b;
}
inline Block NewImage32(int32_t w, int32_t h) {
  Block b(core::x_NewCharUndoReduce(int64_t(w) * h * 4));
  if (!b) throw std::bad_alloc();
  return b;
}

// Frees what `pixels` held and takes over `image` with its sides.
template <class T, class Owned>
void Replace(T*& pixels, int32_t& width, int32_t& height, Owned image, int32_t w, int32_t h) {
  core::FreeBlock(pixels);
  pixels = image.release();
  width = pixels != nullptr ? w : 0;
  height = pixels != nullptr ? h : 0;
}

inline void ReplaceImageBrush(Block16 image, int32_t w, int32_t h) {
  ImageBrushState& ib = IB();
  Replace(ib.ImageBrush, ib.imageBrushWidth, ib.imageBrushHeight, std::move(image), w, h);
}

}  // namespace crv::brush
