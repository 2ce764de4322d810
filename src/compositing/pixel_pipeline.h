// The per-pixel algorithm after the skip test: alpha-mode transform, opacity,
// transparent destination, trivial cases, blend and store. One template
// serves CRV_MergePixel and MergeRGBA64; the mode and the per-call flags are
// template parameters, so the pixel loop tests none of them.
//   kRegion  the region merge: the transparent-destination test uses the mode
//            the merge was called with (not the switched one), and mode 46's
//            dark side is single precision
//   kLocked  the destination alpha is never written
//   kSame    the same-mode variant of the alpha transform
#pragma once

#include <cstdint>

#include "compositing/alpha_modes.h"
#include "compositing/blend_kernels.h"
#include "compositing/fixed_point.h"
#include "compositing/merge_pixel.h"
#include "compositing/unit_tables.h"
#include "core/merge_modes.h"

namespace crv::compositing {

// The pipeline must fold into each row loop; a call per pixel costs more than the blend.
#define CRV_PIXEL_INLINE [[gnu::always_inline]] inline

// The kernel of each mode number, from the mode list; 31 blends as Normal.
template <int32_t kMode>
struct KernelOf {
  using type = kernels::NORMAL;
};
#define CRV_KERNEL_OF(n, name, constant, tag) \
  template <>                                 \
  struct KernelOf<n> {                        \
    using type = kernels::tag;                \
  };
CRV_MERGE_MODES(CRV_KERNEL_OF)
#undef CRV_KERNEL_OF

constexpr bool ClearsEmptyDestination(int32_t mode) {
  return mode == 20 || mode == 21 || mode == 27 || mode == 28 || mode == 29;
}
// Alpha modes whose transform may switch the blend to Multiply or Texturize2.
constexpr bool CanSwitchBlend(int32_t mode) {
  return mode == 40 || mode == 41 || mode == 42 || mode == 44 || mode == 48 || mode == 49;
}

template <bool kLocked>
CRV_PIXEL_INLINE void Store(uint32_t px[4], uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  px[0] = r, px[1] = g, px[2] = b;
  if constexpr (!kLocked) px[3] = a;
}

// Blend, then store: ra clamped to 0..1, each colour = trunc(clamp(R / ra) * 65280),
// alpha = trunc(ra * 65535). R / 1 is R, so a full ra skips the divisions.
template <class K, bool kLocked>
CRV_PIXEL_INLINE void BlendAndStore(uint32_t px[4], const BlendInput& in) {
  double R[3], ra;
  kernels::Blend<K>(in, R, ra);
  ra = Unit(ra);
  if (ra != 1.0) R[0] /= ra, R[1] /= ra, R[2] /= ra;
  px[0] = ColourFromUnit(R[0]);
  px[1] = ColourFromUnit(R[1]);
  px[2] = ColourFromUnit(R[2]);
  if constexpr (!kLocked) px[3] = AlphaFromUnit(ra);
}

// Premultiplied inputs: S = c * sa / 65280, D = d * da / 65280; the alpha
// fractions come from the exact table. A full alpha is computed too
// (c * 1 / 65280): one division costs less than three loads from a 512 KB
// table at random colours.
CRV_PIXEL_INLINE void Premultiply3(double out[3], uint32_t c0, uint32_t c1, uint32_t c2,
                                   double unit) {
#if defined(__SSE2__)
  // Two lanes of the same c * unit / 65280, one division instruction.
  const __m128d full = _mm_set1_pd(double(kFullColour));
  const __m128d c01 = _mm_set_pd(double(c1), double(c0));
  _mm_storeu_pd(out, _mm_div_pd(_mm_mul_pd(c01, _mm_set1_pd(unit)), full));
  out[2] = Premultiply(c2, unit);
#else
  out[0] = Premultiply(c0, unit), out[1] = Premultiply(c1, unit), out[2] = Premultiply(c2, unit);
#endif
}
CRV_PIXEL_INLINE BlendInput MakeBlendInput(const uint32_t px[4], uint32_t r, uint32_t g, uint32_t b,
                                           uint32_t a, uint32_t dA) {
  BlendInput in;
  in.sa = kUnits.alpha[a & 0xFFFF];
  in.da = kUnits.alpha[dA & 0xFFFF];
  Premultiply3(in.S, r, g, b, in.sa);
  Premultiply3(in.D, px[0], px[1], px[2], in.da);
  in.src[0] = r, in.src[1] = g, in.src[2] = b;
  return in;
}

// Stages 2..7 on px (R, G, B, A) with the source (r, g, b) at arriving alpha a0.
template <int32_t kMode, bool kRegion, bool kLocked, bool kSame>
CRV_PIXEL_INLINE void BlendPixel(uint32_t px[4], uint32_t r, uint32_t g, uint32_t b, uint32_t a0,
                                 uint32_t opacity, const AlphaModeParams& p) {
  using K = typename KernelOf<kMode>::type;
  Shaped s{r, g, b, a0, kMode, false};
  if constexpr (kMode >= core::kFirstAlphaMode) {
    if constexpr (kSame)
      ShapeSame(kMode, s, a0, p);
    else
      ShapeFirst(kMode, s, a0, p, kRegion);
  }
  const uint32_t a = ApplyOpacity(s.a, opacity);

  const uint32_t dA = s.emptyDst ? 0 : px[3];
  if (dA == 0) {
    const bool clears = kRegion ? ClearsEmptyDestination(kMode) : ClearsEmptyDestination(s.blendAs);
    if (clears || a == 0)
      Store<kLocked>(px, 0, 0, 0, 0);
    else
      Store<kLocked>(px, s.r, s.g, s.b, a);
    return;
  }
  if (a == 0) return;
  if constexpr (kMode == core::MERGE_NORMAL) {
    if (a >= kOpaqueFrom) return Store<kLocked>(px, s.r, s.g, s.b, a);
  }
  if constexpr (kernels::kKeepsDestination<K>) return;  // D / da * da: exactly the destination

  const BlendInput in = MakeBlendInput(px, s.r, s.g, s.b, a, dA);
  if constexpr (CanSwitchBlend(kMode)) {
    if (s.blendAs == core::MERGE_MULTIPLY) return BlendAndStore<kernels::MULTIPLY, kLocked>(px, in);
    if (s.blendAs == core::MERGE_TEXTURIZE2)
      return BlendAndStore<kernels::TEXTURIZE2, kLocked>(px, in);
  }
  BlendAndStore<K, kLocked>(px, in);
}

}  // namespace crv::compositing
