// The mask-maker dab: the same tip, grit and texture paint the selection mask
// with one grey value, black selecting and white deselecting.
#include <algorithm>

#include "brush/blend_buffers.h"
#include "brush/dab.h"
#include "brush/dab_job.h"
#include "brush/mix_settings.h"
#include "brush/tool_settings.h"
#include "core/engine_state.h"
#include "core/rng.h"
#include "history/undo.h"

namespace crv::brush {
namespace {

// Turns the tool's colour into one 16-bit value and blends it, pixel by pixel, into the page-sized
// mask plane. DrawDabGritMask first settles the per-dab values (paint value, grit position, page
// clipping, strengths) in a MaskDab, then hands each visible row to PaintMaskRow in turn on the
// calling thread. A row screens the tip into a coverage, takes its value from the dab or the blend
// buffer, and may write a remixed value back. Later pixels can pick that value up again, so the
// order of rows matters.
constexpr int32_t kFarOff = 1 << 29;

// lum = (R + G + B) / 3 of dabColor; 65535 for lum <= 255, else 65280 - lum.
uint32_t MaskValueOfDab(const ToolSettings& t) {
  const int64_t lum = (int64_t(t.dabColor.r) + t.dabColor.g + t.dabColor.b) / 3;
  // White (lum 65535) gives -255, which the clamp turns into 0; lum 30000 gives 35280.
  return lum <= 255 ? 65535 : Clamp16(65280 - lum);
}

// The pointers are borrowed; map is a local array of DrawDabGritMask, so a MaskDab must not
// outlive that call.
struct MaskDab {
  int32_t x0, y0;                  // page origin of dab index 0
  int32_t col0, col1, row0, row1;  // dab indices of the on-page part, end exclusive
  const int32_t* map;
  TipRotation rotation;
  DabScreens screens;
  const uint8_t* texture;
  uint16_t* plane;
  int32_t pageWidth, W, brushRowStride;
  uint32_t value, primary, primaryKeep;
  bool primaryOn;
  uint16_t* blend;  // single 16-bit values, row stride brushRowStride
  bool remix;
  uint32_t blendKeep, blendStrength;
  DabVariation variation;
};

// m' = ((((65536 - a) m) >> 8) + ((a v) >> 8)) >> 8; with remix the buffer
// value becomes min(65535, ((keep m + strength v) >> 8) + 1) from the old m.
void PaintMaskRow(const MaskDab& d, int32_t r, int32_t colorStart, int32_t lumStart) {
  // A variation that is off has a null table and start 0, and its pointer is never read.
  const uint8_t* colorAt = d.variation.colorTable + colorStart;
  const uint8_t* lumAt = d.variation.lumTable + lumStart;
  // Page pixel of dab column i (on the page here): rowAt + i.
  const int64_t rowAt = int64_t(d.y0 + r) * d.pageWidth + d.x0;
  for (int32_t i = d.col0; i < d.col1; ++i) {
    int32_t tx, ty;
    d.rotation.Apply(d.map[i], d.map[r], tx, ty);
    const int32_t pos = ty * d.W + tx;
    if (d.screens.grit != nullptr && d.screens.grit[pos] > d.screens.densityLimit) continue;
    uint32_t a = d.screens.tip[pos];
    if (d.screens.scaleAlpha) a = ((a * d.screens.alphaScale) >> 7) & 0xFFFF;
    // 255 is passed over because 255 * 65535 >> 8 would thin full coverage to 65279.
    if (d.texture != nullptr && d.texture[rowAt + i] < 255) a = (d.texture[rowAt + i] * a) >> 8;
    // Tested before solid mode, which would otherwise fill the pixels the screens emptied, and
    // before the tables, so a skipped pixel takes no variation byte.
    if (a == 0) continue;
    if (d.screens.solid) a = 65535;
    const int32_t offset =
        d.variation.colorVary > 0 ? ColourOffset(d.variation.colorVary, *colorAt++) : 0;
    const bool lum = d.variation.lumVary > 0;
    const Lightness light = lum ? Lightness::From(d.variation.lumVary, *lumAt++) : Lightness{};
    uint16_t* b = d.blend != nullptr ? d.blend + int64_t(ty) * d.brushRowStride + tx : nullptr;
    uint32_t v;
    // Picked-up paint gets both offset and lightness; the dab's own value gets the lightness
    // instead of the offset, though the colour byte is still taken.
    if (b != nullptr) {
      v = Clamp16(int64_t(*b) + offset);
      if (lum) v = light.Apply(v);
      if (d.primaryOn) v = (d.primaryKeep * v + d.primary) >> 8;
    } else {
      v = lum ? light.Apply(d.value) : Clamp16(int64_t(d.value) + offset);
    }
    uint16_t& mask = d.plane[rowAt + i];
    // The remix below needs the old mask value after the mask has been overwritten.
    const uint32_t m = mask;
    // Both shifts truncate: a = v = 65535 over m = 0 leaves 65534.
    mask = uint16_t(((((65536 - a) * m) >> 8) + ((a * v) >> 8)) >> 8);
    if (d.remix)
      *b = uint16_t(std::min<uint32_t>(65535, ((d.blendKeep * m + d.blendStrength * v) >> 8) + 1));
  }
}

}  // namespace

void DrawDabGritMask(int32_t x, int32_t y) {
  BrushState& b = Engine().brush;
  ToolSettings& t = b.tool;
  const core::CoreState& core = Engine().core;
  uint32_t value = MaskValueOfDab(t);
  // Varied once per dab: colorVary 10 gives 5 minus 0..9, a shift between +1280 and -1024.
  if (t.colorVary > 0)
    value = Clamp16(int64_t(value) + int64_t(t.colorVary / 2 - core::Rand() % t.colorVary) * 256);
  if (t.eraseOn) value = 65535;
  // Must come before ToolScreens, whose grit pointer includes the offset chosen here.
  if (t.gritCellSize != 0 && b.gritCountdown < 1) ChangeGritPosition();
  const uint32_t strength = uint32_t(std::clamp(t.primaryColorStrength, 0, 256));

  // Pulls far-off centres in so that the subtractions from x0 and y0 below stay within 32 bits.
  x = std::clamp(x, -kFarOff, kFarOff), y = std::clamp(y, -kFarOff, kFarOff);
  const int32_t tipSize = ClampedTipSize();
  // Staying below kScaleMapSize lets the map array hold every index; an empty tip gives an empty
  // square.
  const int32_t size = tipSize > 0 ? std::clamp(t.dabSize, 0, kScaleMapSize - 1) : 0;
  MaskDab d{};
  d.x0 = x - size / 2, d.y0 = y - size / 2;
  // Clipped to the page; the column map is followed exactly, like the rows.
  d.col0 = std::clamp(-d.x0, 0, size), d.col1 = std::clamp(core.pageWidth - d.x0, d.col0, size);
  // With row0 as lower bound a dab past the page is empty, not reversed: y0 = 120, size 10 on 100
  // rows gives row0 = row1 = 0.
  d.row0 = std::clamp(-d.y0, 0, size), d.row1 = std::clamp(core.pageHeight - d.y0, d.row0, size);
  if (d.col1 > d.col0 && d.row1 > d.row0)
    history::WidenDirtyRect(d.x0 + d.col0, d.y0 + d.row0, d.x0 + d.col1, d.y0 + d.row1);

  d.plane = Engine().mask.mask;
  if (d.plane != nullptr && d.col1 > d.col0 && d.row1 > d.row0) {
    const int32_t W = core.maxBrushSize;
    int32_t map[kScaleMapSize];
    ClampedScaleMap(size, tipSize, map);
    d.map = map;
    d.rotation = ToolRotation(tipSize);
    d.screens = ToolScreens();
    d.texture = b.texture;
    d.pageWidth = core.pageWidth, d.W = W, d.brushRowStride = core.brushRowStride;
    d.value = value;
    d.primaryOn = t.primaryColorStrength != 0;
    d.primary = value * strength;
    d.primaryKeep = uint32_t(std::clamp(t.primaryColorKeep, 0, 256));
    d.blend = BlendingRequested() ? CurrentBlendPixels() : nullptr;
    d.remix = d.blend != nullptr && t.blendRemix != 0;
    d.blendKeep = uint32_t(std::clamp(t.blendKeep, 0, 256));
    d.blendStrength = uint32_t(std::clamp(t.blendStrength, 0, 256));
    // A row starts below W and moves one byte per painted pixel, so 2 W bytes serve up to W pixels
    // without wrapping. A shorter table leaves its variation off.
    const auto usable = [&](const core::RandArrayByte& table) {
      return table.data != nullptr && int64_t(table.length) >= 2 * int64_t(W) ? table.data
                                                                              : nullptr;
    };
    if (t.pixColorVary > 0 && (d.variation.colorTable = usable(b.pixColorTable)))
      d.variation.colorVary = t.pixColorVary;
    if (t.pixLumVary > 0 && (d.variation.lumTable = usable(b.pixLumTable)))
      d.variation.lumVary = t.pixLumVary;
    for (int32_t r = d.row0; r < d.row1; ++r) {
      const int32_t colorStart = d.variation.colorVary > 0 ? core::Rand() % W : 0;
      const int32_t lumStart = d.variation.lumVary > 0 ? core::Rand() % W : 0;
      PaintMaskRow(d, r, colorStart, lumStart);
    }
  }
  // Reached even with no plane or a dab off the page, and after any BlendingRequested call above.
  t.blendSuspended = 0;
}

}  // namespace crv::brush
