// The compositing record: tracing and the global alpha-mode parameters.
#pragma once

#include <cstdint>

namespace crv::compositing {

struct CompositingState {
  uint8_t tracingMode = 0;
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
