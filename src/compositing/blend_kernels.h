// The blend formulas, one small pure kernel per blend mode, named by the
// kernel column of the mode list (core/merge_modes.h). All work on the
// premultiplied values of BlendInput: S and D per channel with 1.0 = full
// colour, sa and da the alphas. A separable kernel gives Channel(S, D, sa, da);
// the others give Pixel(in, R). Alpha(sa, da) overrides the result alpha
// ra = (1 - da) sa + da where a mode defines its own.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "compositing/merge_pixel.h"
#include "core/colour.h"

namespace crv::compositing::kernels {

// Channel loops are unrolled so their values stay in registers.
#define CRV_EACH_CHANNEL _Pragma("GCC unroll 3")

// The single-precision third the colour and texture averages multiply by.
constexpr double kThird = double(0.33333334f);
// Mean of a 16-bit source on the 65280 scale: (r + g + b) / (3 * 65280).
constexpr double kSourceMeanScale = 5.106209150326797e-06;

// Both sides are computed and one is picked, so random data costs no branch
// misses. Kernels are written once for a scalar and for V2, two channels in
// the lanes of one SSE2 register: each lane does the same IEEE operations,
// so the results are the same bit for bit.
[[gnu::always_inline]] inline double Pick(bool c, double a, double b) {
#if defined(__SSE2__)
  const __m128d m = _mm_castsi128_pd(_mm_set1_epi64x(c ? -1 : 0));
  return _mm_cvtsd_f64(_mm_or_pd(_mm_and_pd(m, _mm_set_sd(a)), _mm_andnot_pd(m, _mm_set_sd(b))));
#else
  return c ? a : b;
#endif
}
inline double Sqrt(double v) { return std::sqrt(v); }

#if defined(__SSE2__)
struct V2 {
  __m128d v;
  V2(__m128d x) : v(x) {}
  V2(double x) : v(_mm_set1_pd(x)) {}
};
struct M2 {
  __m128d m;
};
inline V2 operator+(V2 a, V2 b) { return _mm_add_pd(a.v, b.v); }
inline V2 operator-(V2 a, V2 b) { return _mm_sub_pd(a.v, b.v); }
inline V2 operator*(V2 a, V2 b) { return _mm_mul_pd(a.v, b.v); }
inline V2 operator/(V2 a, V2 b) { return _mm_div_pd(a.v, b.v); }
inline M2 operator<(V2 a, V2 b) { return {_mm_cmplt_pd(a.v, b.v)}; }
inline M2 operator<=(V2 a, V2 b) { return {_mm_cmple_pd(a.v, b.v)}; }
inline M2 operator>(V2 a, V2 b) { return {_mm_cmpgt_pd(a.v, b.v)}; }
inline M2 operator>=(V2 a, V2 b) { return {_mm_cmpge_pd(a.v, b.v)}; }
inline M2 operator|(M2 a, M2 b) { return {_mm_or_pd(a.m, b.m)}; }
inline V2 Pick(M2 c, V2 a, V2 b) {
  return _mm_or_pd(_mm_and_pd(c.m, a.v), _mm_andnot_pd(c.m, b.v));
}
inline V2 Sqrt(V2 a) { return _mm_sqrt_pd(a.v); }
#endif

// R = S + D (1 - sa)
struct NORMAL {
  template <class T>
  static T Channel(T S, T D, T sa, T da) {
    return S + D * (1 - sa);
  }
};
using REFLECT = NORMAL;
using GLOW = NORMAL;
using SILHOUETTE = NORMAL;

// The terms every "over" formula adds, left to right: core + S (1 - da) + D (1 - sa)
template <class T>
inline T PlusRest(T core, T S, T D, T sa, T da) {
  return core + S * (1 - da) + D * (1 - sa);
}
// The same over an opaque destination (da = 1): S (1 - 1) is +0 for the
// finite, non-negative S, and adding it changes only a core of -0 into +0,
// which + D (1 - sa) (never -0) does as well, so the sum is the same bit for bit.
template <class T>
inline T PlusRestOverOpaque(T core, T D, T sa) {
  return core + D * (1 - sa);
}
// A mode of that shape, given its core.
template <class K>
struct OverRest {
  template <class T>
  static T Channel(T S, T D, T sa, T da) {
    return PlusRest(K::Core(S, D, sa, da), S, D, sa, da);
  }
};

// R = S D + S (1 - da) + D (1 - sa)
struct MULTIPLY : OverRest<MULTIPLY> {
  template <class T>
  static T Core(T S, T D, T sa, T da) {
    return S * D;
  }
};

// R = S + D - S D
struct SCREEN {
  template <class T>
  static T Channel(T S, T D, T sa, T da) {
    return S + D - S * D;
  }
};

// R = D + S (1 - da) when D sa <= S da, else S + D (1 - sa)
struct DARKEN {
  static constexpr bool kReadsDestAlpha = true;
  template <class T>
  static T Channel(T S, T D, T sa, T da) {
    return Pick(D * sa <= S * da, D + S * (1 - da), S + D * (1 - sa));
  }
};

// R = D + S (1 - da) when S da <= D sa, else S + D (1 - sa)
struct LIGHTEN {
  static constexpr bool kReadsDestAlpha = true;
  template <class T>
  static T Channel(T S, T D, T sa, T da) {
    return Pick(S * da <= D * sa, D + S * (1 - da), S + D * (1 - sa));
  }
};

// R = S + D - 2 D sa when D sa <= S da, else S + D - 2 S da
struct DIFFERENCE {
  static constexpr bool kReadsDestAlpha = true;
  template <class T>
  static T Channel(T S, T D, T sa, T da) {
    return Pick(D * sa <= S * da, S + D - 2 * D * sa, S + D - 2 * S * da);
  }
};

// R = S da + D sa - 2 S D + S (1 - da) + D (1 - sa)
struct NEGATION : OverRest<NEGATION> {
  static constexpr bool kReadsDestAlpha = true;
  template <class T>
  static T Core(T S, T D, T sa, T da) {
    return S * da + D * sa - 2 * S * D;
  }
};
using EXCLUSION = NEGATION;

// R = (trunc(S sa 65535) op trunc(D 65535)) / 65535, op bitwise on the
// integers (below 2^31, so the lanes' signed truncation agrees).
inline uint32_t BitsOf(double v) { return uint32_t(v * 65535); }
inline double FromBits(uint32_t v) { return double(v) / 65535; }
#if defined(__SSE2__)
inline __m128i BitsOf(V2 v) { return _mm_cvttpd_epi32(_mm_mul_pd(v.v, _mm_set1_pd(65535))); }
inline V2 FromBits(__m128i v) { return _mm_div_pd(_mm_cvtepi32_pd(v), _mm_set1_pd(65535)); }
#endif
struct AND {
  template <class T>
  static T Channel(T S, T D, T sa, T da) {
    return FromBits(BitsOf(S * sa) & BitsOf(D));
  }
};
struct OR {
  template <class T>
  static T Channel(T S, T D, T sa, T da) {
    return FromBits(BitsOf(S * sa) | BitsOf(D));
  }
};
struct XOR {
  template <class T>
  static T Channel(T S, T D, T sa, T da) {
    return FromBits(BitsOf(S * sa) ^ BitsOf(D));
  }
};

// 2D >= da: sa da - 2 (da - D)(sa - S); else 2 S D; plus the rest
struct OVERLAY : OverRest<OVERLAY> {
  static constexpr bool kReadsDestAlpha = true;
  template <class T>
  static T Core(T S, T D, T sa, T da) {
    return Pick(2 * D >= da, sa * da - 2 * (da - D) * (sa - S), 2 * S * D);
  }
};

// As Overlay with the test 2S >= sa
struct HARD_LIGHT : OverRest<HARD_LIGHT> {
  static constexpr bool kReadsDestAlpha = true;
  template <class T>
  static T Core(T S, T D, T sa, T da) {
    return Pick(2 * S >= sa, sa * da - 2 * (da - D) * (sa - S), 2 * S * D);
  }
};

// m = D / da; 2S < sa: D (sa + (2S - sa)(1 - m)); 8D <= da: D (sa + (2S - sa)(1 - m)(3 - 8m));
// else D sa + (2S - sa)(sqrt(m) da - D); plus the rest
struct SOFT_LIGHT : OverRest<SOFT_LIGHT> {
  static constexpr bool kReadsDestAlpha = true;
  template <class T>
  static T Core(T S, T D, T sa, T da) {
    T m = D / da, k = 2 * S - sa;
    // low and mid in one product: low's factor (3 - 8m) is 1, and x * 1 is x.
    auto low = 2 * S < sa;
    T lowOrMid = D * (sa + k * (1 - m) * Pick(low, T(1.0), 3 - 8 * m));
    T high = D * sa + k * (Sqrt(m) * da - D);
    return Pick(low | (8 * D <= da), lowOrMid, high);
  }
};

// S da + D sa >= sa da: sa da; else D sa / (1 - S / sa); plus the rest
struct DODGE : OverRest<DODGE> {
  static constexpr bool kReadsDestAlpha = true;
  template <class T>
  static T Core(T S, T D, T sa, T da) {
    return Pick(S * da + D * sa >= sa * da, sa * da, D * sa / (1 - S / sa));
  }
};

// S da + D sa > sa da: sa (S da + D sa - sa da) / S; else 0; plus the rest.
// With S = 0 only a destination above full intensity passes the test; its
// quotient is taken as infinite, which the store clamps to full.
struct BURN : OverRest<BURN> {
  static constexpr bool kReadsDestAlpha = true;
  template <class T>
  static T Core(T S, T D, T sa, T da) {
    T over = S * da + D * sa - sa * da;
    return Pick(over > 0, Pick(S > 0, sa * over / S, T(HUGE_VAL)), T(0.0));
  }
};

// R = S + D; ra = sa + da
struct ADD {
  template <class T>
  static T Channel(T S, T D, T sa, T da) {
    return S + D;
  }
  template <class T>
  static T Alpha(T sa, T da) {
    return sa + da;
  }
};

// R = S + D - sa da; ra = sa + da
struct SUBTRACT {
  template <class T>
  static T Channel(T S, T D, T sa, T da) {
    return S + D - sa * da;
  }
  template <class T>
  static T Alpha(T sa, T da) {
    return sa + da;
  }
};

// Modes that keep the destination's coverage: ra = da
struct KeepsAlpha {
  template <class T>
  static T Alpha(T sa, T da) {
    return da;
  }
};

// R = D (1 - sa) + S + k (l - 0.5) sa, l = (D_R + D_G + D_B) * 0.33333334
inline void ColourShift(const BlendInput& in, double k, double R[3]) {
  double l = (in.D[0] + in.D[1] + in.D[2]) * kThird;
  CRV_EACH_CHANNEL
  for (int c = 0; c < 3; ++c) R[c] = in.D[c] * (1 - in.sa) + in.S[c] + k * (l - 0.5) * in.sa;
}
// k = 1
struct COLOR : KeepsAlpha {
  [[gnu::always_inline]] static void Pixel(const BlendInput& in, double R[3]) {
    ColourShift(in, 1.0, R);
  }
};
// k = 1.75
struct HARD_COLOR : KeepsAlpha {
  [[gnu::always_inline]] static void Pixel(const BlendInput& in, double R[3]) {
    ColourShift(in, 1.75, R);
  }
};

// HSL of the straight source, RGBToHSLf((r, g, b) / 65280), and of the premultiplied destination.
template <class T>
struct HslOf {
  T h, s, l;
};
using Hsl = HslOf<float>;
[[gnu::always_inline]] inline Hsl SourceHsl(const BlendInput& in) {
  Hsl o;
#if defined(__SSE2__)
  // The three c / 65280 in the lanes of one division (16-bit values convert exactly).
  alignas(16) float c[4];
  const __m128i v = _mm_set_epi32(0, int32_t(in.src[2]), int32_t(in.src[1]), int32_t(in.src[0]));
  _mm_store_ps(c, _mm_div_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(65280.0f)));
  core::RGBToHSLf(c[0], c[1], c[2], o.h, o.s, o.l);
#else
  core::RGBToHSLf(float(in.src[0]) / 65280.0f, float(in.src[1]) / 65280.0f,
                  float(in.src[2]) / 65280.0f, o.h, o.s, o.l);
#endif
  return o;
}
[[gnu::always_inline]] inline Hsl DestHsl(const BlendInput& in) {
  Hsl o;
  core::RGBToHSLf(float(in.D[0]), float(in.D[1]), float(in.D[2]), o.h, o.s, o.l);
  return o;
}
// The destination lightness Colorize keeps: (3 D_R + 4 D_G + D_B) / 8.
template <class T>
[[gnu::always_inline]] inline T WeightedLum(T dR, T dG, T dB) {
  return (3 * dR + 4 * dG + dB) / 8;
}
// R = D (1 - sa) + N sa with N = HSLToRGBf(h, s, l)
[[gnu::always_inline]] inline void MixHsl(const BlendInput& in, Hsl n, double R[3]) {
  float N[3];
  core::HSLToRGBf(n.h, n.s, n.l, N[0], N[1], N[2]);
  CRV_EACH_CHANNEL
  for (int c = 0; c < 3; ++c) R[c] = in.D[c] * (1 - in.sa) + double(N[c]) * in.sa;
}

