// The fixed-point rules of compositing, each named once. Colour written by a
// blend lives on a 0..65280 scale (the 8-bit exchange makes 65280 full
// intensity); alpha lives on 0..65535. Nothing re-derives these shifts in place.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/pixel.h"

namespace crv::compositing {

constexpr uint32_t kFullColour = core::kFull8;  // 65280: 1.0 of a blended colour channel
constexpr uint32_t kFullAlpha = 65535;          // 1.0 of an alpha
constexpr uint32_t kOpaqueFrom = 65280;         // the Normal shortcut takes a > 65279 as opaque

// Opacity 0..256 on an alpha: a' = ((opacity + 1) * a) >> 8 below 255; 255
// and 256 keep a. Opacity 0 still lets a >> 8 through.
constexpr uint32_t ApplyOpacity(uint32_t a, uint32_t opacity) {
  return opacity < 255 ? ((opacity + 1) * a) >> 8 : a;
}

// Strength 0..255 on an alpha: a' = ((strength + 1) * a) >> 8; 255 keeps a.
constexpr uint32_t ApplyStrength(uint32_t a, uint32_t strength) {
  return ((strength + 1) * a) >> 8;
}

// Integer mean of three channels, (r + g + b) / 3.
constexpr uint32_t Mean3(uint32_t r, uint32_t g, uint32_t b) { return (r + g + b) / 3; }

// A layer mask's grey scales the alpha: a' = (((mR + mG + mB) / 3) * a) >> 16.
constexpr uint32_t ApplyMaskGrey(uint32_t a, uint32_t mR, uint32_t mG, uint32_t mB) {
  return (Mean3(mR, mG, mB) * a) >> 16;
}

// Opacity and strength arrive as plain integers: negative values act as 0,
// strength above 255 as 255 (a larger factor would push alpha past 65535).
constexpr uint32_t OpacityArg(int32_t opacity) { return opacity < 0 ? 0u : uint32_t(opacity); }
constexpr uint32_t StrengthArg(int32_t strength) {
  return strength < 0 ? 0u : strength > 255 ? 255u : uint32_t(strength);
}
constexpr uint32_t Channel16(int64_t v) { return v < 0 ? 0u : v > 65535 ? 65535u : uint32_t(v); }

// Fractions back to 16 bits by truncation; v is clamped to 0..1 first (NaN gives 0).
inline double Unit(double v) {
#if defined(__SSE2__)
  // maxsd returns its second operand when the first is NaN; no branches.
  return _mm_cvtsd_f64(_mm_min_sd(_mm_max_sd(_mm_set_sd(v), _mm_setzero_pd()), _mm_set_sd(1.0)));
#else
  return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
#endif
}
inline uint32_t ColourFromUnit(double v) { return uint32_t(Unit(v) * double(kFullColour)); }
inline uint32_t AlphaFromUnit(double v) { return uint32_t(Unit(v) * double(kFullAlpha)); }

// An alpha as a fraction, sa = a / 65535, and a colour premultiplied by it on
// the 65280 scale, S = c * sa / 65280 (in that order: exact for sa = 1).
inline double AlphaUnit(uint32_t a) { return double(a) / double(kFullAlpha); }
inline double Premultiply(uint32_t c, double alphaUnit) {
  return double(c) * alphaUnit / double(kFullColour);
}

// c / 65280 of a whole c below 2^16 without a division, the same bit for bit
// (checked for every c): 1 / 65280 = h + r with h = 0x1.010101p-16 of 25
// bits, so c * h is exact and c * h + c * r rounds once, to the quotient.
template <class T>
inline T OpaqueColourUnit(T c) {
  return c * T(0x1.010101p-16) + c * T(0x1.01010102p-48);
}

}  // namespace crv::compositing
