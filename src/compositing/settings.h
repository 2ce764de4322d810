// The small compositing settings: alpha-mode parameters, dab mix, tracing.
#pragma once

#include <cstdint>

namespace crv::compositing {

void SetAlphaLumHighlightStrength(float x);
void SetAlphaLumHighlightTransparent(float x);
void SetAlphaSmoothLum4Values(int32_t low, int32_t high, int32_t knee, float strength);
void SetMixMode(int32_t type, int32_t amount);
void SetTracingMode(int32_t flag);

}  // namespace crv::compositing
