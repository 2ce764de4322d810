// The mask's polarity as an image. The plane stores 65535 for selected and 0
// for protected, but every grey image made from it or read into it is inverted:
// selected reads as black, protected as white. These helpers are the only
// place that rule is written down.
#pragma once

#include <cmath>
#include <cstdint>

#include "mask/mask_state.h"

namespace crv::mask {

// Plane value of a 16-bit grey g: black (g < 256) selects fully, white
// (g >= 65281) protects fully, between m = 65280 - g.
constexpr uint16_t GreyToMask(int32_t g) {
  if (g >= 65281) return SEL_NONE;
  if (g < 256) return SEL_FULL;
  return static_cast<uint16_t>(65280 - g);
}

// 16-bit grey of a plane value: g = 65535 - m.
constexpr uint16_t MaskToGrey(uint16_t m) { return static_cast<uint16_t>(SEL_FULL - m); }

// 8-bit grey of a plane value: 255 - (m >> 8), the high byte of MaskToGrey.
constexpr uint8_t MaskToGrey8(uint16_t m) { return static_cast<uint8_t>(MaskToGrey(m) >> 8); }

// The value a selection maker writes for level L (0 = fully selected): the low
// 16 bits of (65535 - L) << 8, i.e. (255 - L) << 8 for L in 0..255.
constexpr uint16_t MarkValue(int32_t level) {
  return static_cast<uint16_t>((65535u - static_cast<uint32_t>(level)) << 8);
}

// A tolerance in percent on the 0..255 scale: trunc(percent * 2.56).
inline int32_t ToleranceFromPercent(int32_t percent) {
  return static_cast<int32_t>(std::trunc(percent * 2.56));
}

// A hue tolerance in percent as degrees: trunc(percent * 1.8).
inline double HueToleranceFromPercent(int32_t percent) { return std::trunc(percent * 1.8); }

// Hue h within t degrees of the key h0, also across the 0/360 seam.
inline bool HueWithin(double h, double h0, double t) {
  return std::fabs(h - h0) <= t || std::fabs(h - (h0 - 360)) <= t || std::fabs(h - 360 - h0) <= t;
}

}  // namespace crv::mask
