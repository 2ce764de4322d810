/*
 * Supplies the steps the tools are assembled from: scaling the host's numbers, allocating zeroed
 * page planes, and carrying a finished buffer into the current layer. Page size and layer are read
 * from the engine state at each call, so buffers passed in must match the page as it is at that
 * moment. ToolClosing ends a tool by releasing its buffer and invalidating the undo canvas.
 */
#include "processing/tools/tool_common.h"

#include <cstring>
#include <string_view>

#include "compositing/merge.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/row_pool.h"
#include "core/transfer.h"
#include "history/undo.h"
#include "mask/mask_state.h"
#include "platform/imaging/drawing/flood_fill.h"
#include "processing/adjust.h"
#include "processing/buffers.h"

namespace crv::processing::tools {

// Tolerance 1000 gives 3901.5, cut to 3901.
int64_t ColourTolerance(int32_t tolerance) { return int64_t(tolerance * 0.00002 * 195075); }

// Values below 500 become 0, and 50000 becomes 100.
int32_t RangeTolerance(int32_t tolerance) { return tolerance / 500; }

// 100 percent gives 255.9, which truncates to 255.
int32_t Level(int32_t percent) { return int32_t(percent * 2.559); }

bool OnPage(int32_t x, int32_t y) {
  const core::CoreState& c = Engine().core;
  return x >= 0 && y >= 0 && x < c.pageWidth && y < c.pageHeight;
}

int64_t PagePixels() { return int64_t(Engine().core.pageWidth) * Engine().core.pageHeight; }

Scratch PageScratch(int32_t bpp) {
  // An empty page yields null just as a failed allocation does, so callers need one test for both.
  const int64_t n = PagePixels() * bpp;
  Scratch s(n > 0 ? core::x_NewCharUndoReduce(n) : nullptr);
  if (s) std::memset(s.get(), 0, size_t(n));
  return s;
}

void WriteMarked(const uint8_t* rgba32, const uint8_t* marked) {
  core::LoadRGBA32Marked(rgba32, Engine().core.pageWidth * 4, marked);
}

void MergeIntoCurrent(uint8_t* rgba32, int32_t opacity, bool weigh) {
  core::LayerSlot* layer = core::CurrentPageLayer();
  if (layer == nullptr || rgba32 == nullptr) return;
  // Changes the caller's buffer in place, so its alpha is no longer the drawn one afterwards.
  if (weigh)
    AdjustRGBA32ByMaskAndTexture(rgba32, Engine().core.pageWidth, Engine().core.pageHeight);
  compositing::MergeRGBA32Into(rgba32, layer->pixels, 0, 0, opacity, layer->alphaLocked != 0);
}

// Because alpha fills all three channels, a difference d counts as 3 * d * d: tolerance 1000
// (3901) admits a difference of 36 (3888) but not 37 (4107).
bool MarkConnectedAlpha(int32_t x, int32_t y, int32_t tolerance, uint8_t* plane) {
  Scratch alpha = PageScratch(3);
  if (!alpha) return false;
  const int32_t w = Engine().core.pageWidth, h = Engine().core.pageHeight;
  core::GetRGB24FromAlpha(alpha.get(), w * 3);
  platform::imaging::FloodFillPlane(alpha.get(), w, h, 3, int64_t(w) * 3, x, y,
                                    ColourTolerance(tolerance), plane);
  return true;
}

bool SameText(const char* a, const char* b) {
  // The null tests must come first, since a string_view cannot be built from a null pointer.
  return a != nullptr && b != nullptr && std::string_view(a) == std::string_view(b);
}

ToolClosing::~ToolClosing() {
  FreeBuffer(buffer);
  history::InvalidateDirtyUndoCanvas();
}

}  // namespace crv::processing::tools
