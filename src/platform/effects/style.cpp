/*
 * Blends an ink colour into one BGRA pixel and supplies a seeded integer hash. ApplyStyle handles
 * the two alpha styles itself and sends the colour channels one at a time through Channel,
 * clamping each result to a byte. Neither part keeps state, so results depend on the arguments
 * alone.
 */
#include <algorithm>
#include <cstdlib>

#include "platform/effects/kernels.h"

namespace crv::platform::effects {
namespace {

int32_t Channel(int32_t style, int32_t i, int32_t ink, int32_t f) {
  // The ink weighted by its strength: ink 200 at f 128 gives 100. Normal and invert use f directly
  // instead, so f = 0 leaves i unchanged there.
  const int32_t p = ink * f / 255;
  switch (style) {
    case kStyleNormal:
      return i + (ink - i) * f / 255;
    case kStyleMultiply:
      return i * p / 255;
    case kStyleScreen:
      return 255 - (255 - i) * (255 - p) / 255;
    case kStyleAdd:
      return std::min(255, i + p);
    case kStyleSubtract:
      return std::max(0, i - p);
    case kStyleDifference:
      return std::abs(i - p);
    case kStyleDarken:
      return std::min(i, p);
    case kStyleLighten:
      return std::max(i, p);
    case kStyleOverlay:
      return i < 128 ? 2 * i * p / 255 : 255 - 2 * (255 - i) * (255 - p) / 255;
    case kStyleAverage:
      return (i + p) / 2;
    case kStyleBurn:
      // The test for 0 avoids a division by zero, as the test for 255 does in the dodge case.
      return p == 0 ? 0 : std::max(0, 255 - (255 - i) * 255 / p);
    case kStyleDodge:
      return p == 255 ? 255 : std::min(255, i * 255 / (255 - p));
    case kStyleExclusion:
      return i + p - 2 * i * p / 255;
    case kStyleInvert:
      return i + (255 - 2 * i) * f / 255;
    case kStyleHardMix:
      return i + p >= 255 ? 255 : 0;
    default:
      return p;  // replace
  }
}

}  // namespace

void ApplyStyle(int32_t style, const uint8_t ink[3], const uint8_t f[3], uint8_t* bgra) {
  // Both alpha styles read f[0] alone and return before the colours are touched.
  if (style == kStyleAlpha) {
    bgra[3] = f[0];
    return;
  }
  if (style == kStyleAlphaScale) {
    bgra[3] = static_cast<uint8_t>(bgra[3] * f[0] / 255);
    return;
  }
  // Memory order is B, G, R; the ink and the values are R, G, B.
  for (int32_t k = 0; k < 3; ++k)
    bgra[2 - k] =
        static_cast<uint8_t>(std::clamp(Channel(style, bgra[2 - k], ink[k], f[k]), 0, 255));
  const bool replaces = style == kStyleReplace || style < kStyleNormal || style > kStyleHardMix;
  // Replaced pixels become opaque; the other colour styles keep the alpha they found.
  if (replaces) bgra[3] = 255;
}

uint32_t Hash(uint32_t seed, uint32_t a, uint32_t b, uint32_t c) {
  // Murmur3-style finalisation of a running mix: every input bit reaches every output bit.
  uint32_t h = seed * 0x9E3779B9u;
  for (uint32_t w : {a, b, c}) {
    // Words are folded in one after another, so their order matters. The constant added below
    // moves the state off zero even when seed and words are all zero.
    h ^= w * 0xCC9E2D51u;
    h = (h << 13) | (h >> 19);
    h = h * 5u + 0xE6546B64u;
  }
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

}  // namespace crv::platform::effects