// The HSL modes: N = HSLToRGBf of Choose(source HSL, destination HSL). The
// destination's is RGBToHSLf of D, or for Colorize only the weighted lightness.
template <class K>
constexpr bool kWeightedLum = requires {
  K::kWeightedLum;
};
template <class K>
[[gnu::always_inline]] inline void HslPixel(const BlendInput& in, double R[3]) {
  const Hsl s = SourceHsl(in);
  Hsl d{0.0f, 0.0f, 0.0f};
  if constexpr (kWeightedLum<K>)
    d.l = float(WeightedLum(in.D[0], in.D[1], in.D[2]));
  else
    d = DestHsl(in);
  MixHsl(in, K::Choose(s, d), R);
}
struct HslTag {};
template <class K>
struct HslMode : KeepsAlpha, HslTag {
  [[gnu::always_inline]] static void Pixel(const BlendInput& in, double R[3]) {
    HslPixel<K>(in, R);
  }
};
template <class K>
constexpr bool kHslMode = std::is_base_of_v<HslTag, K>;

// H, S of source; L = (3 D_R + 4 D_G + D_B) / 8
struct COLORIZE : HslMode<COLORIZE> {
  static constexpr bool kWeightedLum = true;
  template <class H>
  static H Choose(const H& s, const H& d) {
    return {s.h, s.s, d.l};
  }
};
// H of source; S, L of destination
struct HSL_HUE : HslMode<HSL_HUE> {
  template <class H>
  static H Choose(const H& s, const H& d) {
    return {s.h, d.s, d.l};
  }
};
// H of destination; S of source; L of destination
struct HSL_SAT : HslMode<HSL_SAT> {
  template <class H>
  static H Choose(const H& s, const H& d) {
    return {d.h, s.s, d.l};
  }
};
// H, S of destination; L of source
struct HSL_LUM : HslMode<HSL_LUM> {
  template <class H>
  static H Choose(const H& s, const H& d) {
    return {d.h, d.s, s.l};
  }
};
// H, S of source; L of destination
struct HSL_COLOR : HslMode<HSL_COLOR> {
  template <class H>
  static H Choose(const H& s, const H& d) {
    return {s.h, s.s, d.l};
  }
};

