// Shifts of hue, saturation and lightness (or value) over an RGBA32 buffer
// (CRV_ProcessBuffer_HSLAdjust, CRV_ProcessBuffer_HSVAdjust).
#pragma once

#include <cstdint>

namespace crv::processing::catalogue {

enum class HueModel : uint8_t { kHSL, kHSV };

// Per pixel: a coloured pixel's hue turns by hueShift degrees (kept in
// 0..360), its saturation and lightness move by satShift / lightShift percent,
// clamped to 0..1; a grey pixel gets hue and saturation 0 and only the
// lightness shift. Alpha is kept. Null or empty does nothing.
void AdjustHueModel(uint8_t* rgba32, int32_t width, int32_t height, int32_t hueShift,
                    int32_t satShift, int32_t lightShift, HueModel model);

}  // namespace crv::processing::catalogue
