// Vibrance (declared with the point operations). RGBA runs four pixels at a
// time with SSE2 in the integer steps of the one-pixel form, which serves RGB
// and the ends of the bands, so both give the same bytes.
#include <algorithm>
#include <cmath>

#include "platform/filters/pixel_bands.h"
#include "platform/filters/tone/channel_range.h"
#include "platform/filters/tone/point_ops.h"
#include "platform/filters/tone/rgba_lanes.h"

namespace crv::platform::filters {
namespace {

// The gain of each chroma (max - min) in 16.16 fixed point, 0..2 * 65536.
using GainTable = int32_t[256];

inline void VibrancePixel(uint8_t* p, const GainTable& gain) {
  const int32_t r = p[0], g = p[1], b = p[2];
  const int32_t k = gain[Max3(r, g, b) - Min3(r, g, b)], l = (77 * r + 150 * g + 29 * b) >> 8;
  const auto scaled = [k, l](int32_t c) {
    return uint8_t(std::clamp(l + ((k * (c - l) + 32768) >> 16), 0, 255));
  };
  p[0] = scaled(r), p[1] = scaled(g), p[2] = scaled(b);
}

#if defined(__SSE2__)
inline void VibranceFour(uint8_t* p, const GainTable& gain) {
  const lanes::Channels c = lanes::Split(p);
  const __m128i l = _mm_srli_epi32(lanes::Weighted(c.r, c.g, c.b), 8);
  // 16-bit max and min are exact on lanes of 0..255.
  const __m128i chroma = _mm_sub_epi32(_mm_max_epi16(c.r, _mm_max_epi16(c.g, c.b)),
                                       _mm_min_epi16(c.r, _mm_min_epi16(c.g, c.b)));
  alignas(16) int32_t gains[4];
  lanes::ForEachLane(chroma, [&](int i, int32_t d) { gains[i] = gain[d]; });
  const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(gains));
  // k (v - l) as k (v - l + 256) - 256 k, with v - l + 256 >= 1.
  const __m128i offset = _mm_sub_epi32(_mm_set1_epi32(32768), _mm_slli_epi32(k, 8));
  const __m128i from = _mm_sub_epi32(_mm_set1_epi32(256), l);
  const auto scaled = [&](__m128i v) {
    const __m128i kv = lanes::Multiply(k, _mm_add_epi32(v, from));
    return _mm_add_epi32(l, _mm_srai_epi32(_mm_add_epi32(kv, offset), 16));
  };
  lanes::Join(p, scaled(c.r), scaled(c.g), scaled(c.b), c.a);
}
#endif

}  // namespace

void Vibrance(uint8_t* image, int64_t count, int32_t bpp, double amount) {
  const double a = std::isnan(amount) ? 0.0 : std::clamp(amount, -10.0, 10.0) / 10;
  if (a == 0) return;
  GainTable gain;
  for (int d = 0; d < 256; ++d) gain[d] = int32_t(std::lround((1 + a * (1 - d / 255.0)) * 65536));
#if defined(__SSE2__)
  if (image != nullptr && bpp == 4) {
    ForPixelBands(count, [image, &gain](int64_t b, int64_t e) {
      uint8_t* p = image + b * 4;
      int64_t i = b;
      for (; i + 4 <= e; i += 4, p += 16) VibranceFour(p, gain);
      for (; i < e; ++i, p += 4) VibrancePixel(p, gain);
    });
    return;
  }
#endif
  ForEachColour(image, count, bpp, [&gain](uint8_t* p) { VibrancePixel(p, gain); });
}

}  // namespace crv::platform::filters
