#include "display/render.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/engine_state.h"
#include "core/layers.h"
#include "core/row_pool.h"
#include "display/composite_row.h"
#include "display/finish.h"
#include "display/render_plan.h"

namespace crv::display {
namespace {

bool serialForTesting = false;
bool onePixelForTesting = false;

// The clamp catches stored values outside 0..65535: 70000 >> 8 is 273 and becomes 255, while -256
// gives -1 and becomes 0.
uint32_t TintChannel(int32_t stored) {
  // Tints are kept times 256; the overlay reads the 0..255 value.
  return uint32_t(std::clamp(stored >> 8, 0, 255));
}

FinishSetup MakeFinishSetup() {
  const EngineState& e = Engine();
  FinishSetup f;
  const core::LayerSlot* trace = e.core.traceSource;
  if (e.compositing.tracingMode != 0 && trace != nullptr && trace->pixels != nullptr &&
      trace->width == e.core.pageWidth && trace->height == e.core.pageHeight) {
    f.trace = trace->pixels;
    f.traceStride = e.core.pageRowStride;
  }
  if (e.mask.maskDisplayed != 0 && e.mask.maskEnabled != 0 && e.mask.mask != nullptr) {
    f.mask = e.mask.mask;
    f.maskStride = e.core.pageWidth;
  }
  f.tone1 = e.display.checkerTone1;
  f.tone2 = e.display.checkerTone2;
  for (int i = 0; i < 3; ++i) {
    f.tintOdd[i] = TintChannel(e.mask.maskTintOdd[i]);
    f.tintEven[i] = TintChannel(e.mask.maskTintEven[i]);
  }
  f.tintFull = e.mask.maskTintFull != 0;
  f.onePixel = onePixelForTesting;
  return f;
}

PaintFold MakePaintFold(const CompositeList& list) {
  PaintFold p;
  const core::LayerSlot* paint = core::PaintPageLayer();
  // paintIndex stays -1 when neither the current layer nor one below it made the list; the default
  // fold is returned then.
  if (paint == nullptr || list.paintIndex < 0) return p;
  p.pixels = paint->pixels;
  p.mergeMode = paint->mergeMode;
  p.opacity = paint->opacity;
  p.strength = paint->strength;
  p.alphaLocked =
      list.entries[list.paintIndex].alphaLocked != 0 || Engine().brush.tool.lockAlpha != 0;
  return p;
}

// Columns composited and finished at a time at 1:1 and reduced, so the
// 16-bit results stay in the first-level cache until they are stored.
constexpr int32_t kChunkColumns = 256;

// Composited rows g0..g1-1 and the output rows they fill. Writes only output
// rows g * rowRepeat .. (g1 * rowRepeat) - 1 of dst.
void RenderRows(const CompositeSetup& setup, const FinishSetup& finish, const OutputMap& map,
                int32_t g0, int32_t g1, uint8_t* dst, int64_t dstStride) {
  const int32_t n = int32_t(map.srcCol.size());
  const int32_t* cols = map.srcCol.data();
  // An enlarged row repeats its pixels, so it is composited whole first.
  const int32_t chunk = map.colRepeat == 1 ? kChunkColumns : n;
  std::vector<Pixel16> px(static_cast<size_t>(std::min(n, chunk)));
  for (int32_t g = g0; g < g1; ++g) {
    const int32_t pageRow = map.srcRow[size_t(g)];
    const int32_t r0 = g * map.rowRepeat;
    const int32_t r1 = std::min(map.rows, r0 + map.rowRepeat);
    uint8_t* first = dst + r0 * dstStride;
    for (int32_t s0 = 0; s0 < n; s0 += chunk) {
      const int32_t sn = std::min(chunk, n - s0);
      CompositeRow(setup, pageRow, cols + s0, sn, px.data());
      ApplyTracing(finish, pageRow, cols + s0, sn, px.data());
      const int32_t c0 = s0 * map.colRepeat;
      const int32_t cn = std::min(map.cols - c0, sn * map.colRepeat);
      FinishRow(finish, px.data(), cols + s0, cn, map.colRepeat, c0, pageRow,
                map.maskRow[size_t(r0)], first + int64_t(c0) * 3);
    }
    // The rows of an enlarged block show the same page row: copies of the first.
    for (int32_t r = r0 + 1; r < r1; ++r)
      std::memcpy(dst + r * dstStride, first, size_t(map.cols) * 3);
  }
}

}  // namespace

void SetSerialRenderForTesting(bool serial) { serialForTesting = serial; }

void SetOnePixelRenderForTesting(bool onePixel) {
  onePixelForTesting = onePixel;
  SetOnePixelCompositeForTesting(onePixel);
}

void Render(uint8_t* dst, int32_t dstStride, int32_t x, int32_t y, int32_t w, int32_t h) {
  const core::LayerSlot* current = core::CurrentPageLayer();
  if (current == nullptr || dst == nullptr) return;
  const EngineState& e = Engine();
  const int32_t pageWidth = e.core.pageWidth, pageHeight = e.core.pageHeight;
  const Area area = ClampArea(x, y, w, h, pageWidth, pageHeight);
  const DisplayState& view = e.display;
  const OutputMap map = MapOutput(area, view.viewScaleInt, view.viewScaleFloat, view.viewWidth,
                                  view.viewHeight, pageWidth, pageHeight);
  if (map.cols <= 0 || map.rows <= 0) return;

  const CompositeList list = BuildCompositeList(e.core.layers, current->pixels,
                                                core::PaintPageLayer(), pageWidth, pageHeight);
  CompositeSetup setup;
  // The setup keeps a pointer to the local list, which must therefore outlive every band.
  setup.list = &list;
  setup.paint = MakePaintFold(list);
  setup.alphaParams = compositing::CurrentAlphaModeParams();
  setup.rowStride = e.core.pageRowStride;
  const FinishSetup finish = MakeFinishSetup();

  const int32_t groups = int32_t(map.srcRow.size());
  auto band = [&](int32_t g0, int32_t g1) {
    RenderRows(setup, finish, map, g0, g1, dst, dstStride);
  };
  if (serialForTesting) return band(0, groups);
  // Bands of about 64k layer pixels keep small repaints on the calling thread.
  const int64_t rowWork = int64_t(map.srcCol.size()) * std::max(list.count, 1);
  // Example: 1024 columns and 4 layers make rowWork 4096, so a band gets at least 65536 / 4096 =
  // 16 rows. Wider work bottoms out at 1 row.
  const int32_t minRows =
      int32_t(std::clamp<int64_t>(65536 / std::max<int64_t>(rowWork, 1), 1, 1 << 20));
  core::ParallelRows(groups, minRows, band);
}

}  // namespace crv::display
