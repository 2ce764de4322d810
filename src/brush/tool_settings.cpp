/*
 * Stores tool values in the one global ToolSettings that the tip builder and the mix context read
 * later. SetTool fills in the values before it builds the grit and the tip. Size comes first:
 * SetTool tests tipSize for textured grit, and SetScaleSize is bounded by it. SetSize also resets
 * the dab to full scale, so a scale has to be set again after it.
 */
#include "brush/tool_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/brush_shape.h"
#include "brush/grit.h"
#include "core/engine_state.h"
#include "core/page.h"
#include "core/rng.h"

namespace crv::brush {
namespace {

ToolSettings& T() { return Engine().brush.tool; }

// 255 becomes 65280, not 65535; the mask wraps larger values, so 256 gives 0.
uint32_t Channel8(int32_t v) { return uint32_t(v * 256) & 0xFFFF; }

// A one-character string counts as no grit source, just like null or empty.
bool IsLongerThanOne(const char* text) { return text != nullptr && text[0] != 0 && text[1] != 0; }

}  // namespace

int32_t ClampedTipSize() {
  return std::clamp(T().tipSize, 0, std::min(Engine().core.maxBrushSize, kMaxTipSize));
}

void SetTool(const ToolArguments& a) {
  BrushState& b = Engine().brush;
  ToolSettings& t = b.tool;
  // Seeding precedes the grit builders, so anything they draw from this generator starts from the
  // same point for a given randomSeed.
  core::SeedRand(static_cast<uint32_t>(Engine().core.randomSeed));
  t.tipScale = a.tipScale;
  t.gritCellSize = a.gritCellSize;
  t.gritCellThreshold = a.gritCellThreshold;
  t.gritDotThreshold = a.gritDotThreshold;
  t.edgeSoftness = static_cast<uint8_t>(a.edgeSoftness);
  t.colorVary = a.colorVary;
  t.drawingLength = a.drawingLength;
  t.blendStrength = a.blendStrength;
  t.primaryColorStrength = a.primaryColorStrength;
  t.blendRemix = static_cast<uint8_t>(a.blendRemix);
  t.toolOption11 = a.option11 & 0xFF;
  t.invertTip = static_cast<uint8_t>(a.invertTip);
  t.toolOption13 = static_cast<uint8_t>(a.option13);
  t.tipEffectValue = a.tipEffectValue;
  Engine().compositing.mixType = 32;
  if (t.gritCellSize != 0) BuildRandomGrit();
  if (IsLongerThanOne(a.gritSource) && t.tipSize + kGritMargin < kGritTextureSide)
    BuildTexturedGrit(a.gritSource);
  SetBrushShape(a.tipFile != nullptr ? a.tipFile : "", a.tipEffectValue);
  // Strength and keep add up to 256, e.g. 64 and 192. At zero or below, the previous keep value
  // stays.
  if (t.blendStrength > 0) t.blendKeep = 256 - t.blendStrength;
  if (t.primaryColorStrength > 0) t.primaryColorKeep = 256 - t.primaryColorStrength;
  t.blendSuspended = 0;
  t.maskMakerOn = 0;
  Engine().mask.maskMakerOn = 0;  // the flag CRV_SetMaskMakerOn raises
  t.eraseOn = 0;
}

void SetSize(int32_t size) {
  ToolSettings& t = T();
  // The tip must fit tipBuffer, the grit patterns and scaleMap.
  size = std::clamp(size, 0, std::min(Engine().core.maxBrushSize, kMaxTipSize));
  t.tipSize = t.dabSize = size;
  // One-to-one map: each dab pixel samples the tip pixel of the same index.
  for (int32_t i = 0; i < size; ++i) t.scaleMap[i] = i;
}

void SetScaleSize(int32_t n) {
  ToolSettings& t = T();
  if (n < 1) n = 1;
  // This follows the minimum of 1, so an empty tip brings n back to 0 and the function returns
  // before dividing by it.
  if (n > t.tipSize) n = t.tipSize;
  if (n > kMaxTipSize - 1) n = kMaxTipSize - 1;
  if (n < 0) n = 0;
  t.dabSize = n;
  if (n == 0) return;
  // scaleMap[i] = trunc(r (i + 0.5)), accumulated from 0.5 r in steps of r.
  const double r = double(t.tipSize) / double(n);
  // Starting half a step in samples cell centres: tipSize 10 and n 4 give r = 2.5 and the map 1,
  // 3, 6, 8.
  double position = 0.5 * r;
  for (int32_t i = 0; i < n; ++i, position += r) t.scaleMap[i] = static_cast<int32_t>(position);
}

void SetDensity(int32_t density) { T().densityLimit = density - 1; }

void SetAlpha(int32_t percent) {
  T().alphaPercent = percent;
  // 100 percent becomes 128, and fractions are dropped: 99 gives 126.
  T().alphaScale = static_cast<int32_t>(percent * 1.28);
}

void SetBlendStrength(int32_t strength) {
  T().blendStrength = strength;
  if (strength > 0) T().blendKeep = 256 - strength;
}

void SetBlendPrimaryColorStrength(int32_t strength) {
  T().primaryColorStrength = strength;
  if (strength > 0) T().primaryColorKeep = 256 - strength;
}

void SetRotateBrushMode(int32_t mode, int32_t degrees) {
  ToolSettings& t = T();
  t.rotateMode = mode;
  t.rotateDegrees = degrees;
  // The angle uses 3.14159, not full-precision pi.
  const double angle = degrees * (1.0 / 180.0) * 3.14159;
  t.rotateSin = static_cast<float>(std::sin(angle));
  t.rotateCos = static_cast<float>(std::cos(angle));
}

void SetColor(int32_t r, int32_t g, int32_t b) {
  T().dabColor = {Channel8(r), Channel8(g), Channel8(b), 65535};
}

// Takes full 16-bit channels, so it can reach 65535, where SetColor stops at 65280.
void SetColor16(int32_t r, int32_t g, int32_t b) {
  T().dabColor = {uint32_t(r) & 0xFFFF, uint32_t(g) & 0xFFFF, uint32_t(b) & 0xFFFF, 65535};
}

void SetColorBanks(const int32_t rgb[12]) {
  for (int32_t k = 0; k < kColorBanks; ++k)
    T().colorBanks[k] = {Channel8(rgb[k * 3]), Channel8(rgb[k * 3 + 1]), Channel8(rgb[k * 3 + 2]),
                         65535};
}

void SetPixColorVary(int32_t vary) {
  // The table is refilled on every call with a positive value; otherwise its old contents stay.
  T().pixColorVary = vary;
  if (vary > 0)
    core::MakeRandArrayByte(Engine().brush.pixColorTable, 1000, 3 * Engine().core.maxBrushSize);
}

void SetPixLumVary(int32_t vary) {
  T().pixLumVary = vary;
  if (vary > 0)
    core::MakeRandArrayByte(Engine().brush.pixLumTable, 256, 3 * Engine().core.maxBrushSize);
}

}  // namespace crv::brush