// E = D / da, ls = (r + g + b) * 5.106209150326797e-06,
// l1 = (E_R + E_G + E_B) * 0.33333334 + (ls - 0.5) sa: R = E + 1.75 sa (l1 - 0.5)
struct TEXTURIZE : KeepsAlpha {
  [[gnu::always_inline]] static void Pixel(const BlendInput& in, double R[3]) {
    double E[3] = {in.D[0] / in.da, in.D[1] / in.da, in.D[2] / in.da};
    double ls = double(in.src[0] + in.src[1] + in.src[2]) * kSourceMeanScale;
    double l1 = (E[0] + E[1] + E[2]) * kThird + (ls - 0.5) * in.sa;
    CRV_EACH_CHANNEL
    for (int c = 0; c < 3; ++c) R[c] = E[c] + 1.75 * in.sa * (l1 - 0.5);
  }
};
// R = E + 1.75 sa (ls - 0.5)
struct TEXTURIZE2 : KeepsAlpha {
  [[gnu::always_inline]] static void Pixel(const BlendInput& in, double R[3]) {
    double ls = double(in.src[0] + in.src[1] + in.src[2]) * kSourceMeanScale;
    CRV_EACH_CHANNEL
    for (int c = 0; c < 3; ++c) R[c] = in.D[c] / in.da + 1.75 * in.sa * (ls - 0.5);
  }
};
// R = D; ra = da: the destination stays as it is (the layer feeds the page texture).
struct TEXTURIZE3 : KeepsAlpha {
  static constexpr bool kKeepsDestination = true;
  [[gnu::always_inline]] static void Pixel(const BlendInput& in, double R[3]) {
    CRV_EACH_CHANNEL
    for (int c = 0; c < 3; ++c) R[c] = in.D[c];
  }
};

