// Tool settings: the whole tool at once (SetTool) and the single-value setters.
#pragma once

#include <cstdint>

namespace crv::brush {

constexpr int32_t kMaxTipSize = 1000;  // the length of scaleMap

struct ToolArguments {
  float tipScale;
  int32_t gritCellSize, gritCellThreshold, gritDotThreshold, edgeSoftness, colorVary, drawingLength,
      blendStrength, primaryColorStrength, blendRemix, option11, invertTip, option13;
  const char* gritSource;
  const char* tipFile;
  int32_t tipEffectValue;
};

// Reseeds, stores the values, builds the grit patterns and the tip, clears the one-shots.
void SetTool(const ToolArguments& args);

// tipSize as the brush buffers can hold it now: at most maxBrushSize and 1000
// (maxBrushSize may have shrunk with the page since the size was set).
int32_t ClampedTipSize();

void SetSize(int32_t size);
void SetScaleSize(int32_t size);
void SetDensity(int32_t density);
void SetAlpha(int32_t percent);
void SetBlendStrength(int32_t strength);
void SetBlendPrimaryColorStrength(int32_t strength);
void SetRotateBrushMode(int32_t mode, int32_t degrees);
void SetColor(int32_t r, int32_t g, int32_t b);
void SetColor16(int32_t r, int32_t g, int32_t b);
// Twelve 8-bit values: r0, g0, b0, ..., r3, g3, b3.
void SetColorBanks(const int32_t rgb[12]);
void SetPixColorVary(int32_t vary);
void SetPixLumVary(int32_t vary);

}  // namespace crv::brush
