// Effects 6 (twirl) and 49 (kaleidoscope): polar inverse maps sampled
// bilinearly through the remap frame, edges clamped. Also the in-place remap
// every smooth distortion shares.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/row_pool.h"
#include "platform/effects/distort_kernels.h"

namespace crv::platform::effects {

using imaging::RemapEdge;

namespace {

// The angle a = atan2(dy, dx) + pi (0..2 pi) is only needed for the sector m
// of `step` it falls in and the angle within that sector: a point well inside
// a sector (and, for mirrored wedges, well away from its middle line) gets
// them from a polynomial arctangent (error under 1e-5 against margins of
// 1e-4), the few near an edge from the single-precision arctangent that
// defines them, so both give the same sector and branch.
struct Sector {
  int32_t m;
  double within;
};

Sector ExactSector(double dx, double dy, double step, int32_t sectors) {
  const double a = std::atan2(float(dy), float(dx)) + std::numbers::pi;  // 0..2 pi
  const int32_t m = std::clamp(int32_t(a / step), 0, sectors - 1);
  return {m, a - m * step};
}

// atan2(y, x) + pi to within 1e-5; x and y not both zero.
double QuickTurn(double y, double x) {
  constexpr double kPi = std::numbers::pi;
  const double ax = std::abs(x), ay = std::abs(y);
  const double z = std::min(ax, ay) / std::max(ax, ay), z2 = z * z;
  double t =
      z * (0.9998660 + z2 * (-0.3302995 + z2 * (0.1801410 + z2 * (-0.0851330 + z2 * 0.0208351))));
  if (ay > ax) t = kPi / 2 - t;
  if (x < 0) t = kPi - t;
  return y < 0 ? kPi - t : kPi + t;
}

Sector SectorOf(double dx, double dy, double step, double wedge, int32_t sectors, bool repeat) {
  constexpr double kMargin = 1e-4;
  if (dx == 0 && dy == 0) return ExactSector(dx, dy, step, sectors);
  const double a = QuickTurn(dy, dx);
  const int32_t m = std::clamp(int32_t(a / step), 0, sectors - 1);
  const double within = a - m * step;
  if (within < kMargin || step - within < kMargin ||
      (!repeat && std::abs(within - wedge) < kMargin))
    return ExactSector(dx, dy, step, sectors);
  return {m, within};
}

// Neighbouring pixels mostly share a sector: the edge rays of each sector
// (and, for mirrored wedges, its middle ray) let a pixel be placed in the
// previous pixel's sector by cross products alone, when it lies more than
// 2e-4 radians inside it and off the middle ray; else SectorOf decides. Only
// for sectors narrower than a half turn, where two sides bound a sector.
struct SectorRays {
  SectorRays(double step, double wedge, int32_t sectors, bool repeat)
      : usable(sectors >= 3), mirror(!repeat) {
    if (!usable) return;
    // The ray at a = k step points along angle k step - pi.
    for (int32_t k = 0; k <= sectors; ++k)
      ex.push_back(-std::cos(k * step)), ey.push_back(-std::sin(k * step));
    for (int32_t k = 0; k < sectors && mirror; ++k)
      mx.push_back(-std::cos(k * step + wedge)), my.push_back(-std::sin(k * step + wedge));
  }
  // Well inside sector m; *reflect: past its middle ray (mirrored wedges).
  bool Inside(int32_t m, double dx, double dy, bool* reflect) const {
    constexpr double kSin2 = 4e-8;  // (2e-4)^2
    const size_t k = size_t(m);
    const double r2 = dx * dx + dy * dy;
    const double from = ex[k] * dy - ey[k] * dx, to = dx * ey[k + 1] - dy * ex[k + 1];
    if (!(from > 0 && to > 0 && from * from > kSin2 * r2 && to * to > kSin2 * r2)) return false;
    *reflect = false;
    if (!mirror) return true;
    const double side = mx[k] * dy - my[k] * dx;
    if (side * side <= kSin2 * r2) return false;
    *reflect = side > 0;
    return true;
  }
  bool usable, mirror;
  std::vector<double> ex, ey, mx, my;
};

// Whether some p[i] lies below lo or above hi. A NaN counts only in the
// first place, as for a running minimum and maximum seeded there.
bool AnyOutside(const float* p, int32_t n, float lo, float hi) {
  if (n <= 0) return false;
  if (!(p[0] == p[0])) return true;
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 vlo = _mm_set1_ps(lo), vhi = _mm_set1_ps(hi);
  __m128 out = _mm_setzero_ps();
  for (; i + 4 <= n; i += 4) {
    const __m128 v = _mm_loadu_ps(p + i);
    out = _mm_or_ps(out, _mm_or_ps(_mm_cmplt_ps(v, vlo), _mm_cmpgt_ps(v, vhi)));
  }
  if (_mm_movemask_ps(out) != 0) return true;
#endif
  bool outside = false;
  for (; i < n; ++i) outside |= (p[i] < lo) | (p[i] > hi);
  return outside;
}

// p[i] = std::clamp(p[i], lo, hi) for every i. maxps(a, b) is a > b ? a : b
// and minps(a, b) is a < b ? a : b, so with the bounds first a NaN and a
// negative zero come through exactly as std::clamp leaves them.
void ClampAll(float* p, int32_t n, float lo, float hi) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 vlo = _mm_set1_ps(lo), vhi = _mm_set1_ps(hi);
  for (; i + 4 <= n; i += 4)
    _mm_storeu_ps(p + i, _mm_min_ps(vhi, _mm_max_ps(vlo, _mm_loadu_ps(p + i))));
#endif
  for (; i < n; ++i) p[i] = std::clamp(p[i], lo, hi);
}

}  // namespace

