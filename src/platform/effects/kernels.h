// The effects' pixel code, shared by the registry and the tests.
#pragma once

#include <cstdint>

#include "platform/effects/effects.h"

namespace crv::platform::effects {

// Styles: how a generated value f (0..255) in the ink colour P = ink * f / 255
// meets an image channel I. A style outside the list replaces.
enum Style : int32_t {
  kStyleNormal = 0,       // I + (ink - I) * f / 255: ink laid on with opacity f
  kStyleMultiply = 1,     // I * P / 255
  kStyleScreen = 2,       // 255 - (255 - I) * (255 - P) / 255
  kStyleAdd = 3,          // min(255, I + P)
  kStyleSubtract = 4,     // max(0, I - P)
  kStyleDifference = 5,   // |I - P|
  kStyleDarken = 6,       // min(I, P)
  kStyleLighten = 7,      // max(I, P)
  kStyleOverlay = 8,      // I < 128: 2IP / 255, else 255 - 2(255 - I)(255 - P) / 255
  kStyleAverage = 9,      // (I + P) / 2
  kStyleBurn = 10,        // P = 0: 0, else max(0, 255 - (255 - I) * 255 / P)
  kStyleAlpha = 11,       // alpha = f, colours kept
  kStyleReplace = 12,     // I = P, alpha 255
  kStyleAlphaScale = 13,  // alpha = alpha * f / 255
  kStyleDodge = 14,       // P = 255: 255, else min(255, I * 255 / (255 - P))
  kStyleExclusion = 15,   // I + P - 2IP / 255
  kStyleInvert = 16,      // I + (255 - 2I) * f / 255: the image inverted by f
  kStyleHardMix = 17,     // I + P >= 255: 255, else 0
};

// Combines f into one B, G, R, A pixel with the ink colour (R, G, B order).
void ApplyStyle(int32_t style, const uint8_t ink[3], const uint8_t f[3], uint8_t* bgra);

// A 32-bit mix of four words: the effects' only source of randomness.
uint32_t Hash(uint32_t seed, uint32_t a, uint32_t b, uint32_t c);

void RunPlasma(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunPerlinNoise(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunNoise(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunRotate(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);

// Maximum (dilate) and minimum (erode) over the (2 r + 1)^2 square, r = slot
// 3, on all four bytes alike.
void RunMaximum(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);
void RunMinimum(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height);

}  // namespace crv::platform::effects