// The alpha modes reshape the source first and then blend as Normal.
using ALPHA_NORMAL = NORMAL;
using ALPHA_FILTER = NORMAL;
using ALPHA_BLACK_OUTLINE = NORMAL;
using ALPHA_OUTLINE_TINT_1 = NORMAL;
using ALPHA_OUTLINE_TINT_2 = NORMAL;
using ALPHA_INVERT = NORMAL;
using ALPHA_SHADER = NORMAL;
using ALPHA_SHADER_COLOR = NORMAL;
using ALPHA_LUM_HIGHLIGHT = NORMAL;
using ALPHA_SHADER_TEXTURE2 = NORMAL;
using ALPHA_HIGHLIGHT_TEXTURE2 = NORMAL;
using ALPHA_SMOOTH = NORMAL;
using ALPHA_SMOOTH2 = NORMAL;
using ALPHA_SMOOTH_LUM = NORMAL;
using ALPHA_SMOOTH_LUM2 = NORMAL;
using ALPHA_SMOOTH_LUM3 = NORMAL;
using ALPHA_SMOOTH_LUM4 = NORMAL;
using ALPHA_SMOOTH_LUM5 = NORMAL;
using ALPHA_OVERLAY_OUTLINE = NORMAL;
using ALPHA_HIGHLIGHT = NORMAL;
using LAYER_MASK = NORMAL;
using LUMINANCE_ALPHA = NORMAL;
using LUMINANCE_ALPHA_INVERT = NORMAL;

