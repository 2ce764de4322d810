// The compositing record: tracing, the dab mix settings and the global
// alpha-mode parameters.
#pragma once

#include <cstdint>

namespace crv::compositing {

struct CompositingState {
  uint8_t tracingMode = 0;

  // Dab mix settings from CRV_SetMixMode, read by the dab rasterizer and the
  // blend buffers.
  int32_t mixType = 32;  // normal dab mix until the host picks another
  int32_t mixAmount = 0;
  int32_t mixRest = 256;  // 256 - mixAmount
  int32_t mixBias10 = 0;
  int32_t mixBias16 = 0;

  // Alpha-mode parameters (alphaLayerOpacity lives with the layer table).
  float lumHighlightStrength = 1.0f;
  float lumHighlightTransparent = 1.0f;
  int32_t smoothLumLow = 0;
  int32_t smoothLumHigh = 65535;
  float smoothLumSlope = 1.0f;
  int32_t smoothLumKnee = 65535;
  float smoothLumStrength = 0.5f;
  float smoothLumBoost = 0.0f;
};

}  // namespace crv::compositing
