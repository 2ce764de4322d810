// Two neighbouring pixels through the blend and store of a separable mode at
// once (four for the HSL modes), one SSE2 register per channel with pixel 0
// in the low lane. Each lane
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
#include "core/colour_hsl.h"
#include "core/sse2_ints.h"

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
[[gnu::always_inline]] inline void Join(uint16_t* two, __m128i r, __m128i g, __m128i b, __m128i a) {
  const __m128i rg = _mm_unpacklo_epi32(r, g), ba = _mm_unpacklo_epi32(b, a);
  const __m128i packed =
      core::PackUnsigned16(_mm_unpacklo_epi64(rg, ba), _mm_unpackhi_epi64(rg, ba));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(two), packed);
}

}  // namespace pair

namespace pair {

// The alphas of two pixels as fractions, from the exact table.
[[gnu::always_inline]] inline V2 Alphas(uint32_t a0, uint32_t a1) {
  return _mm_set_pd(kUnits.alpha[a1], kUnits.alpha[a0]);
}
// D = d * da / 65280 of channels 0..2.
struct Premultiplied {
  V2 c[3];
};
[[gnu::always_inline]] inline Premultiplied Premultiply(const Planes& p, V2 alpha) {
  const V2 full = double(kFullColour);
  return {{Low(p.c01) * alpha / full, High(p.c01) * alpha / full, Low(p.c23) * alpha / full}};
}

// The same with alpha 1 (d * 1 / 65280), without the divisions.
[[gnu::always_inline]] inline Premultiplied OpaqueColours(const Planes& p) {
  return {
      {OpaqueColourUnit(Low(p.c01)), OpaqueColourUnit(High(p.c01)), OpaqueColourUnit(Low(p.c23))}};
}

// Colours trunc(clamp(R) * 65280) of two pixels with the given alphas.
[[gnu::always_inline]] inline void StoreColours(uint16_t* d, const V2 R[3], __m128i alpha) {
  Join(d, Trunc(Unit(R[0]), kFullColour), Trunc(Unit(R[1]), kFullColour),
       Trunc(Unit(R[2]), kFullColour), alpha);
}

// BlendAndStore on two pixels: ra clamped to 0..1, each colour
// trunc(clamp(R / ra) * 65280), alpha trunc(ra * 65535) unless locked (then
// the destination's). R / ra is skipped only when both ra are 1 (R / 1 is R).
template <bool kLocked>
[[gnu::always_inline]] inline void Store(uint16_t* d, const Planes& dst, V2 R[3], V2 ra) {
  ra = Unit(ra);
  if (_mm_movemask_pd(_mm_cmpneq_pd(ra.v, _mm_set1_pd(1.0))) != 0)
    R[0] = R[0] / ra, R[1] = R[1] / ra, R[2] = R[2] / ra;
  StoreColours(d, R, kLocked ? _mm_srli_si128(dst.c23, 8) : Trunc(ra, kFullAlpha));
}
// The same when both ra are 1 (an opaque destination, ra = (1 - 1) sa + 1):
// no quotient, and the alpha is 65535 whether locked or not.
[[gnu::always_inline]] inline void StoreOpaque(uint16_t* d, const V2 R[3]) {
  StoreColours(d, R, _mm_set1_epi32(kFullAlpha));
}

}  // namespace pair

// Blends source colours s (two pixels; their alphas are a0, a1 after mask,
// strength and opacity) into the two destination pixels d, whose alphas are
// both non-zero; kOpaqueDst when both are 65535.
template <class K, bool kLocked, bool kOpaqueDst>
[[gnu::always_inline]] inline void BlendAndStorePairOver(uint16_t* d, const uint16_t* s,
                                                         uint32_t a0, uint32_t a1) {
  using pair::V2;
  const pair::Planes src = pair::Split(s), dst = pair::Split(d);
  const V2 sa = pair::Alphas(a0, a1), da = kOpaqueDst ? V2(1.0) : pair::Alphas(d[3], d[7]);
  const pair::Premultiplied S = pair::Premultiply(src, sa);
  // The division-free D pays where the divider bounds the pair (the modes
  // that read da); elsewhere (Multiply) it measured slower.
  const pair::Premultiplied D = kOpaqueDst && kernels::kReadsDestAlpha<K>
                                    ? pair::OpaqueColours(dst)
                                    : pair::Premultiply(dst, da);
  V2 R[3] = {0.0, 0.0, 0.0};
  CRV_EACH_CHANNEL
  for (int c = 0; c < 3; ++c) {
    if constexpr (kOpaqueDst && kernels::kOverRest<K>)
      R[c] = kernels::PlusRestOverOpaque(K::Core(S.c[c], D.c[c], sa, da), D.c[c], sa);
    else
      R[c] = K::Channel(S.c[c], D.c[c], sa, da);
  }
  if constexpr (kernels::kOwnAlpha<K>)
    pair::Store<kLocked>(d, dst, R, K::Alpha(sa, da));
  else if constexpr (kOpaqueDst)
    pair::StoreOpaque(d, R);
  else
    pair::Store<kLocked>(d, dst, R, (1 - da) * sa + da);
}

