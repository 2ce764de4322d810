// Two neighbouring pixels through the blend and store of a separable mode at
// once, one SSE2 register per channel with pixel 0 in the low lane. Each lane
// runs the scalar pipeline's IEEE operations in the same order (BlendInput,
// Blend, BlendAndStore), so the stored pixels are the same bit for bit; what
// the pair saves is half the instructions, divisions included.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compositing/blend_kernels.h"
#include "compositing/fixed_point.h"
#include "compositing/unit_tables.h"

namespace crv::compositing {

#if defined(__SSE2__)

// Kernels the pair can run: per-channel formulas written for V2 lanes.
template <class K>
constexpr bool kPairable = kernels::kPaired<K> && !kernels::kKeepsDestination<K>;

namespace pair {

using kernels::V2;

// Four 16-bit channels of two pixels as 32-bit planes: {c0 of pixel 0, of
// pixel 1, c1 of pixel 0, of pixel 1} and the same for channels 2 and 3.
struct Planes {
  __m128i c01, c23;
};
[[gnu::always_inline]] inline Planes Split(const uint16_t* two) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(two));
  const __m128i p0 = _mm_unpacklo_epi16(v, _mm_setzero_si128());
  const __m128i p1 = _mm_unpackhi_epi16(v, _mm_setzero_si128());
  return {_mm_unpacklo_epi32(p0, p1), _mm_unpackhi_epi32(p0, p1)};
}
[[gnu::always_inline]] inline V2 Low(__m128i plane) { return _mm_cvtepi32_pd(plane); }
[[gnu::always_inline]] inline V2 High(__m128i plane) {
  return _mm_cvtepi32_pd(_mm_srli_si128(plane, 8));
}

// Unit: clamp to 0..1, NaN to 0 (maxpd returns its second operand on NaN).
[[gnu::always_inline]] inline V2 Unit(V2 v) {
  return _mm_min_pd(_mm_max_pd(v.v, _mm_setzero_pd()), _mm_set1_pd(1.0));
}
// trunc(v * scale) of values in 0..scale as two 32-bit lanes.
[[gnu::always_inline]] inline __m128i Trunc(V2 v, double scale) {
  return _mm_cvttpd_epi32(_mm_mul_pd(v.v, _mm_set1_pd(scale)));
}

// Interleaves the four result planes back to two pixels of 16-bit channels.
// packs_epi32 saturates signed, so the values travel biased by 32768.
[[gnu::always_inline]] inline void Join(uint16_t* two, __m128i r, __m128i g, __m128i b, __m128i a) {
  const __m128i rg = _mm_unpacklo_epi32(r, g), ba = _mm_unpacklo_epi32(b, a);
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i p0 = _mm_sub_epi32(_mm_unpacklo_epi64(rg, ba), bias);
  const __m128i p1 = _mm_sub_epi32(_mm_unpackhi_epi64(rg, ba), bias);
  const __m128i packed = _mm_xor_si128(_mm_packs_epi32(p0, p1), _mm_set1_epi16(int16_t(0x8000)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(two), packed);
}

}  // namespace pair

// Blends source colours s (two pixels; their alphas are a0, a1 after mask,
// strength and opacity) into the two destination pixels d, whose alphas are
// both non-zero. R / ra is skipped only when both ra are 1 (R / 1 is R).
template <class K, bool kLocked>
[[gnu::always_inline]] inline void BlendAndStorePair(uint16_t* d, const uint16_t* s, uint32_t a0,
                                                     uint32_t a1) {
  using pair::V2;
  const pair::Planes src = pair::Split(s), dst = pair::Split(d);
  const V2 sa = _mm_set_pd(kUnits.alpha[a1], kUnits.alpha[a0]);
  const V2 da = _mm_set_pd(kUnits.alpha[d[7]], kUnits.alpha[d[3]]);
  const V2 full = double(kFullColour);
  const V2 S[3] = {pair::Low(src.c01) * sa / full, pair::High(src.c01) * sa / full,
                   pair::Low(src.c23) * sa / full};
  const V2 D[3] = {pair::Low(dst.c01) * da / full, pair::High(dst.c01) * da / full,
                   pair::Low(dst.c23) * da / full};
  V2 R[3] = {K::Channel(S[0], D[0], sa, da), K::Channel(S[1], D[1], sa, da),
             K::Channel(S[2], D[2], sa, da)};
  V2 ra = 0.0;
  if constexpr (kernels::kOwnAlpha<K>)
    ra = K::Alpha(sa, da);
  else
    ra = (1 - da) * sa + da;
  ra = pair::Unit(ra);
  if (_mm_movemask_pd(_mm_cmpneq_pd(ra.v, _mm_set1_pd(1.0))) != 0)
    R[0] = R[0] / ra, R[1] = R[1] / ra, R[2] = R[2] / ra;
  const __m128i alpha = kLocked ? _mm_srli_si128(dst.c23, 8) : pair::Trunc(ra, kFullAlpha);
  pair::Join(d, pair::Trunc(pair::Unit(R[0]), kFullColour),
             pair::Trunc(pair::Unit(R[1]), kFullColour), pair::Trunc(pair::Unit(R[2]), kFullColour),
             alpha);
}

#else

template <class K>
constexpr bool kPairable = false;

#endif

}  // namespace crv::compositing
