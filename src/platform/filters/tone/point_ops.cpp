/*
 * Builds 256-entry curves and applies them, or a per-pixel rule, to the colour bytes of an image
 * in place. The table builders touch no image; their result goes through ApplyColourLut, which
 * repeats one table for three channels and hands over to ApplyLuts. Duotone and Tint need more
 * than one byte at a time or differ by channel, so they walk the pixels themselves.
 */
#include "platform/filters/tone/point_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/filters/pixel_bands.h"

namespace crv::platform::filters {
namespace {

inline uint8_t Byte(double v) { return uint8_t(std::clamp(std::lround(v), 0l, 255l)); }
inline uint8_t ByteI(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }
inline int32_t Grey(const uint8_t* p) { return (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8; }
inline double Held(double v, double lo, double hi) {
  // NaN becomes 0, the neutral setting for brightness and contrast, because std::clamp would pass
  // it on.
  return std::isnan(v) ? 0.0 : std::clamp(v, lo, hi);
}

}  // namespace

void ApplyLuts(uint8_t* image, int64_t count, int32_t bpp, const uint8_t* const luts[4]) {
  // bpp also bounds the index into luts, which has four entries.
  if (image == nullptr || bpp < 1 || bpp > 4) return;
  // The usual case, one table on each colour byte, in one pass over the pixels.
  if (bpp >= 3 && luts[0] != nullptr && luts[1] != nullptr && luts[2] != nullptr &&
      (bpp == 3 || luts[3] == nullptr)) {
    const uint8_t *r = luts[0], *g = luts[1], *b = luts[2];
    ForEachColour(image, count, bpp,
                  [r, g, b](uint8_t* p) { p[0] = r[p[0]], p[1] = g[p[1]], p[2] = b[p[2]]; });
    return;
  }
  // The general case takes one channel at a time through the band, so a null table costs nothing
  // and bpp 1 or 2 works too.
  ForPixelBands(count, [image, bpp, luts](int64_t b, int64_t e) {
    for (int32_t c = 0; c < bpp; ++c) {
      const uint8_t* lut = luts[c];
      if (lut == nullptr) continue;
      uint8_t* p = image + b * bpp + c;
      for (int64_t i = b; i < e; ++i, p += bpp) *p = lut[*p];
    }
  });
}

void ApplyColourLut(uint8_t* image, int64_t count, int32_t bpp, const Lut lut) {
  const uint8_t* luts[4] = {lut, lut, lut, nullptr};
  ApplyLuts(image, count, std::min(bpp, 4), luts);
}

void BrightnessContrastLut(double brightness, double contrast, Lut out) {
  const double b = Held(brightness, -1, 1), c = Held(contrast, -1, 1);
  // At c = 1 the tangent is near its pole, hence the cap.
  const double slope = std::min(1000.0, std::tan((c + 1) * std::numbers::pi / 4));
  for (int v = 0; v < 256; ++v) out[v] = Byte(((v / 255.0 - 0.5) * slope + 0.5 + b) * 255);
}

void GammaLut(double gamma, Lut out) {
  const double g = std::isnan(gamma) ? 1.0 : std::clamp(gamma, 0.01, 100.0);
  // With gamma 2, level 64 becomes 255 * sqrt(64 / 255), about 127.75, and rounds to 128.
  for (int v = 0; v < 256; ++v) out[v] = Byte(255 * std::pow(v / 255.0, 1 / g));
}

void InvertLut(Lut out) {
  for (int v = 0; v < 256; ++v) out[v] = uint8_t(255 - v);
}

void PosterizeLut(Lut out) {
  // The integer division picks the step: 100 * 4 / 256 is 1 and gives 85.
  for (int v = 0; v < 256; ++v) out[v] = uint8_t(v * kPosterizeLevels / 256 * 85);
}

void SolarizeLut(Lut out) {
  for (int v = 0; v < 256; ++v) out[v] = uint8_t(v < 128 ? v : 255 - v);
}

void ThresholdLut(int32_t lo, int32_t hi, Lut out) {
  for (int v = 0; v < 256; ++v) out[v] = v >= lo && v <= hi ? 255 : 0;
}

void Duotone(uint8_t* image, int64_t count, int32_t bpp, const uint8_t colour[3]) {
  uint8_t ramp[256][3];
  // The added 64 and 63 round to nearest. Both ends are exact: l = 128 gives the colour itself and
  // l = 255 gives 255.
  for (int l = 0; l < 256; ++l)
    for (int c = 0; c < 3; ++c)
      ramp[l][c] = l < 128 ? uint8_t((colour[c] * l + 64) / 128)
                           : uint8_t(colour[c] + ((255 - colour[c]) * (l - 128) + 63) / 127);
  ForEachColour(image, count, bpp, [&ramp](uint8_t* p) {
    const uint8_t* r = ramp[Grey(p)];
    p[0] = r[0], p[1] = r[1], p[2] = r[2];
  });
}

void Tint(uint8_t* image, int64_t count, int32_t bpp, int32_t amount) {
  const int32_t d = int32_t(std::lround(std::clamp(amount, -180, 180) * 40 / 180.0));
  const int32_t g = int32_t(std::lround(d * 106 / 150.0));
  // The rounding makes amounts from -2 to 2 do nothing. An amount of 90 gives d = 20 and g = 14,
  // turning (100, 100, 100) into (120, 86, 120), whose grey is still 100.
  if (d == 0) return;
  ForEachColour(image, count, bpp, [d, g](uint8_t* p) {
    p[0] = ByteI(p[0] + d), p[1] = ByteI(p[1] - g), p[2] = ByteI(p[2] + d);
  });
}

}  // namespace crv::platform::filters
