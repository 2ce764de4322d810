// The per-dab steps of the layer dab; the rows are in dab_rows.cpp.
#include "brush/dab.h"

#include <algorithm>

#include "brush/blend_buffers.h"
#include "brush/dab_job.h"
#include "brush/mix_settings.h"
#include "brush/tool_settings.h"
#include "core/engine_state.h"
#include "core/layers.h"
#include "core/rng.h"
#include "core/row_pool.h"
#include "history/undo.h"

namespace crv::brush {
namespace {

constexpr int32_t kMinBandRows = 8;
// Threads for a dab of some rows: handing rows to a thread costs about as
// much as painting a few of them, so a thread gets some 24 rows; past eight
// threads the memory traffic gains nothing and they only wait for each other.
int32_t DabThreads(int32_t rows) { return std::clamp(rows / 24, 2, 8); }
// Dab centres are held well inside int32 so that the square's corners cannot
// overflow; a centre that far off the page paints nothing either way.
constexpr int32_t kFarOff = 1 << 29;

DabBandObserver gBandObserver = nullptr;
bool gFastPaths = true;

BrushState& B() { return Engine().brush; }

// Step 5: delta = (colorVary / 2 - rand() % colorVary) * 256 on all four
// channels of (R, G, B, 65535), each clamped to 0..65535.
void VaryColour(const ToolSettings& t, uint32_t out[4]) {
  out[0] = t.dabColor.r, out[1] = t.dabColor.g, out[2] = t.dabColor.b, out[3] = 65535;
  if (t.colorVary <= 0) return;
  const int64_t delta = int64_t(t.colorVary / 2 - core::Rand() % t.colorVary) * 256;
  for (int i = 0; i < 4; ++i) out[i] = Clamp16(int64_t(out[i]) + delta);
}

// A variation table is read from a start below W for at most W pixels.
const uint8_t* UsableTable(const core::RandArrayByte& table, int32_t W) {
  return table.data != nullptr && int64_t(table.length) >= 2 * int64_t(W) ? table.data : nullptr;
}

void Widen(core::LayerSlot& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool clamp) {
  p.left = std::min(p.left, x0), p.top = std::min(p.top, y0);
  p.right = std::max(p.right, x1), p.bottom = std::max(p.bottom, y1);
  if (!clamp) return;
  const core::CoreState& c = Engine().core;
  p.left = std::max(p.left, 0), p.top = std::max(p.top, 0);
  p.right = std::min(p.right, c.pageWidth), p.bottom = std::min(p.bottom, c.pageHeight);
}

// The dab indices i whose page coordinate origin + i lies in 0..limit-1.
void OnPage(int32_t origin, int32_t size, int32_t limit, int32_t& begin, int32_t& end) {
  begin = std::clamp(-origin, 0, size);
  end = std::clamp(limit - origin, begin, size);
}

void ClearOneShots() {
  ToolSettings& t = B().tool;
  t.blendSuspended = 0;
  t.eraseOn = 0;
  t.maskMakerOn = 0;
  Engine().mask.maskMakerOn = 0;
}

}  // namespace

void SetDabBandObserver(DabBandObserver observer) { gBandObserver = observer; }
void SetDabFastPaths(bool on) { gFastPaths = on; }

void ChangeGritPosition() {
  BrushState& b = B();
  const GritCursor old = b.gritCursor;
  do {
    b.gritCursor = {core::Rand() % kGritPatterns, 0};
  } while (b.gritCursor == old);
  const int32_t rowOffset = core::Rand() % kGritMargin;
  b.gritCursor.offset = rowOffset * Engine().core.maxBrushSize + core::Rand() % kGritMargin;
  b.gritCountdown = b.tool.drawingLength;
}

const uint8_t* GritReadPosition() {
  const BrushState& b = B();
  const int32_t W = Engine().core.maxBrushSize;
  const GritCursor& g = b.gritCursor;
  if (b.tool.gritCellSize == 0 || g.pattern < 0 || g.pattern >= kGritPatterns) return nullptr;
  const uint8_t* pattern = b.gritPatterns[g.pattern];
  if (pattern == nullptr) return nullptr;
  // An offset from a larger brush size than the patterns now have reads from the start.
  const int64_t maxOffset = int64_t(kGritMargin - 1) * W + kGritMargin - 1;
  return pattern + (g.offset >= 0 && g.offset <= maxOffset ? g.offset : 0);
}

bool ClampedScaleMap(int32_t size, int32_t tipSize, int32_t* map) {
  const ToolSettings& t = B().tool;
  bool identity = true;
  for (int32_t i = 0; i < size; ++i) {
    map[i] = std::clamp(t.scaleMap[i], 0, tipSize - 1);
    identity = identity && map[i] == i;
  }
  return identity;
}

TipRotation ToolRotation(int32_t tipSize) {
  const ToolSettings& t = B().tool;
  return {t.rotateMode == 1, t.rotateSin, t.rotateCos, tipSize / 2, tipSize};
}

DabScreens ToolScreens() {
  const BrushState& b = B();
  const ToolSettings& t = b.tool;
  DabScreens screens;
  screens.tip = b.tipBuffer;
  screens.grit = GritReadPosition();
  screens.densityLimit = t.densityLimit;
  screens.scaleAlpha = t.alphaPercent < 100;
  screens.alphaScale = uint32_t(std::clamp(t.alphaScale, 0, 128));
  screens.solid = t.solidBrushMode != 0;
  return screens;
}

void DrawDabGrit(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue) {
  BrushState& b = B();
  ToolSettings& t = b.tool;
  const core::CoreState& core = Engine().core;
  const mask::MaskState& maskState = Engine().mask;
  t.dabColor = {uint32_t(red) & 0xFF00, uint32_t(green) & 0xFF00, uint32_t(blue) & 0xFF00, 65535};
  if (maskState.maskMakerOn) {
    DrawDabGritMask(x, y);
    return;
  }
  x = std::clamp(x, -kFarOff, kFarOff), y = std::clamp(y, -kFarOff, kFarOff);
  const int32_t size = std::clamp(t.dabSize, 0, kScaleMapSize - 1);
  const int32_t tipSize = ClampedTipSize();
  DabJob j;
  j.x0 = x - size / 2, j.y0 = y - size / 2, j.size = tipSize > 0 ? size : 0;
  const int32_t x1 = j.x0 + size, y1 = j.y0 + size;

  core::LayerSlot* paint = core::PaintPageLayer();
  core::LayerSlot* layer = core::CurrentPageLayer();
  uint16_t* blend = CurrentBlendPixels();
  // Blending without a buffer is a no-op: the dab paints its own colour.
  const bool blending = BlendingRequested() && blend != nullptr;
  j.maskScalesCoverage = blending || t.eraseOn || paint == nullptr;
  core::LayerSlot* target = paint != nullptr ? paint : layer;
  if (target != nullptr && j.size > 0) {
    j.dst = target->pixels, j.dstStride = target->rowStride;
    j.pageWidth = core.pageWidth, j.pageHeight = core.pageHeight;
    j.mask = maskState.maskEnabled ? maskState.mask : nullptr;
    OnPage(j.x0, j.size, j.pageWidth, j.onColBegin, j.onColEnd);
    OnPage(j.y0, j.size, j.pageHeight, j.rowBegin, j.rowEnd);
    // Along a stroke a small dab meets lines fresh from memory every time;
    // asked for now, they arrive during the set-up below.
    PrefetchDabStart(j);
  }

  VaryColour(t, j.colour);
  if (t.eraseOn) j.colour[0] = j.colour[1] = j.colour[2] = 65535, j.colour[3] = 0;
  if (t.gritCellSize != 0 && b.gritCountdown < 1) ChangeGritPosition();
  j.primaryOn = t.primaryColorStrength != 0;
  const uint32_t strength = uint32_t(std::clamp(t.primaryColorStrength, 0, 256));
  for (int i = 0; i < 4; ++i) j.primary[i] = j.colour[i] * strength;
  j.primaryKeep = uint32_t(std::clamp(t.primaryColorKeep, 0, 256));

  const bool outsidePage = j.x0 < 0 || j.y0 < 0 || x1 >= core.pageWidth || y1 >= core.pageHeight;
  history::WidenDirtyRect(j.x0, j.y0, x1, y1);
  if (paint != nullptr) Widen(*paint, j.x0, j.y0, x1, y1, outsidePage);

  if (target != nullptr && j.size > 0) {
    const int32_t W = core.maxBrushSize;
    j.W = W;
    int32_t map[kScaleMapSize];
    j.identityMap = ClampedScaleMap(j.size, tipSize, map);
    j.map = map;
    j.rotation = ToolRotation(tipSize);
    j.screens = ToolScreens();
    j.texture = b.texture;
    j.blend = blending ? blend : nullptr;
    j.remix = blending && t.blendRemix != 0;
    j.imageBrush = t.imageBrushMode != 0;
    if (t.pixColorVary > 0 && (j.variation.colorTable = UsableTable(b.pixColorTable, W)))
      j.variation.colorVary = t.pixColorVary;
    if (t.pixLumVary > 0 && (j.variation.lumTable = UsableTable(b.pixLumTable, W)))
      j.variation.lumVary = t.pixLumVary;

    // The per-row draws are made here in row order, so the result does not
    // depend on which thread paints which row.
    int32_t colorStart[kScaleMapSize], lumStart[kScaleMapSize];
    for (int32_t r = 0; r < j.size; ++r) {
      if (j.variation.colorVary > 0) colorStart[r] = core::Rand() % W;
      if (j.variation.lumVary > 0) lumStart[r] = core::Rand() % W;
    }
    j.colorStart = colorStart, j.lumStart = lumStart;

    j.mix = CurrentMixContext();
    j.mix.blending = blending;
    j.kernel = SelectMixKernel(j.mix.mixType);
    j.fastNormal = gFastPaths && j.kernel == SelectMixKernel(32);
    j.blocks = gFastPaths;
    j.eraseOn = t.eraseOn != 0;
    j.lockColor = t.lockColor != 0;
    const bool layerUnlocked = layer != nullptr && layer->alphaLocked == 0;
    j.alphaWritable =
        (layerUnlocked && t.lockAlpha == 0 && core.currentLayerIndex > 1) || paint != nullptr;
    j.lockBlob = t.lockBlob != 0;
    j.alphaLevel = t.alphaLevel;

    // Only the remix reaches off the page; the variation tables only need
    // the off-page pixels of rows that are painted.
    j.colBegin = j.onColBegin, j.colEnd = j.onColEnd;
    if (j.remix) j.rowBegin = 0, j.rowEnd = j.size;
    if (j.remix || j.variation.Any()) j.colBegin = 0, j.colEnd = j.size;

    auto band = [&](int32_t r0, int32_t r1) {
      if (gBandObserver != nullptr) gBandObserver(r0, r1);
      PaintDabRows(j, r0, r1);
    };
    const int32_t rows = j.rowEnd - j.rowBegin;
    if (rows > 0 && j.colEnd > j.colBegin) {
      auto shifted = [&](int32_t r0, int32_t r1) { band(j.rowBegin + r0, j.rowBegin + r1); };
      // Bands follow page rows, so a stroke's dabs keep each row on one thread.
      if (j.size > kDabParallelRows)
        core::ParallelRowsAligned(rows, kMinBandRows, j.y0 + j.rowBegin, DabThreads(rows), shifted);
      else
        shifted(0, rows);
    }
  }
  ClearOneShots();
}

}  // namespace crv::brush
