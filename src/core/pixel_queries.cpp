/*
 * Reads single pixels from the layers, the trace layer, the paint layer or the back buffer. The
 * short wrappers only choose an image and hand its pixel pointer to GetRGBAAt or GetColorAt, which
 * handle the page bounds and the packing. A layer lookup that finds no page-sized pixels gives
 * null, and PixelsOf passes that null on, so it ends as 0.
 */
#include "core/pixel_queries.h"

#include <algorithm>

#include "core/engine_state.h"
#include "core/layers.h"
#include "history/undo.h"

namespace crv::core {
namespace {

const CoreState& C() { return Engine().core; }

bool OnPage(int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < C().pageWidth && y < C().pageHeight;
}

// Assumes an image exactly one page wide and coordinates already on the page. On a page 100 wide,
// x = 2 and y = 3 give pixel 302, which starts at value 1208.
const uint16_t* PixelAt(const uint16_t* pixels, int32_t x, int32_t y) {
  return pixels + (int64_t(y) * C().pageWidth + x) * 4;
}

const uint16_t* PixelsOf(const LayerSlot* slot) { return slot != nullptr ? slot->pixels : nullptr; }

// The page-sized back buffer: the current layer as it was before the stroke.
const uint16_t* BackBuffer() { return Engine().history.backBuffer.pixels; }

}  // namespace

int32_t GetChannel64(int32_t x, int32_t y, int32_t channel) {
  const uint16_t* p = PixelsOf(CurrentPageLayer());
  if (p == nullptr || !OnPage(x, y) || channel < 0 || channel > 3) return 0;
  return PixelAt(p, x, y)[channel];
}

int32_t GetRGBAAt(int32_t x, int32_t y, const uint16_t* pixels) {
  // The page size is tested too because std::clamp needs an upper bound not below the lower one.
  if (pixels == nullptr || C().pageWidth <= 0 || C().pageHeight <= 0) return 0;
  x = std::clamp(x, 0, C().pageWidth - 1);
  y = std::clamp(y, 0, C().pageHeight - 1);
  return PackRGBA(PixelAt(pixels, x, y));
}

int32_t GetRGBAAtSurface(int32_t x, int32_t y) {
  return GetRGBAAt(x, y, PixelsOf(CurrentPageLayer()));
}
int32_t GetRGBAAtUnderLayer(int32_t x, int32_t y) { return GetRGBAAt(x, y, BackBuffer()); }
int32_t GetRGBAAtLayer(int32_t x, int32_t y, int32_t layer) {
  return GetRGBAAt(x, y, PixelsOf(PageSlot(layer)));
}
int32_t GetRGBAAtTrace(int32_t x, int32_t y) {
  return GetRGBAAt(x, y, PixelsOf(PageSlot(TRACE_LAYER)));
}

int32_t GetColorAt(int32_t x, int32_t y, const uint16_t* pixels) {
  // Null is tested before the bounds, so a missing image gives 0 even for a point off the page.
  if (pixels == nullptr) return 0;
  if (!OnPage(x, y)) return kOffPageColour;
  return PackColour(PixelAt(pixels, x, y));
}

int32_t GetColorAtSurface(int32_t x, int32_t y) {
  return GetColorAt(x, y, PixelsOf(CurrentPageLayer()));
}
int32_t GetColorAtUnderLayer(int32_t x, int32_t y) { return GetColorAt(x, y, BackBuffer()); }
int32_t GetColorAtLayer(int32_t x, int32_t y, int32_t layer) {
  return GetColorAt(x, y, PixelsOf(PageSlot(layer)));
}
int32_t GetColorAtTrace(int32_t x, int32_t y) {
  return GetColorAt(x, y, PixelsOf(PageSlot(TRACE_LAYER)));
}
int32_t GetColorAtPaintLayer(int32_t x, int32_t y) {
  return GetColorAt(x, y, PixelsOf(PaintPageLayer()));
}
int32_t GetColorAtHistory(int32_t x, int32_t y) {
  if (!history::CanUndo()) return 0;
  return GetColorAt(x, y, BackBuffer());
}

}  // namespace crv::core
