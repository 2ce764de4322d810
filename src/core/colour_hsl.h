// The single-precision HSL pair, inline so the HSL blend modes fold it into
// their pixel loops. Branch-free: every side of each choice is computed and
// one is picked, so random colours cost no mispredicted branches. The three
// hue channels and the three hue distances each run in the lanes of one SSE
// register; every lane does the scalar formula's IEEE operations in the same
// order, so the results are those of the scalar code bit for bit.
#pragma once

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace crv::core {

// Forced inline: the blend modes call the pair per pixel, twice for RGBToHSLf.
#define CRV_HSL_INLINE [[gnu::always_inline]] inline

namespace hsl {

constexpr float kSixthF = 0.16666667f;

// Three (or four) floats, one per lane.
#if defined(__SSE2__)
struct F4 {
  __m128 v;
  F4(__m128 x) : v(x) {}
  F4(float x) : v(_mm_set1_ps(x)) {}
};
struct M4 {
  __m128 m;
};
inline F4 operator+(F4 a, F4 b) { return _mm_add_ps(a.v, b.v); }
inline F4 operator-(F4 a, F4 b) { return _mm_sub_ps(a.v, b.v); }
inline F4 operator*(F4 a, F4 b) { return _mm_mul_ps(a.v, b.v); }
inline F4 operator/(F4 a, F4 b) { return _mm_div_ps(a.v, b.v); }
inline M4 operator<(F4 a, F4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline M4 operator>(F4 a, F4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline M4 operator==(F4 a, F4 b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
inline F4 Pick(M4 c, F4 a, F4 b) {
  return _mm_or_ps(_mm_and_ps(c.m, a.v), _mm_andnot_ps(c.m, b.v));
}
// max and min of non-NaN lanes, as std::max / std::min give them.
inline F4 Max(F4 a, F4 b) { return _mm_max_ps(a.v, b.v); }
inline F4 Min(F4 a, F4 b) { return _mm_min_ps(a.v, b.v); }
inline F4 Lanes(float a, float b, float c) { return _mm_set_ps(0.0f, c, b, a); }
inline float Lane(F4 x, int i) {
  alignas(16) float o[4];
  _mm_store_ps(o, x.v);
  return o[i];
}
// c ? a : b on scalars without a branch.
inline float Pick(bool c, float a, float b) {
  const __m128 m = _mm_castsi128_ps(_mm_set1_epi32(c ? -1 : 0));
  return _mm_cvtss_f32(_mm_or_ps(_mm_and_ps(m, _mm_set_ss(a)), _mm_andnot_ps(m, _mm_set_ss(b))));
}
#else
struct F4 {
  float v[3];
  F4(float x) : v{x, x, x} {}
  F4(float a, float b, float c) : v{a, b, c} {}
};
struct M4 {
  bool m[3];
};
#define CRV_HSL_LANES(op)                                            \
  inline F4 operator op(F4 a, F4 b) {                                \
    return F4(a.v[0] op b.v[0], a.v[1] op b.v[1], a.v[2] op b.v[2]); \
  }
CRV_HSL_LANES(+)
CRV_HSL_LANES(-)
CRV_HSL_LANES(*)
CRV_HSL_LANES(/)
#undef CRV_HSL_LANES
inline M4 operator<(F4 a, F4 b) { return {{a.v[0] < b.v[0], a.v[1] < b.v[1], a.v[2] < b.v[2]}}; }
inline M4 operator>(F4 a, F4 b) { return {{a.v[0] > b.v[0], a.v[1] > b.v[1], a.v[2] > b.v[2]}}; }
inline F4 Pick(M4 c, F4 a, F4 b) {
  return F4(c.m[0] ? a.v[0] : b.v[0], c.m[1] ? a.v[1] : b.v[1], c.m[2] ? a.v[2] : b.v[2]);
}
inline F4 Lanes(float a, float b, float c) { return F4(a, b, c); }
inline float Lane(F4 x, int i) { return x.v[i]; }
inline float Pick(bool c, float a, float b) { return c ? a : b; }
#endif

// One HSL channel from the ramp ends m1, m2 at hue degrees h (wrapped once
// into 0..360): rising m1 + (m2 - m1) h / 60 below 60, m2 below 180, falling
// m1 + (m2 - m1) (240 - h) / 60 below 240, else m1.
template <class T>
CRV_HSL_INLINE T HueToChannel(T m1, T m2, T h) {
  h = Pick(h > T(360.0f), h - T(360.0f), Pick(h < T(0.0f), h + T(360.0f), h));
  const T rise = m1 + (m2 - m1) * h / T(60.0f);
  const T fall = m1 + (m2 - m1) * (T(240.0f) - h) / T(60.0f);
  return Pick(h < T(60.0f), rise, Pick(h < T(180.0f), m2, Pick(h < T(240.0f), fall, m1)));
}

}  // namespace hsl

// L = (max + min) / 2; S = d / (max + min) below L = 0.5, else d / (2 - max - min);
// with dC = ((max - C) / 6 + d / 2) / d the hue is read off the maximum channel.
// Channels 0..1 in, H in degrees 0..360, S and L in 0..1.
CRV_HSL_INLINE void RGBToHSLf(float r, float g, float b, float& h, float& s, float& l) {
  using namespace hsl;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const float d = mx - mn;
  l = (mx + mn) / 2.0f;
  if (d == 0.0f) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  s = d / Pick(l < 0.5f, mx + mn, 2.0f - mx - mn);
  const F4 dC = ((F4(mx) - Lanes(r, g, b)) * F4(kSixthF) + F4(d / 2.0f)) / F4(d);
  const float dR = Lane(dC, 0), dG = Lane(dC, 1), dB = Lane(dC, 2);
  float hh = Pick(r == mx, dB - dG, Pick(g == mx, 1.0f / 3.0f + dR - dB, 2.0f / 3.0f + dG - dR));
  hh = Pick(hh < 0.0f, hh + 1.0f, hh);
  hh = Pick(hh > 1.0f, hh - 1.0f, hh);
  h = hh * 360.0f;
}

// One HSL channel from the two ramp ends m1, m2 at hue degrees.
inline float HueToChannelf(float m1, float m2, float hue) {
  return hsl::HueToChannel<float>(m1, m2, hue);
}

// m2 = L(1 + S) below L = 0.5, else L + S - SL; m1 = 2L - m2; channels at H + 120, H, H - 120.
CRV_HSL_INLINE void HSLToRGBf(float h, float s, float l, float& r, float& g, float& b) {
  using namespace hsl;
  if (s == 0.0f) {
    r = g = b = l;
    return;
  }
  const float m2 = Pick(l < 0.5f, l * (1.0f + s), (l + s) - s * l);
  const float m1 = 2.0f * l - m2;
  const F4 c = HueToChannel<F4>(F4(m1), F4(m2), Lanes(h + 120.0f, h, h - 120.0f));
  r = Lane(c, 0), g = Lane(c, 1), b = Lane(c, 2);
}

#if defined(__SSE2__)
// Four colours at once, one per lane, through the pair above: each lane runs
// the same operations as RGBToHSLf and HSLToRGBf on NaN-free inputs, so the
// results are theirs bit for bit (the one-colour shortcuts are picked, not taken).
CRV_HSL_INLINE void RGBToHSLx4(hsl::F4 r, hsl::F4 g, hsl::F4 b, hsl::F4& h, hsl::F4& s,
                               hsl::F4& l) {
  using namespace hsl;
  const F4 mx = Max(Max(r, g), b), mn = Min(Min(r, g), b);
  const F4 d = mx - mn;
  l = (mx + mn) / F4(2.0f);
  const M4 grey = d == F4(0.0f);
  const F4 sat = d / Pick(l < F4(0.5f), mx + mn, F4(2.0f) - mx - mn);
  const F4 half = d / F4(2.0f);
  const F4 dR = ((mx - r) * F4(kSixthF) + half) / d;
  const F4 dG = ((mx - g) * F4(kSixthF) + half) / d;
  const F4 dB = ((mx - b) * F4(kSixthF) + half) / d;
  F4 hh =
      Pick(r == mx, dB - dG, Pick(g == mx, F4(1.0f / 3.0f) + dR - dB, F4(2.0f / 3.0f) + dG - dR));
  hh = Pick(hh < F4(0.0f), hh + F4(1.0f), hh);
  hh = Pick(hh > F4(1.0f), hh - F4(1.0f), hh);
  h = Pick(grey, F4(0.0f), hh * F4(360.0f));
  s = Pick(grey, F4(0.0f), sat);
}

CRV_HSL_INLINE void HSLToRGBx4(hsl::F4 h, hsl::F4 s, hsl::F4 l, hsl::F4& r, hsl::F4& g,
                               hsl::F4& b) {
  using namespace hsl;
  const M4 grey = s == F4(0.0f);
  const F4 m2 = Pick(l < F4(0.5f), l * (F4(1.0f) + s), (l + s) - s * l);
  const F4 m1 = F4(2.0f) * l - m2;
  r = Pick(grey, l, HueToChannel<F4>(m1, m2, h + F4(120.0f)));
  g = Pick(grey, l, HueToChannel<F4>(m1, m2, h));
  b = Pick(grey, l, HueToChannel<F4>(m1, m2, h - F4(120.0f)));
}
#endif

#undef CRV_HSL_INLINE

}  // namespace crv::core
