/*
 * Blends 16-bit RGBA images onto each other and builds the layer, page, paint-layer and
 * colour-pick composites from that one operation. Each of these merges ends in MergeRGBA64, which
 * packs its arguments into a MergeJob, picks a row function by mode and flags, and runs it over
 * the rows, in parallel where the images allow. The layer functions first resolve slots to
 * page-sized pixels, find a mask and clip to the page. Page size, row stride and current layer are
 * shared engine state, read afresh on each call. Writers into a layer slot widen the undo
 * rectangle after merging.
 */
#include "compositing/merge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "compositing/fixed_point.h"
#include "compositing/merge_rows.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/errors.h"
#include "core/layers.h"
#include "core/merge_modes.h"
#include "core/pixel_queries.h"
#include "core/row_pool.h"
#include "core/transfer.h"
#include "history/undo.h"

namespace crv::compositing {
namespace {

// Governs only the opaque Normal shortcut in MergeRGBA64, which reads it once per call before any
// rows run.
bool gFastPaths = true;

// The table is built on the first call; initialisation of a local static runs once even when
// several threads arrive together.
const RowTable& Rows() {
  static const RowTable table = [] {
    RowTable t{};
    FillSeparableRows(t);
    FillLightRows(t);
    FillHslRows(t);
    FillAlphaModeRows(t);
    return t;
  }();
  return table;
}

// Byte span [begin, end) a rectangle of an image touches.
struct Span {
  // Held as integers because ordering pointers into unrelated arrays has no specified result.
  uintptr_t begin, end;
};
// Strides count uint16_t elements, four per pixel, and h must be at least 1. With stride 400, x =
// 10, y = 2, w = 5, h = 3 the span runs from element 840 to 1660, so the gaps between the rows
// count as touched.
Span SpanOf(const uint16_t* base, int64_t stride, int32_t x, int32_t y, int32_t w, int32_t h) {
  const uint16_t* first = base + y * stride + int64_t(x) * 4;
  const uint16_t* last = base + (y + h - 1) * stride + int64_t(x + w) * 4;
  return {reinterpret_cast<uintptr_t>(first), reinterpret_cast<uintptr_t>(last)};
}
bool Disjoint(Span a, Span b) { return a.end <= b.begin || b.end <= a.begin; }

// Rows may run in parallel unless a read image overlaps the destination under
// another pixel mapping (then the sequential order matters).
bool RowsIndependent(const MergeJob& j, int32_t height) {
  const Span d = SpanOf(j.dst, j.dstStride, j.dx, j.dy, j.width, height);
  // With equal stride and origin, a source that is also the destination has each pixel at its own
  // place, so no row reads what another row writes.
  const bool identical = j.srcStride == j.dstStride && j.x == j.dx && j.y == j.dy;
  auto ok = [&](const uint16_t* img) {
    if (img == nullptr) return true;
    if (img == j.dst && identical) return true;
    // The mask shares the source's stride and origin. Side-by-side rectangles of one image have
    // interleaved rows and count as overlapping, which costs only the parallel run.
    return Disjoint(SpanOf(img, j.srcStride, j.x, j.y, j.width, height), d);
  };
  return ok(j.src) && ok(j.mask);
}

}  // namespace

void SetMergeFastPaths(bool enabled) { gFastPaths = enabled; }
bool MergeFastPaths() { return gFastPaths; }

// (x, y) is the origin in both source and mask, (dx, dy) the one in the destination; strides count
// uint16_t elements. Nothing is clipped here, so callers must pass rectangles that lie inside
// their images.
void MergeRGBA64(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t height,
                 int32_t srcStride, const uint16_t* maskPixels, uint16_t* dst, int32_t dx,
                 int32_t dy, int32_t dstStride, int32_t mode, int32_t maskMode, int32_t opacity,
                 int32_t strength, bool alphaLocked, bool sameAlphaMode) {
  // The width test also protects the division by width further down.
  if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return;
  core::RunCatching("MergeRGBA64 Excpt", [&] {
    // A mask image passed with another maskMode is dropped, and the unmasked row function runs.
    const bool masked = maskPixels != nullptr && maskMode == kLayerMaskMode;
    MergeJob j{src,
               masked ? maskPixels : nullptr,
               dst,
               srcStride,
               dstStride,
               x,
               y,
               dx,
               dy,
               width,
               OpacityArg(opacity),
               StrengthArg(strength),
               CurrentAlphaModeParams()};
    const int32_t m = mode >= 0 && mode <= core::kMaxMergeMode ? mode : 31;
    // The three flags form a 3-bit index: masked and alpha-locked without a shared alpha mode
    // gives 4 + 2 + 0 = 6.
    RowsFn rows = Rows()[m][(masked ? 4 : 0) + (alphaLocked ? 2 : 0) + (sameAlphaMode ? 1 : 0)];
    // Opacity from 255 up and strength 255 both leave alpha unscaled, since (256 * a) >> 8 is a,
    // so the shortcut has no factor to apply.
    if (gFastPaths && m == core::MERGE_NORMAL && !masked && j.opacity >= 255 && j.strength == 255)
      rows = alphaLocked ? &MergeRowsOpaqueNormal<true> : &MergeRowsOpaqueNormal<false>;
    if (!RowsIndependent(j, height)) return rows(j, 0, height);
    // Keeps a share of rows near 16384 pixels: width 1000 gives 16 rows, and a width above 16384
    // would give 0 without the max.
    const int32_t minRows = std::max(1, 16384 / width);
    core::ParallelRows(height, minRows, [&](int32_t r0, int32_t r1) { rows(j, r0, r1); });
  });
}

namespace {

core::CoreState& C() { return Engine().core; }

struct LayerMask {
  const uint16_t* pixels = nullptr;
  int32_t mode = 0;
};

// The mask image of slot i, when its mask slot holds page-sized pixels. Index
// 0 means "no mask": slot 0 is the tracing image, never a mask.
LayerMask MaskOf(int32_t i) {
  const int32_t maskSlot = FindLayerMask(i);
  if (maskSlot == core::TRACE_LAYER) return {};
  const core::LayerSlot* m = core::PageSlot(maskSlot);
  if (m == nullptr) return {};
  return {m->pixels, kLayerMaskMode};
}

bool SameAlphaMode(int32_t srcMode, int32_t dstMode) {
  return srcMode == dstMode && srcMode >= core::kFirstAlphaMode;
}

// Writers into the current layer widen the undo rectangle (inclusive bounds).
void WidenIfCurrent(const core::LayerSlot* slot, int32_t l, int32_t t, int32_t r, int32_t b) {
  // Compares pixel buffers, not slot addresses, so any slot record that refers to the current
  // layer's pixels counts.
  if (C().currentLayer != nullptr && C().currentLayer->pixels == slot->pixels)
    history::WidenDirtyRect(l, t, r, b);
}

// The part of (x, y, w, h) inside the page; empty when w or h ends up <= 0.
struct Clip {
  int32_t x0, y0, x1, y1;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
};
// The sums are 64-bit so that x + w cannot overflow before the page limit cuts it. On a page 100
// wide, x = -10 and w = 50 give x0 = 0 and x1 = 40.
Clip ClipToPage(int32_t x, int32_t y, int32_t w, int32_t h) {
  return {std::max(x, 0), std::max(y, 0), int32_t(std::min<int64_t>(int64_t(x) + w, C().pageWidth)),
          int32_t(std::min<int64_t>(int64_t(y) + h, C().pageHeight))};
}

// The composite's output: width x height packed pixels, the row length must
// fit the merge's 32-bit stride.
bool OutputFits(const uint16_t* out, int32_t w, int32_t h) {
  return out != nullptr && w > 0 && h > 0 && int64_t(w) * 4 <= INT32_MAX;
}

}  // namespace

// The nearest visible layer with pixels above i decides alone. If 4 is hidden and 5 is a visible
// mask, layer 3 gets 5; if 5 has another mode the result is 0, even with a mask at 6.
int32_t FindLayerMask(int32_t i) {
  const int32_t top = std::min(C().topLayerIndex, core::kLayerSlots - 1);
  for (int32_t k = std::max(i + 1, 0); k <= top; ++k) {
    const core::LayerSlot& s = C().layers[k];
    if (s.pixels == nullptr || s.visible == 0) continue;
    return s.mergeMode == kLayerMaskMode ? k : 0;
  }
  return 0;
}

// Visibility and the target's alpha lock are not consulted; the mask is the one found above the
// source layer.
void MergeLayer(int32_t from, int32_t to) {
  const core::LayerSlot* f = core::PageSlot(from);
  const core::LayerSlot* t = core::PageSlot(to);
  if (f == nullptr || t == nullptr) return;
  const LayerMask mask = MaskOf(from);
  const int32_t w = C().pageWidth, h = C().pageHeight, stride = C().pageRowStride;
  MergeRGBA64(f->pixels, 0, 0, w, h, stride, mask.pixels, t->pixels, 0, 0, stride, f->mergeMode,
              mask.mode, f->opacity, 255, false, SameAlphaMode(f->mergeMode, t->mergeMode));
  WidenIfCurrent(t, 0, 0, w - 1, h - 1);
}

// (x, y) is the page position of out's first pixel. The layer is blended over what out already
// holds, so callers composing a stack must clear it first and go from bottom to top.
void MergeLayerIntoRect(int32_t layer, uint16_t* out, int32_t x, int32_t y, int32_t width,
                        int32_t height) {
  const core::LayerSlot* s = core::PageSlot(layer);
  if (s == nullptr || !OutputFits(out, width, height)) return;
  // Only the part on the page is read; the rest of out is left alone.
  const Clip c = ClipToPage(x, y, width, height);
  if (c.Empty()) return;
  // Clipping moves the destination origin too: x = -10 clips to x0 = 0, which lands in column 10
  // of out.
  const LayerMask mask = MaskOf(layer);
  MergeRGBA64(s->pixels, c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0, C().pageRowStride, mask.pixels, out,
              c.x0 - x, c.y0 - y, width * 4, s->mergeMode, mask.mode, s->opacity, 255, false,
              false);
}

void MergeLayerInto(int32_t layer, uint16_t* out) {
  MergeLayerIntoRect(layer, out, 0, 0, C().pageWidth, C().pageHeight);
}

void MergeRect(uint16_t* out, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!OutputFits(out, width, height)) return;
  // Eight bytes per pixel. The layers blend over this, and parts of out beyond the page keep these
  // zeros.
  std::memset(out, 0, size_t(width) * size_t(height) * 8);
  const core::LayerSlot* base = core::PageSlot(core::BASE_LAYER);
  // The base is copied rather than blended, and must have visible equal to 1, while the layers
  // above need only a nonzero value.
  if (base != nullptr && base->visible == 1) {
    const Clip c = ClipToPage(x, y, width, height);
    if (!c.Empty())
      core::GetRGBA64LayerRect(out + (int64_t(c.y0 - y) * width + (c.x0 - x)) * 4, width * 8,
                               core::BASE_LAYER, c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
  }
  for (int32_t i = core::BASE_LAYER + 1; i < core::kLayerSlots; ++i) {
    const core::LayerSlot* s = core::PageSlot(i);
    if (s != nullptr && s->visible != 0) MergeLayerIntoRect(i, out, x, y, width, height);
  }
}

void Merge(uint16_t* out) { MergeRect(out, 0, 0, C().pageWidth, C().pageHeight); }

// Commits the paint layer into the given slot and then clears it; when either slot is unavailable
// it returns early and the paint layer is kept.
void MergePaintLayer(int32_t layer) {
  const core::LayerSlot* p = core::PaintPageLayer();
  const core::LayerSlot* s = core::PageSlot(layer);
  if (p == nullptr || s == nullptr) return;
  // The current layer's lock or the tool's alpha lock.
  const bool locked = (C().currentLayer != nullptr && C().currentLayer->alphaLocked != 0) ||
                      Engine().brush.tool.lockAlpha != 0;
  // The extents are stored unclamped, so only their part on the page is merged.
  const Clip c = ClipToPage(p->left, p->top, p->right - p->left, p->bottom - p->top);
  if (!c.Empty()) {
    MergeRGBA64(p->pixels, c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0, C().pageRowStride, nullptr,
                s->pixels, c.x0, c.y0, C().pageRowStride, p->mergeMode, 0, p->opacity, p->strength,
                locked, false);
    // right and bottom are exclusive, the undo bounds inclusive, hence the - 1.
    WidenIfCurrent(s, c.x0, c.y0, c.x1 - 1, c.y1 - 1);
  }
  // Also runs when the extents miss the page, so a stroke wholly outside it is not left behind.
  core::ClearPaintLayer();
}

// Composites the whole layer stack for a single pixel. Outside the page the result is 0xFFFFFF,
// and 0 when the pixel's memory cannot be had.
int32_t GetColorAtMerged(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= C().pageWidth || y >= C().pageHeight) return 0xFFFFFF;
  auto* px = static_cast<uint16_t*>(core::AllocOrNull(8));
  if (px == nullptr) return 0;
  // Frees the block on every way out; the return value is computed before the destructor runs.
  struct Free {
    uint16_t* p;
    ~Free() { core::FreeBlock(p); }
  } release{px};
  MergeRect(px, x, y, 1, 1);
  return core::PackColour(px);
}

