// Effects 6 (twirl) and 49 (kaleidoscope): polar inverse maps sampled
// bilinearly through the remap frame, edges clamped. Also the in-place remap
// every smooth distortion shares.
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/effects/distort_kernels.h"

namespace crv::platform::effects {

using imaging::RemapEdge;

void RemapInPlace(uint8_t* bgra, int32_t width, int32_t height, const imaging::InverseRowMap& map,
                  RemapEdge edge) {
  const size_t bytes = size_t(width) * height * 4;
  // Left uninitialised by the allocation; the copy fills every byte.
  const std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes]);
  std::copy_n(bgra, bytes, copy.get());
  const uint8_t clear[4] = {0, 0, 0, 0};
  imaging::RemapRGBA32(copy.get(), bgra, width, height, map, edge, clear);
}

// Inside the ellipse of radii v4 % and v5 % of the half sides, a point at
// normalised radius r turns by angle * (1 - r), or (1 - r)^2 with v7 set;
// turning keeps r, so the ellipse samples only itself.
void RunTwirl(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  if (v[3] == 0) return;
  const double angle = v[3] * std::numbers::pi / 180.0;
  const double cx = width * 0.5, cy = height * 0.5;
  const double rx = std::max(0.5, cx * v[4] / 100.0), ry = std::max(0.5, cy * v[5] / 100.0);
  const bool squared = v[7] != 0;
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const double nv = (y + 0.5 - cy) / ry;
        for (int32_t x = 0; x < width; ++x) {
          const double nu = (x + 0.5 - cx) / rx;
          const double r = std::sqrt(nu * nu + nv * nv);
          double su = nu, sv = nv;
          if (r < 1.0) {
            const double fall = squared ? (1 - r) * (1 - r) : 1 - r;
            const double c = std::cos(angle * fall), s = std::sin(angle * fall);
            su = nu * c - nv * s, sv = nu * s + nv * c;
          }
          mx[x] = float(cx + su * rx - 0.5), my[x] = float(cy + sv * ry - 0.5);
        }
      },
      RemapEdge::kClamp);
}

// Mode 0 mirrors the wedge of pi / n from the centre (v3, v4) into 2n
// wedges; mode 1 repeats the wedge of 2 pi / n n times (so one segment in
// mode 1 is the image itself). No segments: nothing changes.
void RunKaleidoscope(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const int32_t n = v[5];
  const bool repeat = v[6] != 0;
  if (n <= 0 || (repeat && n == 1)) return;
  const double wedge = (repeat ? 2.0 : 1.0) * std::numbers::pi / n;
  const double cx = v[3] + 0.5, cy = v[4] + 0.5;
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const double dy = y + 0.5 - cy;
        for (int32_t x = 0; x < width; ++x) {
          const double dx = x + 0.5 - cx;
          const double r = std::sqrt(dx * dx + dy * dy);
          double t = std::atan2(dy, dx) + std::numbers::pi;  // 0..2 pi
          if (repeat) {
            t = std::fmod(t, wedge);
          } else {
            t = std::fmod(t, 2 * wedge);
            if (t > wedge) t = 2 * wedge - t;
          }
          t -= std::numbers::pi;
          mx[x] = float(cx + r * std::cos(t) - 0.5), my[x] = float(cy + r * std::sin(t) - 0.5);
        }
      },
      RemapEdge::kClamp);
}

}  // namespace crv::platform::effects
