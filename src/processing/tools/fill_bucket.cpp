// Every mode marks the pixels it fills in a byte plane, colours them in the
// tool copy and writes only those back, so pixels outside the fill keep their
// 16-bit values and no key colour can be confused with a colour of the image.
#include "processing/tools/fill_bucket.h"

#include <cstdlib>

#include "core/colour.h"
#include "core/engine_state.h"
#include "core/layer_slot.h"
#include "core/layers.h"
#include "core/pixel_queries.h"
#include "core/transfer.h"
#include "history/undo.h"
#include "platform/imaging/drawing/flood_fill.h"
#include "processing/buffers.h"
#include "processing/tools/tool_common.h"

namespace crv::processing::tools {
namespace {

namespace img = platform::imaging;

struct FillJob {
  uint8_t* tool;   // the current layer as page-sized RGBA32
  uint8_t* plane;  // page-sized, zero on entry
  int32_t w, h, x, y;
  uint8_t r, g, b;
  int32_t tolerance;
  const uint8_t* Seed() const { return PagePixel(tool, w, x, y); }
};

// The background and the top slots (above 253) have no transparency to erase
// into: their erase modes paint instead.
bool PaintsInsteadOfErasing() {
  const int32_t i = Engine().core.currentLayerIndex;
  return i == core::BASE_LAYER || i > 253;
}

void MarkSimilarColour(const FillJob& j) {
  const uint8_t* s = j.Seed();
  img::ColourMatchPlane(j.tool, j.w, j.h, 4, int64_t(j.w) * 4, s[0], s[1], s[2],
                        ColourTolerance(j.tolerance), j.plane);
}

void MarkConnectedColour(const FillJob& j) {
  img::FloodFillPlane(j.tool, j.w, j.h, 4, int64_t(j.w) * 4, j.x, j.y, ColourTolerance(j.tolerance),
                      j.plane);
}

// Colours the marked pixels and writes them back through the selection.
void Commit(const FillJob& j, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool writeAlpha) {
  img::ColourFromPlane(j.tool, j.w, j.h, j.plane, r, g, b, a, writeAlpha);
  WriteMarked(j.tool, j.plane);
}

// Erased pixels keep the colour a spare key would have given them (the first
// RGB triple absent from the layer), at alpha 0.
void CommitErase(const FillJob& j) {
  const int32_t key = core::FindUnusedColour(j.tool);
  Commit(j, uint8_t(key), uint8_t(key >> 8), uint8_t(key >> 16), 0, true);
}

// The replacing colour has no alpha of its own: the pixels keep theirs.
void PaintNonConnected(const FillJob& j) {
  MarkSimilarColour(j);
  Commit(j, j.r, j.g, j.b, 0, false);
}

void EraseNonConnected(const FillJob& j) {
  if (PaintsInsteadOfErasing()) return PaintNonConnected(j);
  MarkSimilarColour(j);
  CommitErase(j);
}

void PaintConnected(const FillJob& j) {
  MarkConnectedColour(j);
  Commit(j, j.r, j.g, j.b, 255, true);
}

void EraseConnected(const FillJob& j) {
  if (PaintsInsteadOfErasing()) return PaintConnected(j);
  MarkConnectedColour(j);
  CommitErase(j);
}

void PaintAlphaConnected(const FillJob& j) {
  if (Engine().core.currentLayerIndex <= 1) return;
  if (!MarkConnectedAlpha(j.x, j.y, j.tolerance, j.plane)) return;
  Commit(j, j.r, j.g, j.b, 255, true);
}

// Alphas within trunc((tolerance div 500) * 2.56) of the seed's alpha.
void PaintAlphaNonConnected(const FillJob& j) {
  const int32_t a = core::GetChannel64(j.x, j.y, 3) >> 8;
  const int64_t tol = int64_t(RangeTolerance(j.tolerance) * 2.56);
  const int64_t n = int64_t(j.w) * j.h;
  for (int64_t i = 0; i < n; ++i) j.plane[i] = std::llabs(int64_t(j.tool[i * 4 + 3]) - a) <= tol;
  Commit(j, j.r, j.g, j.b, 255, true);
}

struct FillMode {
  const char* name;
  void (*run)(const FillJob&);
};

constexpr FillMode kFillModes[] = {
    {"Paint Non-connected", PaintNonConnected},
    {"Erase Non-connected", EraseNonConnected},
    {"Paint Connected", PaintConnected},
    {"Erase Connected", EraseConnected},
    {"Paint Alpha Connected", PaintAlphaConnected},
    {"Paint Alpha Non-Connected", PaintAlphaNonConnected},
};

}  // namespace

void FloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t tolerance,
               const char* mode) {
  if (!OnPage(x, y)) return;
  ToolClosing closing(Engine().processing.toolSource32);
  ToolAllocSrcBuffer32();
  uint8_t* tool = PageBuffer(Engine().processing.toolSource32, 4);
  if (tool == nullptr || core::CurrentPageLayer() == nullptr) return;
  for (const FillMode& m : kFillModes) {
    if (!SameText(mode, m.name)) continue;
    Scratch plane = PageScratch(1);
    if (!plane) return;
    const core::CoreState& c = Engine().core;
    m.run({tool, plane.get(), c.pageWidth, c.pageHeight, x, y, uint8_t(r), uint8_t(g), uint8_t(b),
           tolerance});
  }
}

void ColorRGBA32FromFloodMask(uint8_t* rgba32, const uint8_t* flood, int32_t r, int32_t g,
                              int32_t b, int32_t a) {
  const core::CoreState& c = Engine().core;
  img::ColourFromPlane(rgba32, c.pageWidth, c.pageHeight, flood, uint8_t(r), uint8_t(g), uint8_t(b),
                       uint8_t(a), true);
  history::InvalidateDirtyUndoCanvas();
}

}  // namespace crv::processing::tools
