#include "brush/texture.h"

#include <algorithm>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/row_pool.h"

namespace crv::brush {

bool CreateTexture(int32_t layerIndex) {
  core::CoreState& c = Engine().core;
  BrushState& b = Engine().brush;
  const int64_t count = int64_t(c.pageWidth) * c.pageHeight;
  if (b.texture == nullptr) {
    b.texture = core::x_NewCharUndoReduce(count);
    if (b.texture == nullptr) return false;
    // 255 scales nothing: a texture whose layer has no page-sized pixels is neutral.
    std::fill_n(b.texture, count, uint8_t(255));
  }
  if (layerIndex < 0 || layerIndex >= core::kLayerSlots) return true;
  const core::LayerSlot& slot = c.layers[layerIndex];
  // A slot of another size (between a resize and its re-creation) gives nothing.
  if (slot.pixels == nullptr || slot.width != c.pageWidth || slot.height != c.pageHeight)
    return true;
  const int32_t w = c.pageWidth;
  uint8_t* texture = b.texture;
  const uint16_t* src = slot.pixels;
  // Rows are independent: each band writes only its own texture rows.
  core::ParallelRows(c.pageHeight, 64, [&](int32_t y0, int32_t y1) {
    for (int64_t i = int64_t(y0) * w; i < int64_t(y1) * w; ++i) {
      const uint16_t* p = src + i * 4;
      uint32_t t = ((uint32_t(p[0]) + p[1] + p[2]) / 3) / 256;
      texture[i] = static_cast<uint8_t>(std::clamp<uint32_t>(t, 4, 250));
    }
  });
  return true;
}

void DeleteTexture() {
  core::FreeBlock(Engine().brush.texture);
  Engine().brush.texture = nullptr;
}

}  // namespace crv::brush
