/*
 * Turns two corner points into a span, the span into a drawer, and runs the drawer on a page-sized
 * image bound for either the layer or the selection mask. The drawers take the bytes per pixel as
 * an argument, so the same ones serve the RGBA32 layer path and the RGB24 mask path. The two paths
 * differ in their spans: layer shapes leave out the x2 column, mask shapes keep both corners.
 */
#include "processing/tools/shape_tools.h"

#include <algorithm>

#include "core/engine_state.h"
#include "core/transfer.h"
#include "history/undo.h"
#include "mask/mask.h"
#include "processing/buffers.h"
#include "processing/tools/tool_common.h"

namespace crv::processing::tools {
namespace {

namespace img = platform::imaging;

// Draws one shape into a tool copy cleared to (r, g, b, 0) and merges it.
template <class Draw>
void LayerShape(int32_t r, int32_t g, int32_t b, int32_t opacityPercent, Draw draw) {
  ProcessingState& p = Engine().processing;
  ToolClosing closing(p.toolDestination32);
  ToolAllocDstBuffer32();
  uint8_t* dst = PageBuffer(p.toolDestination32, 4);
  if (dst == nullptr) return;
  const core::CoreState& c = Engine().core;
  const uint8_t colour[4] = {uint8_t(r), uint8_t(g), uint8_t(b), 255};
  // The page starts in the shape's own colour at alpha 0, so only what the drawer writes with
  // alpha 255 is opaque in the merge.
  core::ClearRGBA32(dst, c.pageWidth * 4, colour[0], colour[1], colour[2], 0);
  if (draw(dst, c.pageWidth, c.pageHeight, 4, colour)) MergeIntoCurrent(dst, Level(opacityPercent));
}

// Draws one shape in grey level * 0x010101 on a zeroed RGB24 page and
// combines it into the mask.
template <class Draw>
void MaskShape(int32_t percent, int32_t blackOnly, const char* op, Draw draw) {
  // No tool buffer is used here, so this local guard takes the place of ToolClosing and
  // invalidates the undo canvas on every exit, a failed allocation included.
  struct Invalidate {
    ~Invalidate() { history::InvalidateDirtyUndoCanvas(); }
  } closing;
  Scratch image = PageScratch(3);
  if (!image) return;
  const core::CoreState& c = Engine().core;
  const int32_t level = Level(percent);
  // Repeats the level in all three channels: 50 percent gives level 127, or 0x7F, and grey
  // 0x7F7F7F.
  const uint32_t grey = uint32_t(level) * 0x010101u;
  const uint8_t colour[3] = {uint8_t(grey), uint8_t(grey >> 8), uint8_t(grey >> 16)};
  // Only the exact value 1 turns blackOnly on; any other number counts as 0.
  if (draw(image.get(), c.pageWidth, c.pageHeight, 3, colour))
    mask::CombineMask(image.get(), c.pageWidth * 3, blackOnly == 1 ? 1 : 0, level, op);
}

// The span is captured by value, because the drawer outlives the reference it was built from.
auto RectDrawer(const img::Box& span) {
  return [span](uint8_t* image, int32_t w, int32_t h, int32_t bpp, const uint8_t* colour) {
    return img::FillSolidRect(image, w, h, bpp, int64_t(w) * bpp, span, colour);
  };
}

auto EllipseDrawer(const img::Box& span) {
  const EllipseFrame e = EllipseIn(span);
  return [e](uint8_t* image, int32_t w, int32_t h, int32_t bpp, const uint8_t* colour) {
    return img::FillEllipse(image, w, h, bpp, int64_t(w) * bpp, e.cx, e.cy, e.rx, e.ry, colour);
  };
}

}  // namespace

// A drag from 10 to 20 covers columns 10..19, and one from 20 to 10 covers 11..20. With equal x
// the span is empty, as left ends up one past right. The 64-bit step keeps x2 + 1 from
// overflowing.
img::Box DragSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  img::Box s;
  if (x1 < x2)
    s.left = x1, s.right = int64_t(x2) - 1;
  else
    s.left = int64_t(x2) + 1, s.right = x1;
  s.top = std::min(y1, y2), s.bottom = std::max(y1, y2);
  return s;
}

img::Box CornerSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// A span of 10..20 gives radius 5 around 15. A narrow span of 10..11 is raised to radius 2 around
// 12, so the ellipse then reaches past the right end of its span.
EllipseFrame EllipseIn(const img::Box& span) {
  const int64_t rx = std::max<int64_t>(2, (span.right - span.left) / 2);
  const int64_t ry = std::max<int64_t>(2, (span.bottom - span.top) / 2);
  return {span.left + rx, span.top + ry, rx, ry};
}

void Rectangle(int32_t r, int32_t g, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               int32_t opacityPercent) {
  LayerShape(r, g, b, opacityPercent, RectDrawer(DragSpan(x1, y1, x2, y2)));
}

// The colour is drawn as asked, red in the red channel.
void Ellipse(int32_t r, int32_t g, int32_t b, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
             int32_t opacityPercent) {
  LayerShape(r, g, b, opacityPercent, EllipseDrawer(DragSpan(x1, y1, x2, y2)));
}

void MaskRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t percent,
                   int32_t blackOnly, const char* op) {
  MaskShape(percent, blackOnly, op, RectDrawer(CornerSpan(x1, y1, x2, y2)));
}

void MaskEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t percent, int32_t blackOnly,
                 const char* op) {
  MaskShape(percent, blackOnly, op, EllipseDrawer(CornerSpan(x1, y1, x2, y2)));
}

}  // namespace crv::processing::tools
