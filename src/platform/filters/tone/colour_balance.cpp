// Colour balance (declared with the point operations). RGBA runs four pixels
// at a time with SSE2 in exact integer steps, the same steps as the one-pixel
// form that serves RGB and the ends of the bands, so both give the same bytes.
#include <algorithm>
#include <cmath>

#include "platform/filters/pixel_bands.h"
#include "platform/filters/tone/point_ops.h"
#include "platform/filters/tone/rgba_lanes.h"
#include "platform/system/cpu_paths.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace crv::platform::filters {
namespace {

// Each grey level's channel shifts in 1/256 steps (the fourth entry 0, so a
// level's shifts load as one vector).
using ShiftTable = int32_t[256][4];

constexpr int32_t kTop = 255 * 256;

// v_c = shifted channel in 1/256 steps held to 0..255 * 256; the grey of the
// shifted pixel is moved back to the old one by keep / 256 of the difference.
inline void BalancePixel(uint8_t* p, const ShiftTable& shift, int32_t keep) {
  const int32_t l = (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8;
  const int32_t* s = shift[l];
  const int32_t v0 = std::clamp(p[0] * 256 + s[0], 0, kTop),
                v1 = std::clamp(p[1] * 256 + s[1], 0, kTop),
                v2 = std::clamp(p[2] * 256 + s[2], 0, kTop);
  const int32_t moved = (77 * v0 + 150 * v1 + 29 * v2) >> 8;
  const int32_t lift = keep * (l * 256 - moved) + 32768;
  const auto byte = [lift](int32_t v) {
    return uint8_t(std::clamp((v * 256 + lift) >> 16, 0, 255));
  };
  p[0] = byte(v0), p[1] = byte(v1), p[2] = byte(v2);
}

#if defined(__SSE2__)
inline __m128i HeldTo(__m128i v, __m128i top) {
  const __m128i low = _mm_andnot_si128(_mm_srai_epi32(v, 31), v);  // below 0 -> 0
  const __m128i over = _mm_cmpgt_epi32(low, top);
  return _mm_or_si128(_mm_andnot_si128(over, low), _mm_and_si128(over, top));
}

// Four RGBA pixels.
inline void BalanceFour(uint8_t* p, const ShiftTable& shift, int32_t keep) {
  const __m128i byte = _mm_set1_epi32(255), top = _mm_set1_epi32(kTop);
  const lanes::Channels c = lanes::Split(p);
  const __m128i l = _mm_srli_epi32(lanes::Weighted(c.r, c.g, c.b), 8);
  // The four levels' shift rows, transposed into one vector a channel.
  __m128i s[4];
  lanes::ForEachLane(l, [&](int i, int32_t level) {
    s[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(shift[level]));
  });
  const __m128i lo01 = _mm_unpacklo_epi32(s[0], s[1]), lo23 = _mm_unpacklo_epi32(s[2], s[3]),
                hi01 = _mm_unpackhi_epi32(s[0], s[1]), hi23 = _mm_unpackhi_epi32(s[2], s[3]);
  const __m128i v0 = HeldTo(_mm_add_epi32(_mm_slli_epi32(c.r, 8), _mm_unpacklo_epi64(lo01, lo23)),
                            top),
                v1 = HeldTo(_mm_add_epi32(_mm_slli_epi32(c.g, 8), _mm_unpackhi_epi64(lo01, lo23)),
                            top),
                v2 = HeldTo(_mm_add_epi32(_mm_slli_epi32(c.b, 8), _mm_unpacklo_epi64(hi01, hi23)),
                            top);
  // 77 v0 + 150 v1 + 29 v2 from the whole and the 1/256 parts of the v's.
  const __m128i whole =
      lanes::Weighted(_mm_srli_epi32(v0, 8), _mm_srli_epi32(v1, 8), _mm_srli_epi32(v2, 8));
  const __m128i part =
      lanes::Weighted(_mm_and_si128(v0, byte), _mm_and_si128(v1, byte), _mm_and_si128(v2, byte));
  const __m128i moved = _mm_srai_epi32(_mm_add_epi32(_mm_slli_epi32(whole, 8), part), 8);
  // keep (l 256 - moved) as keep (d + 65536) - keep 65536, with d + 65536 >= 0.
  const __m128i u =
      _mm_add_epi32(_mm_sub_epi32(_mm_slli_epi32(l, 8), moved), _mm_set1_epi32(65536));
  const __m128i lift = _mm_add_epi32(
      _mm_sub_epi32(lanes::Multiply(u, _mm_set1_epi32(keep)), _mm_set1_epi32(keep * 65536)),
      _mm_set1_epi32(32768));
  const auto out = [&](__m128i v) {
    return _mm_srai_epi32(_mm_add_epi32(_mm_slli_epi32(v, 8), lift), 16);
  };
  lanes::Join(p, out(v0), out(v1), out(v2), c.a);
}

__attribute__((target("avx2"))) inline __m256i Weighted8(__m256i a, __m256i b, __m256i c) {
  return _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi16(a, _mm256_set1_epi32(77)),
                                           _mm256_mullo_epi16(b, _mm256_set1_epi32(150))),
                          _mm256_mullo_epi16(c, _mm256_set1_epi32(29)));
}

