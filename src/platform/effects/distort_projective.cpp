// Effects 50 (zoom) and 54 (tilt): projective inverse maps sampled bilinearly
// through the remap frame.
#include <cmath>

#include "platform/effects/distort_kernels.h"

namespace crv::platform::effects {

using imaging::RemapEdge;

// Scale v3 percent about a centre moved by v4, v5 per mille of the half
// sides; outside the image is transparent, or with v7 the image repeats.
void RunZoom(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  if (v[3] == 100) return;
  const double inv = 100.0 / v[3];
  const double cx = width * 0.5 * (1 + v[4] / 1000.0), cy = height * 0.5 * (1 + v[5] / 1000.0);
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const float sy = float(cy + (y + 0.5 - cy) * inv - 0.5);
        for (int32_t x = 0; x < width; ++x)
          mx[x] = float(cx + (x + 0.5 - cx) * inv - 0.5), my[x] = sy;
      },
      v[7] != 0 ? RemapEdge::kWrap : RemapEdge::kFill);
}

// The image seen on a plane tilted about its horizontal axis (v3) and its
// vertical axis (v4), each -1000..1000: at centre-relative coordinates u, v
// in -1..1 the source is (u, v) / (1 + kx u + ky v) with k = value / 2500,
// so the near side grows and the far side shrinks. Outside is transparent.
void RunTilt(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  if (v[3] == 0 && v[4] == 0) return;
  const double kx = v[4] / 2500.0, ky = v[3] / 2500.0;
  const double hx = width * 0.5, hy = height * 0.5;
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const double nv = (y + 0.5 - hy) / hy;
        for (int32_t x = 0; x < width; ++x) {
          const double nu = (x + 0.5 - hx) / hx;
          const double d = 1 + kx * nu + ky * nv;  // at least 0.2
          mx[x] = float(hx + nu / d * hx - 0.5), my[x] = float(hy + nv / d * hy - 0.5);
        }
      },
      RemapEdge::kFill);
}

}  // namespace crv::platform::effects