// Two opaque destinations are the common case (a layer over an opaque
// background). There da is the constant 1 and the compiler drops the
// operations it makes exact (d * 1, D / 1, sqrt(D / 1) * 1), which shortens the
// division chains of the quotient modes. Besides, ra = (1 - 1) sa + 1 is 1,
// and the formulas of the shape core + rest drop their zero rest term
// (PlusRestOverOpaque).
template <class K>
constexpr bool kOpaqueCopy = !kernels::kOwnAlpha<K>;
template <class K, bool kLocked>
[[gnu::always_inline]] inline void BlendAndStorePair(uint16_t* d, const uint16_t* s, uint32_t a0,
                                                     uint32_t a1) {
  if constexpr (kOpaqueCopy<K>) {
    if ((d[3] & d[7]) == kFullAlpha) return BlendAndStorePairOver<K, kLocked, true>(d, s, a0, a1);
  }
  BlendAndStorePairOver<K, kLocked, false>(d, s, a0, a1);
}

// The HSL modes on four pixels: the float HSL pair in four lanes (one pixel
// each), the double parts in two pairs. The premultiplied source is not
// read by these modes, so it is not formed.
template <class K>
constexpr bool kQuadHsl = kernels::kHslMode<K>;

template <class K, bool kLocked>
[[gnu::always_inline]] inline void BlendAndStoreHslQuad(uint16_t* d, const uint16_t* s,
                                                        const uint32_t a[4]) {
  using core::hsl::F4;
  using pair::V2;
  const pair::Planes src[2] = {pair::Split(s), pair::Split(s + 8)};
  const pair::Planes dst[2] = {pair::Split(d), pair::Split(d + 8)};
  const V2 sa[2] = {pair::Alphas(a[0], a[1]), pair::Alphas(a[2], a[3])};
  const V2 da[2] = {pair::Alphas(d[3], d[7]), pair::Alphas(d[11], d[15])};
  const pair::Premultiplied D[2] = {pair::Premultiply(dst[0], da[0]),
                                    pair::Premultiply(dst[1], da[1])};
  // Straight source c / 65280 and float(D), one pixel per lane.
  auto straight = [](__m128i channel) {
    return F4(_mm_div_ps(_mm_cvtepi32_ps(channel), _mm_set1_ps(65280.0f)));
  };
  auto narrow = [](V2 lo, V2 hi) {
    return F4(_mm_movelh_ps(_mm_cvtpd_ps(lo.v), _mm_cvtpd_ps(hi.v)));
  };
  kernels::HslOf<F4> sh{0.0f, 0.0f, 0.0f}, dh{0.0f, 0.0f, 0.0f};
  core::RGBToHSLx4(straight(_mm_unpacklo_epi64(src[0].c01, src[1].c01)),
                   straight(_mm_unpackhi_epi64(src[0].c01, src[1].c01)),
                   straight(_mm_unpacklo_epi64(src[0].c23, src[1].c23)), sh.h, sh.s, sh.l);
  if constexpr (kernels::kWeightedLum<K>) {
    dh.l = narrow(kernels::WeightedLum(D[0].c[0], D[0].c[1], D[0].c[2]),
                  kernels::WeightedLum(D[1].c[0], D[1].c[1], D[1].c[2]));
  } else {
    core::RGBToHSLx4(narrow(D[0].c[0], D[1].c[0]), narrow(D[0].c[1], D[1].c[1]),
                     narrow(D[0].c[2], D[1].c[2]), dh.h, dh.s, dh.l);
  }
  const kernels::HslOf<F4> n = K::Choose(sh, dh);
  F4 N[3] = {0.0f, 0.0f, 0.0f};
  core::HSLToRGBx4(n.h, n.s, n.l, N[0], N[1], N[2]);
  for (int p = 0; p < 2; ++p) {
    V2 R[3] = {0.0, 0.0, 0.0};
    for (int c = 0; c < 3; ++c) {
      const __m128 lanes = p == 0 ? N[c].v : _mm_movehl_ps(N[c].v, N[c].v);
      R[c] = D[p].c[c] * (1 - sa[p]) + V2(_mm_cvtps_pd(lanes)) * sa[p];
    }
    pair::Store<kLocked>(d + 8 * p, dst[p], R, da[p]);
  }
}

#else

template <class K>
constexpr bool kPairable = false;
template <class K>
constexpr bool kQuadHsl = false;

#endif

}  // namespace crv::compositing
