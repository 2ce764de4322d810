// Brush: tool settings, tips, texture.
#include "brush/brush_shape.h"
#include "brush/texture.h"
#include "brush/tool_settings.h"
#include "core/engine_state.h"
#include "corvane.h"
#include "exports/guard.h"

using namespace crv;
using crv::exports::Guard;

namespace {
// Returns a reference to the live settings, so the setters that assign through it change the
// shared engine state at once.
brush::ToolSettings& Tool() { return Engine().brush.tool; }
}  // namespace

extern "C" {

void CRV_SetTool(float tipScale, int32_t gritCellSize, int32_t gritCellThreshold,
                 int32_t gritDotThreshold, int32_t edgeSoftness, int32_t colorVary,
                 int32_t drawingLength, int32_t blendStrength, int32_t primaryColorStrength,
                 int32_t blendRemix, int32_t option11, int32_t invertTip, int32_t option13,
                 const char* gritSource, const char* tipFile, int32_t tipEffectValue) {
  Guard("SetTool Excpt", [&] {
    // The sixteen values are matched to the fields by position alone. Most are int32_t, so
    // swapping two of them, here or in the field order, would still compile and silently mix up
    // settings.
    brush::SetTool({tipScale, gritCellSize, gritCellThreshold, gritDotThreshold, edgeSoftness,
                    colorVary, drawingLength, blendStrength, primaryColorStrength, blendRemix,
                    option11, invertTip, option13, gritSource, tipFile, tipEffectValue});
  });
}

void CRV_SetSize(int32_t size) { brush::SetSize(size); }
void CRV_SetScaleSize(int32_t size) { brush::SetScaleSize(size); }
void CRV_SetDensity(int32_t density) { brush::SetDensity(density); }
void CRV_SetAlpha(int32_t percent) { brush::SetAlpha(percent); }
void CRV_SetColorVary(int32_t vary) { Tool().colorVary = vary; }
void CRV_SetBlendStrength(int32_t strength) { brush::SetBlendStrength(strength); }
void CRV_SetBlendPrimaryColorStrength(int32_t strength) {
  brush::SetBlendPrimaryColorStrength(strength);
}
// Narrowed to eight bits: 256 is stored as 0 and -1 as 255.
void CRV_SetBlendRemix(int32_t remix) { Tool().blendRemix = static_cast<uint8_t>(remix); }
// Any nonzero value counts as locked when the stroke is rendered, and it is combined with the
// layer's own lock: either one is enough.
void CRV_SetAlphaLocked(int32_t locked) { Tool().lockAlpha = locked; }
void CRV_SetColorLocked(int32_t locked) { Tool().lockColor = locked; }
void CRV_SetBlobLocked(int32_t locked) { Tool().lockBlob = locked; }
void CRV_SetAlphaLevel(int32_t level) { Tool().alphaLevel = level; }
void CRV_SetImageBrushMode(int32_t mode) { Tool().imageBrushMode = mode; }
void CRV_SetSolidBrushMode(int32_t mode) { Tool().solidBrushMode = mode; }
void CRV_SetRotateBrushMode(int32_t mode, int32_t degrees) {
  brush::SetRotateBrushMode(mode, degrees);
}
void CRV_SetColor(int32_t r, int32_t g, int32_t b) { brush::SetColor(r, g, b); }
void CRV_SetColor16(int32_t r, int32_t g, int32_t b) { brush::SetColor16(r, g, b); }

void CRV_SetColorBanks(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1, int32_t b1,
                       int32_t r2, int32_t g2, int32_t b2, int32_t r3, int32_t g3, int32_t b3) {
  // Flattens the four banks so that bank k starts at index 3 * k; the green of bank 2 is rgb[7].
  // The array lives only for this call, so the callee must copy the values and not keep the
  // pointer.
  const int32_t rgb[12] = {r0, g0, b0, r1, g1, b1, r2, g2, b2, r3, g3, b3};
  brush::SetColorBanks(rgb);
}

// The tables are built by MakeRandArrayByte, which records its own failures.
void CRV_SetPixColorVary(int32_t vary) { brush::SetPixColorVary(vary); }
void CRV_SetPixLumVary(int32_t vary) { brush::SetPixLumVary(vary); }

// Takes one off per call and does not stop at zero, so code that reads the countdown has to allow
// for negative values.
void CRV_DecDrawingLength(void) { Engine().brush.gritCountdown -= 1; }
// Takes no argument and can only raise the flag; calling it twice is the same as calling it once.
// CRV_SetEraseModeOn works the same way.
void CRV_TempDisableBlend(void) { Tool().blendSuspended = 1; }
void CRV_SetEraseModeOn(void) { Tool().eraseOn = 1; }

void CRV_SetBrushShape(const char* tipFile, int32_t effectValue) {
  Guard("SetBrushShape Excpt", [&] { brush::SetBrushShape(tipFile, effectValue); });
}

// Shares its Guard label with CRV_SetBrushShape, so the text alone does not tell which of the two
// calls was running.
void CRV_SetBrushShape_ORIGINAL(const char* tipFile, int32_t effectValue) {
  Guard("SetBrushShape Excpt", [&] { brush::SetBrushShape_ORIGINAL(tipFile, effectValue); });
}

void CRV_UnloadBrushShape(void) {
  Guard("CRV_UnloadBrushShape Excpt", [] { brush::UnloadBrushShape(); });
}

void CRV_SetShapeBlur(int32_t blur) { brush::SetShapeBlur(blur); }

// The bool result becomes 1 or 0, and 0 is also the fallback, so a refused request and an
// exception look alike to the host.
int32_t CRV_CreateTexture(int32_t layerIndex) {
  return Guard("CreateTexture Excpt", 0, [&] { return brush::CreateTexture(layerIndex) ? 1 : 0; });
}

void CRV_DeleteTexture(void) {
  Guard("DeleteTexture Excpt", [] { brush::DeleteTexture(); });
}

}  // extern "C"