void RemapInPlace(uint8_t* bgra, int32_t width, int32_t height, const imaging::InverseRowMap& map,
                  RemapEdge edge) {
  const ImageCopy copy(bgra, width, height);
  const uint8_t clear[4] = {0, 0, 0, 0};
  // Positions are brought near the image before sampling: the sampler keeps
  // coordinates in 16 bits, so far positions would otherwise be cut short
  // rather than clamped or wrapped. Rows already near the image (most) are
  // only scanned.
  const auto bound = [edge](float* p, int32_t n, float size) {
    if (!AnyOutside(p, n, -2.0f, size + 1)) return;
    if (edge == RemapEdge::kWrap) {
      for (int32_t i = 0; i < n; ++i) p[i] -= std::floor(p[i] / size) * size;
    } else if (edge == RemapEdge::kClamp) {
      ClampAll(p, n, 0.0f, size - 1);
    } else {
      ClampAll(p, n, -2.0f, size + 1);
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
  // Column x and its mirror width - 1 - x lie at exactly opposite nu (the
  // offsets from the centre are halves, so negating them is exact), hence at
  // the same radius and turn: one cosine and sine serve both.
  // Outside the ellipse a pixel maps to itself through the same formula:
  // its column's position comes from a table.
  std::vector<double> nus(static_cast<size_t>(width));
  std::vector<float> still(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) {
    nus[size_t(x)] = (x + 0.5 - cx) / rx;
    still[size_t(x)] = float(cx + nus[size_t(x)] * rx - 0.5);
  }
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const double nv = (y + 0.5 - cy) / ry;
        const auto put = [&](int32_t x, double su, double sv) {
          mx[x] = float(cx + su * rx - 0.5), my[x] = float(cy + sv * ry - 0.5);
        };
        std::copy(still.begin(), still.end(), mx);
        std::fill_n(my, width, float(cy + nv * ry - 0.5));
        if (nv * nv >= 1.0) return;  // r2 >= 1 on the whole row
        for (int32_t x = 0; x < (width + 1) / 2; ++x) {
          const int32_t xm = width - 1 - x;
          const double nu = nus[size_t(x)];
          const double r2 = nu * nu + nv * nv;
          if (r2 < 1.0) {
            const double r = std::sqrt(r2);
            const float turn = float(angle * (squared ? (1 - r) * (1 - r) : 1 - r));
            const double c = std::cos(turn), s = std::sin(turn);
            put(x, nu * c - nv * s, nu * s + nv * c);
            put(xm, -nu * c - nv * s, -nu * s + nv * c);
          }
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
  const SectorRays rays(step, wedge, sectors, repeat);
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const double dy = y + 0.5 - cy;
        int32_t last = -1;  // the sector of the previous pixel, if known
        for (int32_t x = 0; x < width; ++x) {
          const double dx = x + 0.5 - cx;
          int32_t m;
          bool reflect;
          if (last < 0 || !rays.Inside(last, dx, dy, &reflect)) {
            const Sector sector = SectorOf(dx, dy, step, wedge, sectors, repeat);
            m = sector.m, reflect = !repeat && sector.within > wedge;
            if (rays.usable) last = m;
          } else {
            m = last;
          }
          double sx, sy;
          if (reflect) {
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
