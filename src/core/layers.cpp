/*
 * Manages the pixel buffers and options of the layer table and the paint layer, all held in the
 * shared core state. Indexed calls first pass a range check, and those that work on page pixels
 * also require the slot to match the current page size, so an unusable slot ends the call early.
 * Null pixels are what marks a slot empty. Switching layers or changing options also drops or
 * rebuilds the brush texture, which is built from a layer in the texturize mode while that layer
 * is not the current one.
 */
#include "core/layers.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "brush/texture.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/merge_modes.h"
#include "core/pixel.h"
#include "core/rect_copy.h"
#include "core/row_pool.h"
#include "history/undo.h"

namespace crv::core {
namespace {

CoreState& C() { return Engine().core; }

// The texture builder records its own failure and does not end the caller.
void BuildTextureFrom(int32_t index) {
  RunCatching("CreateTexture Excpt", [&] { brush::CreateTexture(index); });
}

int64_t PagePixels() { return int64_t(C().pageWidth) * C().pageHeight; }

// Page loops take pageWidth as the row length, so a buffer left from another page size must be
// rejected here before they index it.
bool IsPageSized(const LayerSlot& s) {
  return s.pixels != nullptr && s.width == C().pageWidth && s.height == C().pageHeight;
}

void CopyUnits(uint16_t* dst, const uint16_t* src, int64_t n) {
  CopyBytesParallel(dst, src, n * 2);
}

void StoreModeName(LayerSlot& s, const char* name) {
  // A null or overlong name leaves the stored one untouched, which is why SetLayerOptions empties
  // the field first.
  if (name != nullptr && std::strlen(name) <= size_t(kModeNameMaxLength))
    std::strcpy(s.modeName, name);
}

}  // namespace

// opacity = trunc(percent * 2.56), kept in 0..256 so ((opacity + 1) * a) >> 8
// stays within 16 bits downstream.
uint16_t OpacityFromPercent(int32_t percent) {
  // For example, 33 gives 84.48 and is stored as 84, while 100 gives exactly 256.
  return static_cast<uint16_t>(std::clamp(percent, 0, 100) * 2.56);
}

// strength = trunc(percent * 2.559), 0..255.
uint16_t StrengthFromPercent(int32_t percent) {
  return static_cast<uint16_t>(std::clamp(percent, 0, 100) * 2.559);
}

LayerSlot* Slot(int32_t index) {
  if (index < 0 || index >= kLayerSlots) return nullptr;
  return &C().layers[index];
}

LayerSlot* PageSlot(int32_t index) {
  LayerSlot* s = Slot(index);
  return s != nullptr && IsPageSized(*s) ? s : nullptr;
}

LayerSlot* CurrentPageLayer() {
  LayerSlot* s = C().currentLayer;
  return s != nullptr && IsPageSized(*s) ? s : nullptr;
}

LayerSlot* PaintPageLayer() {
  LayerSlot& p = C().paintLayer;
  return IsPageSized(p) ? &p : nullptr;
}

// Reuses the buffer when the size is unchanged, and leaves opacity, mode and the other options
// alone. After a failed allocation the slot has the new size but null pixels, so it counts as
// empty.
bool CreateLayer(int32_t index, int32_t width, int32_t height) {
  LayerSlot* s = Slot(index);
  if (s == nullptr) return false;
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Must compare with the old size before the fields below are overwritten.
  if (s->pixels != nullptr && (s->width != width || s->height != height)) {
    FreeBlock(s->pixels);
    s->pixels = nullptr;
  }
  s->width = width;
  s->height = height;
  s->rowStride = width * 4;
  // Widened before multiplying so large sizes do not overflow 32 bits; 100 x 50 gives 20000 units,
  // or 40000 bytes.
  const int64_t units = int64_t(width) * height * 4;
  if (s->pixels == nullptr) {
    s->pixels = x_NewShortUndoReduce(units);
    if (s->pixels == nullptr) return false;
  }
  // The background is opaque white (0xFF bytes), every other slot transparent black.
  FillBytesParallel(s->pixels, index == BASE_LAYER ? 0xFF : 0, units * 2);
  return true;
}

void DeleteLayer(int32_t index) {
  LayerSlot* s = Slot(index);
  if (s == nullptr) return;
  FreeBlock(s->pixels);
  s->pixels = nullptr;
}

void SwapLayers(int32_t a, int32_t b) {
  LayerSlot* sa = Slot(a);
  LayerSlot* sb = Slot(b);
  if (sa == nullptr || sb == nullptr) return;
  // Whole records change places, buffers included, so no pixels are copied. currentLayer still
  // points at the same table entry, which now holds the other layer.
  std::swap(*sa, *sb);
}

void SetLayer(int32_t index) {
  LayerSlot* s = Slot(index);
  if (s == nullptr || s->pixels == nullptr) return;
  if (s->mergeMode == MERGE_TEXTURIZE3) brush::DeleteTexture();
  LayerSlot* previous = Slot(C().currentLayerIndex);
  // The layer being left may now supply the texture. This has to run before currentLayerIndex
  // changes, because the old index names the source.
  if (index != C().currentLayerIndex && C().currentLayer != nullptr && previous != nullptr &&
      previous->visible && previous->mergeMode == MERGE_TEXTURIZE3)
    BuildTextureFrom(C().currentLayerIndex);
  C().currentLayer = s;
  C().currentLayerIndex = index;
  history::SaveUndoBackBuffer(index);
}

int32_t GetLayerCount() {
  return static_cast<int32_t>(
      std::count_if(std::begin(C().layers), std::end(C().layers),
                    [](const LayerSlot& s) { return s.pixels != nullptr; }));
}

// Slot 0, the trace layer, is not considered, and the result stays 1 when no other slot has
// pixels.
void RecomputeTopLayerIndex() {
  C().topLayerIndex = 1;
  for (int32_t i = kLayerSlots - 1; i >= 1; --i)
    if (C().layers[i].pixels != nullptr) {
      C().topLayerIndex = i;
      break;
    }
}

void SetLayerOptions(int32_t index, int32_t visible, int32_t alphaLocked, int32_t opacityPercent,
                     const char* modeName) {
  LayerSlot* s = Slot(index);
  if (s == nullptr) return;
  // Tests the outgoing mode, so it must precede the assignment of mergeMode below.
  if (s->mergeMode == MERGE_TEXTURIZE3) brush::DeleteTexture();
  s->visible = static_cast<uint8_t>(visible);
  s->alphaLocked = static_cast<uint8_t>(alphaLocked);
  s->strength = 255;
  s->modeName[0] = '\0';
  s->opacity = OpacityFromPercent(opacityPercent);
  StoreModeName(*s, modeName);
  s->mergeMode = MergeModeFromName(modeName);
  RecomputeTopLayerIndex();
  // The current layer is skipped here; SetLayer builds its texture once another layer is selected.
  if (index != C().currentLayerIndex && s->visible && s->mergeMode == MERGE_TEXTURIZE3)
    BuildTextureFrom(index);
}

// trunc(percent * 0.01 * 65535.0) kept as its low 16 bits (50 gives 32767).
void SetAlphaLayerOpacity(int32_t percent) {
  // The int64_t step keeps the wrap well defined, since converting an out-of-range double straight
  // to uint16_t is undefined. An input of 200 gives 131070, stored as 65534.
  const auto value = static_cast<int64_t>(percent * 0.01 * 65535.0);
  C().alphaLayerOpacity = static_cast<uint16_t>(value);
}

// dst must have room for 8 bytes per page pixel.
void GetLayerData(void* dst, int32_t index) {
  LayerSlot* s = PageSlot(index);
  if (dst == nullptr || s == nullptr) return;
  CopyUnits(static_cast<uint16_t*>(dst), s->pixels, PagePixels() * 4);
}

void SetLayerData(const void* src, int32_t index) {
  LayerSlot* s = PageSlot(index);
  if (src == nullptr || s == nullptr) return;
  CopyUnits(s->pixels, static_cast<const uint16_t*>(src), PagePixels() * 4);
}

void CopyLayerData(int32_t from, int32_t to) {
  LayerSlot* a = PageSlot(from);
  LayerSlot* b = PageSlot(to);
  if (a == nullptr || b == nullptr || a == b) return;
  CopyUnits(b->pixels, a->pixels, PagePixels() * 4);
}

int32_t IsLayerTransparent(int32_t index) {
  LayerSlot* s = Slot(index);
  if (s == nullptr) return 0;
  // A slot still of the previous page size is skipped like an empty one.
  if (!IsPageSized(*s)) return 1;
  const int64_t n = PagePixels();
  for (int64_t i = 0; i < n; ++i)
    if (s->pixels[i * 4 + 3] < kFull8Alpha) return 1;
  return 0;
}

// Compares all four channels with the first pixel, so a difference in alpha alone also counts.
int32_t IsSingleColor(int32_t index) {
  LayerSlot* s = PageSlot(index);
  if (s == nullptr) return 0;
  const int64_t n = PagePixels();
  if (n == 0) return 1;
  const uint16_t* p = s->pixels;
  for (int64_t i = 1; i < n; ++i)
    if (std::memcmp(p + i * 4, p, 8) != 0) return 0;
  return 1;
}

namespace {

// The edges are inclusive: a single match at (3, 5) gives left = right = 3 and top = bottom = 5.
// Callers must seed e with an inverted rectangle so the first match sets every edge.
template <class Pred>
void WidenToMatching(const LayerSlot& s, Extents& e, Pred differs) {
  const int32_t w = C().pageWidth, h = C().pageHeight;
  for (int32_t y = 0; y < h; ++y) {
    const uint16_t* row = s.pixels + int64_t(y) * w * 4;
    for (int32_t x = 0; x < w; ++x) {
      if (!differs(row + x * 4)) continue;
      e.left = std::min(e.left, x);
      e.top = std::min(e.top, y);
      e.right = std::max(e.right, x);
      e.bottom = std::max(e.bottom, y);
    }
  }
}

}  // namespace

bool FindDataExtentsLayer(int32_t index, Extents& out) {
  LayerSlot* s = PageSlot(index);
  if (s == nullptr) return false;
  // With no match this seed is returned as it is, along with true. A 100 x 80 page then yields
  // {100, 80, 0, 0}, which callers recognise by left being greater than right.
  out = {C().pageWidth, C().pageHeight, 0, 0};
  WidenToMatching(*s, out, [](const uint16_t* p) { return p[3] != 0; });
  return true;
}

bool FindDataExtentsLayerEX(int32_t index, Extents& out) {
  LayerSlot* s = PageSlot(index);
  if (s == nullptr) return false;
  // A transparent first pixel makes alpha the test; otherwise that pixel is taken as the
  // background colour. The zero-size check comes first because such a page has no pixel to read.
  if (PagePixels() == 0 || s->pixels[3] == 0) return FindDataExtentsLayer(index, out);
  out = {C().pageWidth, C().pageHeight, 0, 0};
  uint16_t first[4];
  std::memcpy(first, s->pixels, sizeof first);
  WidenToMatching(*s, out, [&](const uint16_t* p) { return std::memcmp(p, first, 8) != 0; });
  return true;
}

void ResetPaintLayerExtents() {
  LayerSlot& p = C().paintLayer;
  p.left = C().pageWidth;
  p.top = C().pageHeight;
  p.right = 0;
  p.bottom = 0;
}

// Returns the merge mode, not success; a failed allocation shows only as null pixels. A buffer of
// the right size keeps its contents and touched rectangle.
int32_t CreatePaintLayer(int32_t opacityPercent, int32_t strengthPercent, const char* modeName) {
  LayerSlot& p = C().paintLayer;
  if (p.pixels != nullptr && (p.width != C().pageWidth || p.height != C().pageHeight)) {
    FreeBlock(p.pixels);
    p.pixels = nullptr;
  }
  if (p.pixels == nullptr) {
    p.width = C().pageWidth;
    p.height = C().pageHeight;
    p.rowStride = C().pageWidth * 4;
    p.pixels = x_NewShortUndoReduce(PagePixels() * 4);
    ClearPaintLayer();
  }
  StoreModeName(p, modeName);
  p.visible = 1;
  p.alphaLocked = 0;
  p.opacity = OpacityFromPercent(opacityPercent);
  p.strength = StrengthFromPercent(strengthPercent);
  p.mergeMode = MergeModeFromName(modeName);
  return p.mergeMode;
}

void ClearPaintLayer() {
  LayerSlot& p = C().paintLayer;
  if (p.pixels == nullptr) return;
  // Eight bytes per pixel: four 16-bit channels.
  FillBytesParallel(p.pixels, 0, int64_t(p.width) * p.height * 8);
  ResetPaintLayerExtents();
}

void ClearPaintLayer_old() {
  LayerSlot& p = C().paintLayer;
  if (p.pixels == nullptr) return;
  FillBytesParallel(p.pixels, 0xFF, int64_t(p.width) * p.height * 8);
  // Extents are stored unchecked, so they are clamped to the buffer before indexing. A reset,
  // inverted rectangle makes the loops run zero times.
  const int32_t left = std::max(p.left, 0), top = std::max(p.top, 0);
  const int32_t right = std::min(p.right, p.width), bottom = std::min(p.bottom, p.height);
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x)
      std::fill_n(p.pixels + (int64_t(y) * p.width + x) * 4, 4, 0);
  ResetPaintLayerExtents();
}

void DeletePaintLayer() {
  FreeBlock(C().paintLayer.pixels);
  C().paintLayer.pixels = nullptr;
}

// Replaces the rectangle rather than widening it; right and bottom are exclusive, unlike those in
// Extents.
void SetPaintLayerExtents(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  LayerSlot& p = C().paintLayer;
  p.left = left;
  p.top = top;
  p.right = right;
  p.bottom = bottom;
}

void SwapPaintLayer(int32_t index) {
  LayerSlot* s = Slot(index);
  if (s == nullptr) return;
  // Options and touched rectangle travel with the pixels, so swapping with an empty slot leaves
  // the paint layer without a buffer.
  std::swap(*s, C().paintLayer);
}

}  // namespace crv::core
