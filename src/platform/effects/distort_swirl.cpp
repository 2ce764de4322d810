// Effects 6 (twirl) and 49 (kaleidoscope): polar inverse maps sampled
// bilinearly through the remap frame, edges clamped. Also the in-place remap
// every smooth distortion shares.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "core/row_pool.h"
#include "platform/effects/distort_kernels.h"

namespace crv::platform::effects {

using imaging::RemapEdge;

std::unique_ptr<uint8_t[]> CopyOfImage(const uint8_t* bgra, int32_t width, int32_t height) {
  const size_t rowBytes = size_t(width) * 4;
  // Left uninitialised by the allocation; the copy fills every byte, band by
  // band on the pool (so the new pages are touched in parallel too).
  std::unique_ptr<uint8_t[]> copy(new uint8_t[rowBytes * height]);
  core::ParallelRows(height, 64, [&](int32_t y0, int32_t y1) {
    std::memcpy(copy.get() + rowBytes * y0, bgra + rowBytes * y0, rowBytes * (y1 - y0));
  });
  return copy;
}

void RemapInPlace(uint8_t* bgra, int32_t width, int32_t height, const imaging::InverseRowMap& map,
                  RemapEdge edge) {
  const std::unique_ptr<uint8_t[]> copy = CopyOfImage(bgra, width, height);
  const uint8_t clear[4] = {0, 0, 0, 0};
  // Positions are brought near the image before sampling: the sampler keeps
  // coordinates in 16 bits, so far positions would otherwise be cut short
  // rather than clamped or wrapped. Rows already near the image (most) are
  // only scanned.
  const auto bound = [edge](float* p, int32_t n, float size) {
    float lo = p[0], hi = p[0];
    for (int32_t i = 1; i < n; ++i) lo = std::min(lo, p[i]), hi = std::max(hi, p[i]);
    if (lo >= -2.0f && hi <= size + 1) return;
    for (int32_t i = 0; i < n; ++i) {
      if (edge == RemapEdge::kWrap)
        p[i] -= std::floor(p[i] / size) * size;
      else if (edge == RemapEdge::kClamp)
        p[i] = std::clamp(p[i], 0.0f, size - 1);
      else
        p[i] = std::clamp(p[i], -2.0f, size + 1);
    }
  };
  const auto bounded = [&](int32_t y, float* mx, float* my) {
    map(y, mx, my);
    bound(mx, width, float(width));
    bound(my, width, float(height));
  };
  imaging::RemapRGBA32(copy.get(), bgra, width, height, bounded, edge, clear);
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
          const double r2 = nu * nu + nv * nv;
          double su = nu, sv = nv;
          if (r2 < 1.0) {
            const double r = std::sqrt(r2);
            const float turn = float(angle * (squared ? (1 - r) * (1 - r) : 1 - r));
            const double c = std::cos(turn), s = std::sin(turn);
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
  // Turns by whole wedges: sector m of a point at angle a (from -pi) maps back
  // by a rotation of -m wedges (repeat), or of -2m wedges or a reflection
  // about the line at (m + 1) wedges (mirror), so only the sector needs an
  // angle. cos and sin of k wedges for k = 0..2n + 2.
  std::vector<double> cs(size_t(2 * n + 3)), sn(size_t(2 * n + 3));
  for (int32_t k = 0; k < 2 * n + 3; ++k)
    cs[size_t(k)] = std::cos(k * wedge), sn[size_t(k)] = std::sin(k * wedge);
  const double step = repeat ? wedge : 2 * wedge;
  const int32_t sectors = n;  // of `step` each in a full turn
  const double cx = v[3] + 0.5, cy = v[4] + 0.5;
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const double dy = y + 0.5 - cy;
        for (int32_t x = 0; x < width; ++x) {
          const double dx = x + 0.5 - cx;
          const double a = std::atan2(float(dy), float(dx)) + std::numbers::pi;  // 0..2 pi
          const int32_t m = std::clamp(int32_t(a / step), 0, sectors - 1);
          const double within = a - m * step;
          double sx, sy;
          if (!repeat && within > wedge) {
            const size_t k = size_t(2 * (m + 1));  // reflection: cos, sin of twice the line
            sx = dx * cs[k] + dy * sn[k], sy = dx * sn[k] - dy * cs[k];
          } else {
            const size_t k = size_t(repeat ? m : 2 * m);  // rotation by -k wedges
            sx = dx * cs[k] + dy * sn[k], sy = -dx * sn[k] + dy * cs[k];
          }
          mx[x] = float(cx + sx - 0.5), my[x] = float(cy + sy - 0.5);
        }
      },
      RemapEdge::kClamp);
}

}  // namespace crv::platform::effects
