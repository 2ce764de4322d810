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
#include "core/merge_modes.h"

namespace crv::compositing {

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
inline void Store(uint32_t px[4], uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  px[0] = r, px[1] = g, px[2] = b;
  if constexpr (!kLocked) px[3] = a;
}

// Blend, then store: ra clamped to 0..1, each colour = trunc(clamp(R / ra) * 65280),
// alpha = trunc(ra * 65535).
template <class K, bool kLocked>
inline void BlendAndStore(uint32_t px[4], const BlendInput& in) {
  double R[3], ra;
  kernels::Blend<K>(in, R, ra);
  ra = Unit(ra);
  px[0] = ColourFromUnit(R[0] / ra);
  px[1] = ColourFromUnit(R[1] / ra);
  px[2] = ColourFromUnit(R[2] / ra);
  if constexpr (!kLocked) px[3] = AlphaFromUnit(ra);
}

// Premultiplied inputs: S = c * (sa / 65280), D = d * (da / 65280).
inline BlendInput MakeBlendInput(const uint32_t px[4], uint32_t r, uint32_t g, uint32_t b,
                                 uint32_t a, uint32_t dA) {
  BlendInput in;
  in.sa = AlphaUnit(a);
  in.da = AlphaUnit(dA);
  const double ks = PremultiplyFactor(in.sa), kd = PremultiplyFactor(in.da);
  in.S[0] = r * ks, in.S[1] = g * ks, in.S[2] = b * ks;
  in.D[0] = px[0] * kd, in.D[1] = px[1] * kd, in.D[2] = px[2] * kd;
  in.src[0] = r, in.src[1] = g, in.src[2] = b;
  return in;
}

// Stages 2..7 on px (R, G, B, A) with the source (r, g, b) at arriving alpha a0.
template <int32_t kMode, bool kRegion, bool kLocked, bool kSame>
inline void BlendPixel(uint32_t px[4], uint32_t r, uint32_t g, uint32_t b, uint32_t a0,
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