// ---- Applying a kernel -----------------------------------------------------

template <class K>
constexpr bool kSeparable = requires {
  K::Channel(0.0, 0.0, 0.0, 0.0);
};
template <class K>
constexpr bool kOwnAlpha = requires {
  K::Alpha(0.0, 0.0);
};
template <class K>
constexpr bool kKeepsDestination = requires {
  K::kKeepsDestination;
};
// The formula reads da beyond the rest terms S (1 - da) + D (1 - sa).
template <class K>
constexpr bool kReadsDestAlpha = requires {
  K::kReadsDestAlpha;
};
// The formula is a core plus the rest terms (OverRest).
template <class K>
constexpr bool kOverRest = requires {
  K::Core(0.0, 0.0, 0.0, 0.0);
};

#if defined(__SSE2__)
template <class K>
constexpr bool kPaired = requires {
  K::Channel(V2(0.0), V2(0.0), V2(0.0), V2(0.0));
};
#else
template <class K>
constexpr bool kPaired = false;
#endif

// R per channel and ra for one kernel.
template <class K>
[[gnu::always_inline]] inline void Blend(const BlendInput& in, double R[3], double& ra) {
  if constexpr (kPaired<K>) {
#if defined(__SSE2__)
    const V2 r01 = K::Channel(V2(_mm_loadu_pd(in.S)), V2(_mm_loadu_pd(in.D)), V2(in.sa), V2(in.da));
    _mm_storeu_pd(R, r01.v);
    R[2] = K::Channel(in.S[2], in.D[2], in.sa, in.da);
#endif
  } else if constexpr (kSeparable<K>) {
    CRV_EACH_CHANNEL
    for (int c = 0; c < 3; ++c) R[c] = K::Channel(in.S[c], in.D[c], in.sa, in.da);
  } else {
    K::Pixel(in, R);
  }
  if constexpr (kOwnAlpha<K>)
    ra = K::Alpha(in.sa, in.da);
  else
    ra = (1 - in.da) * in.sa + in.da;
}

}  // namespace crv::compositing::kernels
