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
#include "platform/effects/distort_maps.h"
#include "platform/effects/distort_rows.h"
#include "platform/effects/distort_sine.h"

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
// (and, for mirrored wedges, its middle ray) tell by cross products alone
// whether a pixel lies more than 2e-4 radians inside a given sector and off
// its middle ray, where SectorOf gives that sector and side too. Only for
// sectors narrower than a half turn, where two sides bound a sector.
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

RemapCapture& Capture() {
  static RemapCapture capture;
  return capture;
}

}  // namespace

void SetRemapCaptureForBenchmarks(RemapCapture capture) { Capture() = std::move(capture); }

void RemapInPlace(uint8_t* bgra, int32_t width, int32_t height, const imaging::InverseRowMap& map,
                  RemapEdge edge) {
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
  if (Capture()) return Capture()(bounded, edge);
  const ImageCopy copy(bgra, width, height);
  imaging::RemapRGBA32(copy.get(), bgra, width, height, bounded, edge, clear);
}

TwirlMap::TwirlMap(double angle, double rx, double ry, bool squared, int32_t width, int32_t height)
    : angle_(angle),
      cx_(width * 0.5),
      cy_(height * 0.5),
      rx_(rx),
      ry_(ry),
      squared_(squared),
      width_(width) {
  // The spare column keeps two-at-a-time reads inside the table.
  for (int32_t x = 0; x <= width; ++x) nus_.push_back((x + 0.5 - cx_) / rx);
  for (int32_t x = 0; x < width; ++x) still_.push_back(float(cx_ + nus_[size_t(x)] * rx - 0.5));
}

// Column x and its mirror width - 1 - x lie at exactly opposite nu (the
// offsets from the centre are halves, so negating them is exact), hence at
// the same radius and turn: one cosine and sine serve both. The left half's
// columns inside the ellipse are a run ending at the middle, as |nu| shrinks
// toward it; outside, a pixel maps to itself through the same formula, so its
// column's position comes from a table.
void TwirlMap::operator()(int32_t y, float* mx, float* my) const {
  const double nv = (y + 0.5 - cy_) / ry_, nv2 = nv * nv;
  const float still = float(cy_ + nv * ry_ - 0.5);
  const int32_t half = (width_ + 1) / 2;
  int32_t first = half, last = half;  // the first column of the run
  if (nv2 < 1.0) {                    // else r2 >= 1 on the whole row
    first = 0;
    while (first < last) {
      const int32_t mid = (first + last) / 2;
      const double nu = nus_[size_t(mid)];
      if (nu * nu + nv2 < 1.0)
        last = mid;
      else
        first = mid + 1;
    }
  }
  // The run and its mirror span columns first..width - 1 - first; the
  // columns outside keep their places (with no run, the two halves meet).
  const int32_t tail = width_ - first;
  std::copy_n(still_.begin(), first, mx);
  std::copy(still_.begin() + tail, still_.end(), mx + tail);
  FillRow(my, first, still);
  FillRow(my + tail, first, still);
  if (first >= half) return;
  int32_t x = first;
#if defined(__SSE2__)
  // Columns x and x + 1 (the second only when inside the run) and their
  // mirrors, stored last so the middle column of an odd width takes the
  // mirror's value, as the formula gives it either way.
  const __m128d vnv = _mm_set1_pd(nv), vnv2 = _mm_set1_pd(nv2), one = _mm_set1_pd(1.0),
                angle = _mm_set1_pd(angle_), vcx = _mm_set1_pd(cx_), vcy = _mm_set1_pd(cy_),
                vrx = _mm_set1_pd(rx_), vry = _mm_set1_pd(ry_), vhalf = _mm_set1_pd(0.5),
                sign = _mm_set1_pd(-0.0);
  const auto position = [&](__m128d centre, __m128d su, __m128d radius) {
    return _mm_cvtpd_ps(_mm_sub_pd(_mm_add_pd(centre, _mm_mul_pd(su, radius)), vhalf));
  };
  for (; x < half; x += 2) {
    const __m128d nu = _mm_loadu_pd(nus_.data() + x), neg = _mm_xor_pd(nu, sign);
    const __m128d fall = _mm_sub_pd(one, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(nu, nu), vnv2)));
    __m128d s, c;
    SinCos2(_mm_mul_pd(angle, squared_ ? _mm_mul_pd(fall, fall) : fall), &s, &c);
    const __m128d nvs = _mm_mul_pd(vnv, s), nvc = _mm_mul_pd(vnv, c);
    const __m128 lx = position(vcx, _mm_sub_pd(_mm_mul_pd(nu, c), nvs), vrx);
    const __m128 ly = position(vcy, _mm_add_pd(_mm_mul_pd(nu, s), nvc), vry);
    // The mirrors in reversed lane order: column width - 2 - x first.
    const __m128d rneg = _mm_shuffle_pd(neg, neg, 1), rc = _mm_shuffle_pd(c, c, 1),
                  rs = _mm_shuffle_pd(s, s, 1), rnvs = _mm_shuffle_pd(nvs, nvs, 1),
                  rnvc = _mm_shuffle_pd(nvc, nvc, 1);
    const __m128 rx = position(vcx, _mm_sub_pd(_mm_mul_pd(rneg, rc), rnvs), vrx);
    const __m128 ry = position(vcy, _mm_add_pd(_mm_mul_pd(rneg, rs), rnvc), vry);
    const int32_t xm = width_ - 2 - x;
    if (x + 1 < half) {
      _mm_storel_pi(reinterpret_cast<__m64*>(mx + x), lx);
      _mm_storel_pi(reinterpret_cast<__m64*>(my + x), ly);
      _mm_storel_pi(reinterpret_cast<__m64*>(mx + xm), rx);
      _mm_storel_pi(reinterpret_cast<__m64*>(my + xm), ry);
    } else {
      _mm_store_ss(mx + x, lx);
      _mm_store_ss(my + x, ly);
      _mm_store_ss(mx + xm + 1, _mm_shuffle_ps(rx, rx, 1));
      _mm_store_ss(my + xm + 1, _mm_shuffle_ps(ry, ry, 1));
    }
  }