namespace {

// A page-sized RGBA64 copy of a page-sized RGBA32 image (8-bit rule), or null
// when the memory cannot be had.
struct ExpandedPage {
  uint16_t* pixels;
  explicit ExpandedPage(const uint8_t* src)
      : pixels(core::x_NewShortUndoReduce(int64_t(C().pageWidth) * C().pageHeight * 4)) {
    core::ExpandRGBA32ToRGBA64(src, pixels, C().pageWidth, C().pageHeight);
  }
  ~ExpandedPage() { core::FreeBlock(pixels); }
  // The struct owns its block, so a copy would free it twice.
  ExpandedPage(const ExpandedPage&) = delete;
  ExpandedPage& operator=(const ExpandedPage&) = delete;
};

// False means a null image or no memory, with dst untouched; callers then leave the undo rectangle
// alone. dst must be page-sized.
bool MergeExpanded(const uint8_t* src, uint16_t* dst, int32_t mode, int32_t maskMode,
                   int32_t opacity, bool alphaLocked, bool same) {
  if (src == nullptr || dst == nullptr) return false;
  ExpandedPage page(src);
  if (page.pixels == nullptr) return false;
  const int32_t stride = C().pageRowStride;
  // No mask image travels with an imported page, so maskMode has nothing to act on.
  MergeRGBA64(page.pixels, 0, 0, C().pageWidth, C().pageHeight, stride, nullptr, dst, 0, 0, stride,
              mode, maskMode, opacity, 255, alphaLocked, same);
  return true;
}

}  // namespace

// dst is a bare buffer with no merge mode to compare, so the shared alpha mode flag is false.
bool MergeRGBA32Into(const uint8_t* src, uint16_t* dst, int32_t mode, int32_t maskMode,
                     int32_t opacity, bool alphaLocked) {
  if (!MergeExpanded(src, dst, mode, maskMode, opacity, alphaLocked, false)) return false;
  if (C().currentLayer != nullptr && C().currentLayer->pixels == dst)
    history::WidenDirtyRect(0, 0, C().pageWidth - 1, C().pageHeight - 1);
  return true;
}

// Unlike MergeRGBA32Into, the slot's own mode is known here and is compared with the incoming one.
// Failure is not reported.
void MergeRGBA32Layer(const uint8_t* src, int32_t layer, int32_t mode, int32_t opacity) {
  const core::LayerSlot* s = core::PageSlot(layer);
  if (s == nullptr) return;
  if (MergeExpanded(src, s->pixels, mode, 0, opacity, false, SameAlphaMode(mode, s->mergeMode)))
    WidenIfCurrent(s, 0, 0, C().pageWidth - 1, C().pageHeight - 1);
}

}  // namespace crv::compositing