// A channel shifted by its gathered shifts (rows + at) and held to 0..kTop.
__attribute__((target("avx2"))) inline __m256i Shifted8(__m256i c, const int32_t* rows,
                                                        __m256i at) {
  const __m256i s = _mm256_i32gather_epi32(rows, at, 4);
  return _mm256_min_epi32(
      _mm256_max_epi32(_mm256_add_epi32(_mm256_slli_epi32(c, 8), s), _mm256_setzero_si256()),
      _mm256_set1_epi32(kTop));
}

__attribute__((target("avx2"))) inline __m256i Lifted8(__m256i v, __m256i lift) {
  return _mm256_srai_epi32(_mm256_add_epi32(_mm256_slli_epi32(v, 8), lift), 16);
}

// Eight RGBA pixels at a time with AVX2 over the first pixels / 8 * 8 of
// [p, p + 4 pixels), the same steps as BalanceFour (the shifts gathered, the
// grey's move one 32-bit multiply: |keep d| stays below 2^24); returns the
// pixels done.
__attribute__((target("avx2"))) int64_t BalanceEights(uint8_t* p, int64_t pixels,
                                                      const ShiftTable& shift, int32_t keep) {
  const __m256i byte = _mm256_set1_epi32(255), k = _mm256_set1_epi32(keep);
  const int32_t* rows = &shift[0][0];
  int64_t i = 0;
  for (; i + 8 <= pixels; i += 8, p += 32) {
    const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i r = _mm256_and_si256(px, byte),
                  g = _mm256_and_si256(_mm256_srli_epi32(px, 8), byte),
                  b = _mm256_and_si256(_mm256_srli_epi32(px, 16), byte),
                  a = _mm256_srli_epi32(px, 24);
    const __m256i l = _mm256_srli_epi32(Weighted8(r, g, b), 8), at = _mm256_slli_epi32(l, 2);
    const __m256i v0 = Shifted8(r, rows, at), v1 = Shifted8(g, rows + 1, at),
                  v2 = Shifted8(b, rows + 2, at);
    const __m256i whole =
        Weighted8(_mm256_srli_epi32(v0, 8), _mm256_srli_epi32(v1, 8), _mm256_srli_epi32(v2, 8));
    const __m256i part = Weighted8(_mm256_and_si256(v0, byte), _mm256_and_si256(v1, byte),
                                   _mm256_and_si256(v2, byte));
    const __m256i moved = _mm256_srai_epi32(_mm256_add_epi32(_mm256_slli_epi32(whole, 8), part), 8);
    const __m256i lift =
        _mm256_add_epi32(_mm256_mullo_epi32(k, _mm256_sub_epi32(_mm256_slli_epi32(l, 8), moved)),
                         _mm256_set1_epi32(32768));
    // As lanes::Join, within each half of four pixels.
    const __m256i planes =
        _mm256_packus_epi16(_mm256_packs_epi32(Lifted8(v0, lift), Lifted8(v2, lift)),
                            _mm256_packs_epi32(Lifted8(v1, lift), a));
    const __m256i pairs = _mm256_unpacklo_epi8(planes, _mm256_srli_si256(planes, 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                        _mm256_unpacklo_epi16(pairs, _mm256_srli_si256(pairs, 8)));
  }
  return i;
}
#endif

}  // namespace

void ColourBalance(uint8_t* image, int64_t count, int32_t bpp, const int32_t shadows[3],
                   const int32_t midtones[3], const int32_t highlights[3], int32_t preserve) {
  alignas(16) ShiftTable shift;
  bool any = false;
  for (int l = 0; l < 256; ++l) {
    const double t = l / 255.0, ws = (1 - t) * (1 - t), wm = 2 * t * (1 - t), wh = t * t;
    for (int c = 0; c < 3; ++c) {
      const auto held = [](int32_t v) { return double(std::clamp(v, -50, 50)); };
      const double d =
          2 * (ws * held(shadows[c]) + wm * held(midtones[c]) + wh * held(highlights[c]));
      shift[l][c] = int32_t(std::lround(d * 256));
      any = any || shift[l][c] != 0;
    }
    shift[l][3] = 0;
  }
  if (!any) return;
  const int32_t keep = int32_t(std::lround((std::clamp(preserve, -50, 50) + 50) / 100.0 * 256));
#if defined(__SSE2__)
  if (image != nullptr && bpp == 4) {
    ForPixelBands(count, [image, &shift, keep](int64_t b, int64_t e) {
      uint8_t* p = image + b * 4;
      int64_t i = b;
      if (platform::UseAvx2()) {
        const int64_t done = BalanceEights(p, e - b, shift, keep);
        i += done, p += 4 * done;
      }
      for (; i + 4 <= e; i += 4, p += 16) BalanceFour(p, shift, keep);
      for (; i < e; ++i, p += 4) BalancePixel(p, shift, keep);
    });
    return;
  }
#endif
  ForEachColour(image, count, bpp, [&shift, keep](uint8_t* p) { BalancePixel(p, shift, keep); });
}

}  // namespace crv::platform::filters