#endif
  for (; x < half; ++x) {
    const double nu = nus_[size_t(x)], fall = 1.0 - std::sqrt(nu * nu + nv2);
    double s, c;
    SinCos1(angle_ * (squared_ ? fall * fall : fall), &s, &c);
    const int32_t xm = width_ - 1 - x;
    mx[x] = float(cx_ + (nu * c - nv * s) * rx_ - 0.5);
    my[x] = float(cy_ + (nu * s + nv * c) * ry_ - 0.5);
    mx[xm] = float(cx_ + (-nu * c - nv * s) * rx_ - 0.5);
    my[xm] = float(cy_ + (-nu * s + nv * c) * ry_ - 0.5);
  }
}

// Inside the ellipse of radii v4 % and v5 % of the half sides, a point at
// normalised radius r turns by angle * (1 - r), or (1 - r)^2 with v7 set;
// turning keeps r, so the ellipse samples only itself.
void RunTwirl(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  if (v[3] == 0) return;
  const double angle = v[3] * std::numbers::pi / 180.0;
  const double cx = width * 0.5, cy = height * 0.5;
  const double rx = std::max(0.5, cx * v[4] / 100.0), ry = std::max(0.5, cy * v[5] / 100.0);
  const TwirlMap twirl(angle, rx, ry, v[7] != 0, width, height);
  RemapInPlace(
      bgra, width, height, [&](int32_t y, float* mx, float* my) { twirl(y, mx, my); },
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
  // Pixels x0..x1-1 of the row at dy, all in sector m.
  const auto put = [&](double dy, int32_t x0, int32_t x1, int32_t m, bool reflect, float* mx,
                       float* my) {
    // Reflection: cos, sin of twice the line; rotation by -k wedges.
    const size_t k = reflect ? size_t(2 * (m + 1)) : size_t(repeat ? m : 2 * m);
    const double ck = cs[k], sk = sn[k];
    int32_t x = x0;
#if defined(__SSE2__)
    // Two pixels at a time, the same values as below: dx is a whole number
    // (the centre lies on a pixel centre), so stepping it by two is exact;
    // the dy terms are the run's own, and -dx sk + dy ck is dy ck - dx sk.
    const __m128d vck = _mm_set1_pd(ck), vsk = _mm_set1_pd(sk), dyS = _mm_set1_pd(dy * sk),
                  dyC = _mm_set1_pd(dy * ck), vcx = _mm_set1_pd(cx), vcy = _mm_set1_pd(cy),
                  half = _mm_set1_pd(0.5), two = _mm_set1_pd(2.0);
    __m128d dx = _mm_set_pd(x0 + 1 + 0.5 - cx, x0 + 0.5 - cx);
    for (; x + 2 <= x1; x += 2, dx = _mm_add_pd(dx, two)) {
      const __m128d sx = _mm_add_pd(_mm_mul_pd(dx, vck), dyS);
      const __m128d dxs = _mm_mul_pd(dx, vsk);
      const __m128d sy = reflect ? _mm_sub_pd(dxs, dyC) : _mm_sub_pd(dyC, dxs);
      _mm_storel_pi(reinterpret_cast<__m64*>(mx + x),
                    _mm_cvtpd_ps(_mm_sub_pd(_mm_add_pd(vcx, sx), half)));
      _mm_storel_pi(reinterpret_cast<__m64*>(my + x),
                    _mm_cvtpd_ps(_mm_sub_pd(_mm_add_pd(vcy, sy), half)));
    }
#endif
    for (; x < x1; ++x) {
      const double dx = x + 0.5 - cx;
      const double sx = dx * ck + dy * sk, sy = reflect ? dx * sk - dy * ck : -dx * sk + dy * ck;
      mx[x] = float(cx + sx - 0.5), my[x] = float(cy + sy - 0.5);
    }
  };
  RemapInPlace(
      bgra, width, height,
      [&](int32_t y, float* mx, float* my) {
        const double dy = y + 0.5 - cy;
        const auto dxOf = [&](int32_t x) { return x + 0.5 - cx; };
        // Runs of one sector: a row meets the region well inside a sector
        // (or inside one half of a mirrored one) in one stretch, as both are
        // convex, so a run grows from a pixel inside it by probing ever
        // farther pixels, and shorter steps after a miss, down to one.
        for (int32_t x = 0; x < width;) {
          const Sector sector = SectorOf(dxOf(x), dy, step, wedge, sectors, repeat);
          const int32_t m = sector.m;
          const bool reflect = !repeat && sector.within > wedge;
          const auto inside = [&](int32_t at) {
            bool side;
            return rays.Inside(m, dxOf(at), dy, &side) && side == reflect;
          };
          int32_t end = x + 1;
          if (rays.usable && inside(x)) {
            for (int32_t probe = 16; end < width;) {
              const int32_t at = std::min(width - 1, end + probe - 1);
              if (inside(at)) {
                end = at + 1, probe = std::min(probe * 2, 1024);
              } else if (probe > 1) {
                probe /= 2;
              } else {
                break;
              }
            }
          }
          put(dy, x, end, m, reflect, mx, my);
          x = end;
        }
      },
      RemapEdge::kClamp);
}

}  // namespace crv::platform::effects
