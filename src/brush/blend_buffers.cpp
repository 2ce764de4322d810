#include "brush/blend_buffers.h"

#include <algorithm>
#include <new>

#include "core/alloc.h"
#include "core/engine_state.h"

namespace crv::brush {

void FreeBlendBuffers() {
  BrushState& b = Engine().brush;
  for (BlendBuffer& buffer : b.blendBuffers) {
    core::FreeBlock(buffer.pixels);
    buffer.pixels = nullptr;
  }
}

void SetBlendBufferCount(int32_t n) {
  BrushState& b = Engine().brush;
  const core::CoreState& c = Engine().core;
  n = std::clamp(n, 0, kBlendBuffers);
  if (n != b.blendBufferCount) {
    FreeBlendBuffers();
    b.blendBufferCount = 0;
    const int64_t units = int64_t(c.maxBrushSize) * c.maxBrushSize * 4;
    for (int32_t i = 0; i < n; ++i) {
      uint16_t* pixels = core::x_NewShortUndoReduce(units);
      if (pixels == nullptr) throw std::bad_alloc();
      std::fill_n(pixels, units, uint16_t(0));
      b.blendBuffers[i] = {pixels, c.brushRowStride};
      b.blendBufferCount = i + 1;
    }
  }
  b.currentBlendBuffer = 0;
}

}  // namespace crv::brush
