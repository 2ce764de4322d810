// Effects 50 (zoom) and 54 (tilt): projective inverse maps sampled bilinearly
// through the remap frame.
#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/effects/distort_kernels.h"

namespace crv::platform::effects {

using imaging::RemapEdge;

// Scale v3 percent about a centre moved by v4, v5 per mille of the half
// sides; outside the image is transparent, or with v7 the image repeats.
void RunZoom(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  if (v[3] == 100) return;
  const double inv = 100.0 / v[3];
  const double cx = width * 0.5 * (1 + v[4] / 1000.0), cy = height * 0.5 * (1 + v[5] / 1000.0);
  // The column positions are the same on every row.
  std::vector<float> columns(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) columns[size_t(x)] = float(cx + (x + 0.5 - cx) * inv - 0.5);
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const float sy = float(cy + (y + 0.5 - cy) * inv - 0.5);
        std::copy(columns.begin(), columns.end(), mx);
        std::fill_n(my, width, sy);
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
  std::vector<double> nus(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) nus[size_t(x)] = (x + 0.5 - hx) / hx;
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const double nv = (y + 0.5 - hy) / hy, kv = ky * nv;
        int32_t x = 0;
#if defined(__SSE2__)
        // Two pixels at a time, the same operations in the same order.
        const __m128d one = _mm_set1_pd(1), half = _mm_set1_pd(0.5), vkx = _mm_set1_pd(kx),
                      vkv = _mm_set1_pd(kv), vhx = _mm_set1_pd(hx), vhy = _mm_set1_pd(hy),
                      vnv = _mm_set1_pd(nv);
        for (; x + 2 <= width; x += 2) {
          const __m128d nu = _mm_loadu_pd(nus.data() + x);
          const __m128d d = _mm_add_pd(_mm_add_pd(one, _mm_mul_pd(vkx, nu)), vkv);
          const __m128d sx = _mm_sub_pd(_mm_add_pd(vhx, _mm_mul_pd(_mm_div_pd(nu, d), vhx)), half);
          const __m128d sy = _mm_sub_pd(_mm_add_pd(vhy, _mm_mul_pd(_mm_div_pd(vnv, d), vhy)), half);
          _mm_storel_pi(reinterpret_cast<__m64*>(mx + x), _mm_cvtpd_ps(sx));
          _mm_storel_pi(reinterpret_cast<__m64*>(my + x), _mm_cvtpd_ps(sy));
        }
#endif
        for (; x < width; ++x) {
          const double nu = nus[size_t(x)];
          const double d = 1 + kx * nu + kv;  // at least 0.2
          mx[x] = float(hx + nu / d * hx - 0.5), my[x] = float(hy + nv / d * hy - 0.5);
        }
      },
      RemapEdge::kFill);
}

}  // namespace crv::platform::effects
