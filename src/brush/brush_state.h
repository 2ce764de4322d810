// The brush engine's record: tool settings, grit patterns, tip, texture and
// blend buffers.
#pragma once

#include <cstdint>

#include "brush/tablet_state.h"
#include "core/core_state.h"

namespace crv::brush {

constexpr int32_t kGritPatterns = 20;
constexpr int32_t kGritMargin = 25;  // patterns are (maxBrushSize + 25)^2 bytes
constexpr int32_t kBlendBuffers = 20;
constexpr int32_t kTipNameSize = 1024;
constexpr int32_t kScaleMapSize = 1000;
constexpr int32_t kColorBanks = 4;

// Channels in the order R, G, B, A, 16 bits each, held in 32-bit integers.
struct Colour64 {
  uint32_t r = 0, g = 0, b = 0, a = 0;
};

// The current brush, as the host described it. Every field keeps its value
// until it is set again; only SetTool writes several at once.
struct ToolSettings {
  // Written by SetTool (argument number in brackets).
  float tipScale = 1.0f;             // (1) factor on every tip value
  int32_t gritCellSize = 0;          // (2) 0 = no grit
  int32_t gritCellThreshold = 0;     // (3) a cell is inked when its table byte is below
  int32_t gritDotThreshold = 0;      // (4) a pixel of an inked cell takes the grit below
  uint8_t edgeSoftness = 0;          // (5) soft rim of the disc, edgeSoftness/255 of r
  int32_t colorVary = 0;             // (6) span of the per-dab grey offset
  int32_t drawingLength = 0;         // (7) dabs per grit position
  int32_t blendStrength = 0;         // (8) 0..256, 0 = no pick-up
  int32_t primaryColorStrength = 0;  // (9) 0..256
  uint8_t blendRemix = 0;            // (10) dabs write back into the blend buffer
  int32_t toolOption11 = 0;          // (11) low byte, stored only
  uint8_t invertTip = 0;             // (12) disc inverted inside
  uint8_t toolOption13 = 0;          // (13) stored only
  int32_t tipEffectValue = 0;        // (16) angle handed to effect 51

  // The mix settings (mixType, mixAmount, ...) live in the compositing record,
  // where CRV_SetMixMode writes them; SetTool resets mixType to 32 there.

  // Derived and one-shot.
  int32_t blendKeep = 256;         // 256 - blendStrength, kept while strength is 0
  int32_t primaryColorKeep = 256;  // 256 - primaryColorStrength, likewise
  uint8_t blendSuspended = 0;      // the next dab ignores the blend buffer
  uint8_t maskMakerOn = 0;         // dabs paint the selection mask
  uint8_t eraseOn = 0;             // the next dab erases

  // Single-value setters.
  int32_t tipSize = 0;  // at most min(maxBrushSize, 1000)
  int32_t dabSize = 0;
  int32_t scaleMap[kScaleMapSize] = {};  // dab row/column -> tip row/column
  int32_t densityLimit = 0;
  int32_t alphaPercent = 100;
  int32_t alphaScale = 128;  // trunc(alphaPercent * 1.28)
  int32_t lockAlpha = 0;
  int32_t lockColor = 0;
  int32_t lockBlob = 0;
  int32_t alphaLevel = 0;
  int32_t imageBrushMode = 0;
  int32_t solidBrushMode = 0;
  int32_t rotateMode = 0;
  int32_t rotateDegrees = 0;
  float rotateSin = 0.0f;
  float rotateCos = 1.0f;
  Colour64 dabColor{0, 0, 0, 65535};
  Colour64 colorBanks[kColorBanks] = {};
  int32_t pixColorVary = 0;
  int32_t pixLumVary = 0;
};

// The dab's read position in the grit patterns: a pattern and an offset into it.
struct GritCursor {
  int32_t pattern = 0;
  int32_t offset = 0;
  bool operator==(const GritCursor&) const = default;
};

struct BlendBuffer {
  uint16_t* pixels = nullptr;  // RGBA64, maxBrushSize x maxBrushSize
  int32_t rowStride = 0;       // brushRowStride
};

// The image brush: a picture painted through the blend buffer. Every image is
// an engine block (FreeBlock) with rows packed (row stride = width); a null
// pointer has sides 0.
struct ImageBrushState {
  uint16_t* ImageBrush = nullptr;  // RGBA64 source picture
  int32_t imageBrushWidth = 0;
  int32_t imageBrushHeight = 0;
  uint16_t* sizedImageBrush = nullptr;  // RGBA64, the source at tipSize x tipSize
  int32_t sizedWidth = 0;
  int32_t sizedHeight = 0;
  uint8_t* sizedImageBrush32 = nullptr;    // RGBA32 of the sized image
  uint8_t* rotatedImageBrush32 = nullptr;  // RGBA32, the sized image turned
  int32_t rotatedWidth = 0;                // both RGBA32 images have this size
  int32_t rotatedHeight = 0;
  uint8_t rotationReady = 0;            // sizedImageBrush32 holds the current sized image
  uint16_t* imageBrushStrip = nullptr;  // RGBA64 square frames side by side
  int32_t stripWidth = 0;
  int32_t stripHeight = 0;
  int32_t stripFrames = 0;  // stripWidth / stripHeight, at least 1 while a strip exists
};

constexpr int32_t kSplinePoints = 100;

// The last curve of CRV_CalcSpline3 (z is always 0).
struct SplineState {
  double outX[kSplinePoints] = {};
  double outY[kSplinePoints] = {};
  double outZ[kSplinePoints] = {};
  int32_t splinePointCount = 0;  // 0 until the first calculation
};

struct BrushState {
  ToolSettings tool;

  // 255 = no grit, lower values are grit values; row stride maxBrushSize.
  uint8_t* gritPatterns[kGritPatterns] = {};  // (maxBrushSize + 25)^2 bytes each
  GritCursor gritCursor;
  int32_t gritCountdown = 0;  // dabs left before the next grit position

  // Per-pixel variation tables, 3 * maxBrushSize bytes each.
  core::RandArrayByte pixColorTable;  // rand() % 1000, low byte
  core::RandArrayByte pixLumTable;    // rand() % 256

  uint16_t* tipBuffer = nullptr;  // G16, maxBrushSize^2
  int32_t shapeBlur = 0;          // 0 = off, 1..100

  // Cached source image of the last file tip.
  uint8_t* tipCacheImage = nullptr;  // RGBA32
  int32_t tipCacheWidth = 0;
  int32_t tipCacheHeight = 0;
  char tipCacheName[kTipNameSize] = {};
  int32_t tipCacheEffectValue = 0;

  uint8_t* texture = nullptr;  // 8-bit, page-sized

  BlendBuffer blendBuffers[kBlendBuffers];
  int32_t blendBufferCount = 0;
  int32_t currentBlendBuffer = 0;

  TabletState tablet;

  // Kept across pages: the page lifecycle never frees them.
  ImageBrushState imageBrush;
  SplineState spline;
};

}  // namespace crv::brush
