#include "platform/filters/transform/mappings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/filters/transform/sparse_rows.h"

namespace crv::platform::filters {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kIdentity = std::numeric_limits<double>::quiet_NaN();

using D2 = double __attribute__((vector_size(16)));

// Both square roots at once; the same correctly rounded values as std::sqrt.
D2 Sqrt(D2 a) {
#if defined(__SSE2__)
  return _mm_sqrt_pd(a);
#else
  return D2{std::sqrt(a[0]), std::sqrt(a[1])};
#endif
}

struct Point {
  double x, y;
};

Point CentreOf(const Centre& c) {
  return {(c.width - 1) * 0.5 + c.offsetX, (c.height - 1) * 0.5 + c.offsetY};
}

InverseRowMap Identity(int32_t width) {
  return [width](int32_t y, float* mx, float* my) {
    for (int32_t x = 0; x < width; ++x) mx[x] = float(x), my[x] = float(y);
  };
}

// Columns mirrored about the centre lie at the same distance from it. Where
// the centre sits on a column or halfway between two, the columns [mid, end)
// right of it read the values of their mirrors m - x on the left.
struct Mirror {
  int32_t mid = 0, end = 0, m = 0;
  int32_t From(int32_t x) const { return x >= mid && x < end ? m - x : x; }
};

Mirror MirrorOf(int32_t width, double centre) {
  const double twice = 2 * centre;
  if (!(centre >= 0 && centre < width) || twice != std::floor(twice)) return {};
  const int32_t m = int32_t(twice);
  return {int32_t(std::floor(centre)) + 1, std::min(width, m + 1), m};
}

// compute(begin, end) over the columns that read no mirror; it may also
// write entry end.
template <class Compute>
void OwnColumns(const Mirror& mirror, int32_t width, Compute compute) {
  if (mirror.mid >= mirror.end) return compute(0, width);
  compute(0, mirror.mid);
  if (mirror.end < width) compute(mirror.end, width);
}

// The columns [lo, hi) of a row dy2 = dy^2 off the centre that can lie
// within r2 = R^2 of it, two pixels to spare; the others lie beyond.
void Inside(double centre, double dy2, double r2, int32_t width, int32_t& lo, int32_t& hi) {
  lo = hi = 0;
  if (!(dy2 < r2)) return;
  const double half = std::sqrt(r2 - dy2) + 2;
  lo = int32_t(std::clamp(std::floor(centre - half), 0.0, double(width)));
  hi = int32_t(std::clamp(std::ceil(centre + half) + 1, 0.0, double(width)));
}

// The positions o + k R(a) (dx, dy) of a row from each column's ratio k and
// turn's cosine and sine, read through the mirror, two pixels at a time;
// columns with k = NaN stay put.
inline void TurnedPositions(int32_t width, const Mirror& mirror, Point o, int32_t y,
                            const double* ks, const double* cs, const double* sn, float* mx,
                            float* my) {
  using F2 = float __attribute__((vector_size(8)));
  const double dy = y - o.y;
  const D2 rowY = D2{} + double(y);
  for (int32_t x = 0; x < width; x += 2) {
    const D2 columns{double(x), double(x + 1)}, dx = columns - o.x;
    const int32_t i = mirror.From(x), j = mirror.From(x + 1);
    const D2 k{ks[i], ks[j]}, ca{cs[i], cs[j]}, sa{sn[i], sn[j]};
    const auto moved = k == k;
    const F2 u = __builtin_convertvector(moved ? o.x + k * (dx * ca - dy * sa) : columns, F2);
    const F2 v = __builtin_convertvector(moved ? o.y + k * (dx * sa + dy * ca) : rowY, F2);
    mx[x] = u[0], my[x] = v[0];
    if (x + 1 < width) mx[x + 1] = u[1], my[x + 1] = v[1];
  }
}

// A radial map inside R: the source distance is R * scale(t) and the
// direction turns back by turn(t) radians; outside R the identity. The
// profiles are tabulated over u = sqrt(t), where even t^0.5 is smooth, and
// read back linearly, so a pixel costs two square roots and no trigonometry.
constexpr int32_t kTableSteps = 4096;

// The turn of the maps that only push along the radius.
struct NoTurn {
  double operator()(double) const { return 0; }
};
constexpr int32_t kRippleSteps = 16;

struct RadialTable {
  std::vector<float> scale, cosTurn, sinTurn;  // kTableSteps + 2 entries
};

// The table entry i and the next, weighted by w.
inline double Lerp(const std::vector<float>& table, int32_t i, double w) {
  return table[i] + (table[i + 1] - table[i]) * w;
}

// dense evaluates every pixel, for profiles that swing too fast to interpolate.
template <class Scale, class Turn>
InverseRowMap Radial(const Centre& c, double radius, Scale scale, Turn turn, bool dense = false) {
  if (!(radius >= 1)) return Identity(c.width);
  auto table = std::make_shared<RadialTable>();
  for (auto* v : {&table->scale, &table->cosTurn, &table->sinTurn}) v->resize(kTableSteps + 2);
  for (int32_t i = 0; i <= kTableSteps + 1; ++i) {
    const double u = std::min(1.0, double(i) / kTableSteps), t = u * u, a = -turn(t);
    table->scale[i] = float(scale(t)), table->cosTurn[i] = float(std::cos(a));
    table->sinTurn[i] = float(std::sin(a));
  }
  const Point o = CentreOf(c);
  const double r2 = radius * radius, inverseRadius = 1 / radius;
  auto point = [=](int32_t x, int32_t y, double& u, double& v) {
    const RadialTable& tb = *table;
    const double dx = x - o.x, dy = y - o.y, d2 = dx * dx + dy * dy;
    u = x, v = y;
    if (d2 >= r2 || d2 == 0) return;
    const double t = std::sqrt(d2) * inverseRadius, f = std::sqrt(t) * kTableSteps;
    const int32_t i = int32_t(f);
    const double w = f - i;
    const double s = Lerp(tb.scale, i, w), k = s / t;
    const double ca = Lerp(tb.cosTurn, i, w), sa = Lerp(tb.sinTurn, i, w);
    u = o.x + k * (dx * ca - dy * sa);
    v = o.y + k * (dx * sa + dy * ca);
  };
  // The same operations as point at x = 0, 4, 8, .. two at a time; the
  // identity lanes work on a harmless distance and are replaced at the end.
  auto batch = [=](int32_t y, int32_t n, double* us, double* vs) {
    const RadialTable& tb = *table;
    const double dy = y - o.y, dy2 = dy * dy;
    const D2 rowY = D2{} + double(y), inner = D2{} + r2 * 0.25;
    for (int32_t j = 0; j < n; j += 2) {
      const D2 columns{double(4 * j), double(4 * j + 4)}, dx = columns - o.x;
      const D2 d2 = dx * dx + dy2;
      const auto moved = (d2 < r2) & (d2 != 0);
      const D2 t = Sqrt(moved ? d2 : inner) * inverseRadius, f = Sqrt(t) * double(kTableSteps);
      const int32_t i0 = int32_t(f[0]), i1 = int32_t(f[1]);
      const D2 w{f[0] - i0, f[1] - i1};
      const D2 k = D2{Lerp(tb.scale, i0, w[0]), Lerp(tb.scale, i1, w[1])} / t;
      const D2 ca{Lerp(tb.cosTurn, i0, w[0]), Lerp(tb.cosTurn, i1, w[1])};
      const D2 sa{Lerp(tb.sinTurn, i0, w[0]), Lerp(tb.sinTurn, i1, w[1])};
      const D2 u = moved ? o.x + k * (dx * ca - dy * sa) : columns;
      const D2 v = moved ? o.y + k * (dx * sa + dy * ca) : rowY;
      us[j] = u[0], us[j + 1] = u[1], vs[j] = v[0], vs[j + 1] = v[1];
    }
  };
  if (!dense) return SparseRows(c.width, point, batch);
  // Every pixel, each distance once for a pair of columns mirrored about the
  // centre: the two square roots and the division two pixels at a time, the
  // table reads one by one, then the positions two pixels at a time. Identity
  // pixels (outside the radius, the centre) hold k = NaN.
  const int32_t width = c.width;
  return [=](int32_t y, float* mx, float* my) {
    const RadialTable& tb = *table;
    thread_local std::vector<double> scratch;
    const size_t stride = size_t(width) + 2;
    scratch.resize(stride * 4);
    double* const ts = scratch.data();  // then k = s / t
    double* const fs = ts + stride;     // then s
    double* const cs = fs + stride;
    double* const sn = cs + stride;
    double* const ss = fs;
    double* const ks = ts;
    const double dy = y - o.y, dy2 = dy * dy;
    int32_t lo, hi;  // the columns outside are the identity
    Inside(o.x, dy2, r2, width, lo, hi);
    auto profile = [&](int32_t begin, int32_t end) {
      const int32_t x0 = std::max(begin, lo), x1 = std::min(end, hi);
      for (int32_t x = x0; x < x1; x += 2) {
        const D2 dx = D2{double(x), double(x + 1)} - o.x;
        const D2 t = Sqrt(dx * dx + dy2) * inverseRadius;
        const D2 f = Sqrt(t) * double(kTableSteps);
        ts[x] = t[0], ts[x + 1] = t[1], fs[x] = f[0], fs[x + 1] = f[1];
      }
      for (int32_t x = x0; x < x1; ++x) {
        const double dx = x - o.x, d2 = dx * dx + dy2;
        if (d2 >= r2 || d2 == 0) {
          ss[x] = cs[x] = sn[x] = 0, ts[x] = kIdentity;
          continue;
        }
        const double f = fs[x];
        const int32_t i = int32_t(f);
        const double w = f - i;
        ss[x] = tb.scale[i] + (tb.scale[i + 1] - tb.scale[i]) * w;
        cs[x] = tb.cosTurn[i] + (tb.cosTurn[i + 1] - tb.cosTurn[i]) * w;
        sn[x] = tb.sinTurn[i] + (tb.sinTurn[i + 1] - tb.sinTurn[i]) * w;
      }
      if (x0 < x1) ss[x1] = 0, ts[x1] = 1;  // the second lane of an odd count
      for (int32_t x = x0; x < x1; x += 2) {
        const D2 k = D2{ss[x], ss[x + 1]} / D2{ts[x], ts[x + 1]};
        ks[x] = k[0], ks[x + 1] = k[1];
      }
      for (int32_t x = begin; x < std::min(end, lo); ++x) ks[x] = kIdentity, cs[x] = sn[x] = 0;
      for (int32_t x = std::max(begin, hi); x < end; ++x) ks[x] = kIdentity, cs[x] = sn[x] = 0;
    };
    const Mirror mirror = MirrorOf(width, o.x);
    OwnColumns(mirror, width, profile);
    ks[width] = kIdentity, cs[width] = sn[width] = 0;
    TurnedPositions(width, mirror, o, y, ks, cs, sn, mx, my);
  };
}

// Spin and Wow: the scale's ratio k = scale(t) / t and the turn's cosine
// and sine tabulated together over t itself, where they are smooth, every
// pixel evaluated (the turn bends the rows too much for lines over 16
// pixels) in float four at a time: one square root, no division, and each
// distance once for a pair of columns mirrored about the centre. The float
// rounding keeps the positions within 1/256 pixel of the formula on pages
// up to 8192 pixels a side (about 1/3000 on a 3000-pixel page).
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));

struct TurnEntry {
  F4 at, step;  // (k, cos, sin, 0) and the way to the next entry
};

// The lanes' columns of m - x - 3 .. m - x, left to right.
F4 Reversed(F4 a) { return __builtin_shufflevector(a, a, 3, 2, 1, 0); }

// kOverRoot: the profile is the scale s(t) tabulated over u = sqrt(t) (for
// Pinch, whose t^e is steep at the centre) and divided by t, not the ratio
// over t.
template <bool kOverRoot = false, class Ratio, class Turn>
InverseRowMap TurnedRadial(const Centre& c, double radius, Ratio ratio, Turn turn) {
  if (!(radius >= 1)) return Identity(c.width);
  auto table = std::make_shared<std::vector<TurnEntry>>(kTableSteps + 2);
  auto entry = [&](int32_t i) {
    const double u = std::min(1.0, double(i) / kTableSteps), t = kOverRoot ? u * u : u;
    const double a = -turn(t);
    return F4{float(ratio(t)), float(std::cos(a)), float(std::sin(a)), 0};
  };
  for (int32_t i = 0; i <= kTableSteps + 1; ++i)
    (*table)[i] = {entry(i), i <= kTableSteps ? entry(i + 1) - entry(i) : F4{}};
  const Point o = CentreOf(c);
  const float ox = float(o.x), oy = float(o.y), r2 = float(radius * radius);
  const float inverseRadius = float(1 / radius);
  const int32_t width = c.width;
  return [=](int32_t y, float* mx, float* my) {
    const TurnEntry* const tb = table->data();
    const float dy = float(y - o.y), dy2 = dy * dy;
    const F4 rowY = F4{} + float(y);
    int32_t lo, hi;  // the columns outside are the identity
    Inside(o.x, double(dy) * dy, double(r2), width, lo, hi);
    const Mirror mirror = MirrorOf(width, o.x);
    const bool mirrored = mirror.mid < mirror.end;
    auto store = [](float* to, F4 a, int32_t n) {
      if (n == 4) return __builtin_memcpy(to, &a, sizeof a), void();
      for (int32_t l = 0; l < n; ++l) to[l] = a[l];
    };
    // Each own column's profile, written there and at its mirror.
    auto profile = [&](int32_t begin, int32_t end) {
      const int32_t x0 = std::max(begin, lo), x1 = std::min(end, hi);
      for (int32_t x = x0; x < x1; x += 4) {
        const int32_t n = std::min(4, x1 - x);
        const F4 columns = float(x) + F4{0, 1, 2, 3}, dx = columns - ox, d2 = dx * dx + dy2;
        const I4 moved = (d2 < r2) & (d2 != 0);
        const F4 t = moved ? __builtin_ia32_sqrtps(d2) * inverseRadius : F4{} + 1;
        const F4 f = (moved ? kOverRoot ? __builtin_ia32_sqrtps(t) : t : F4{}) * kTableSteps;
        const I4 i = __builtin_convertvector(f, I4);
        const F4 w = f - __builtin_convertvector(i, F4);
        F4 p[4];
        for (int32_t l = 0; l < 4; ++l) p[l] = tb[i[l]].at + tb[i[l]].step * w[l];
        const F4 s{p[0][0], p[1][0], p[2][0], p[3][0]}, k = kOverRoot ? s / t : s;
        const F4 ca{p[0][1], p[1][1], p[2][1], p[3][1]};
        const F4 sa{p[0][2], p[1][2], p[2][2], p[3][2]};
        store(mx + x, moved ? ox + k * (dx * ca - dy * sa) : columns, n);
        store(my + x, moved ? oy + k * (dx * sa + dy * ca) : rowY, n);
        if (!mirrored) continue;
        const int32_t m = mirror.m - x;  // lane l's mirror is m - l
        const F4 back = float(m) - F4{0, 1, 2, 3};
        const F4 u = moved ? ox - k * (dx * ca + dy * sa) : back;
        const F4 v = moved ? oy + k * (dy * ca - dx * sa) : rowY;
        if (n == 4 && m - 3 >= mirror.mid && m < mirror.end) {
          store(mx + m - 3, Reversed(u), 4), store(my + m - 3, Reversed(v), 4);
          continue;
        }
        for (int32_t l = 0; l < n; ++l)
          if (m - l >= mirror.mid && m - l < mirror.end) mx[m - l] = u[l], my[m - l] = v[l];
      }
    };
    for (int32_t x = 0; x < lo; ++x) mx[x] = float(x), my[x] = float(y);
    for (int32_t x = hi; x < width; ++x) mx[x] = float(x), my[x] = float(y);
    OwnColumns(mirror, width, profile);
    for (int32_t x = mirror.mid; x < mirror.end; ++x)  // mirrors of columns left outside
      if (mirror.m - x < lo || mirror.m - x >= hi) mx[x] = float(x), my[x] = float(y);
  };
}

double LensRatio(double t) { return (1 + t) * 0.5; }  // the lens's s / t

}  // namespace

double TriangleWave(double x, double period) {
  double f = x / period - std::floor(x / period);  // 0..1
  return f < 0.25 ? 4 * f : f < 0.75 ? 2 - 4 * f : 4 * f - 4;
}

InverseRowMap EllipticalMap(const Centre& c, double rx, double ry, int32_t option) {
  if (!(rx >= 1) || !(ry >= 1)) return Identity(c.width);
  // The factor g = s / t tabulated over z = sqrt(1 - t^2): g is smooth in
  // t^2 near the middle and in z near the rim, where the arcsine is steep in
  // t, so a line between entries stays within 1e-6 of it and a pixel costs
  // one square root and no division.
  auto table = std::make_shared<std::vector<float>>(kTableSteps + 2);
  for (int32_t i = 0; i <= kTableSteps + 1; ++i) {
    const double z = std::min(1.0, double(i) / kTableSteps), t = std::sqrt(1 - z * z);
    const double s = option == 0 ? std::asin(t) * 2 / kPi : std::sin(t * kPi * 0.5);
    (*table)[i] = float(t > 0 ? s / t : option == 0 ? 2 / kPi : kPi * 0.5);
  }
  const Point o = CentreOf(c);
  const double irx = 1 / rx, iry = 1 / ry;
  auto point = [=](int32_t x, int32_t y, double& u, double& v) {
    const double dx = x - o.x, dy = y - o.y, qx = dx * irx, qy = dy * iry;
    const double q = qx * qx + qy * qy;
    u = x, v = y;
    if (q >= 1 || q == 0) return;
    const double f = std::sqrt(1 - q) * kTableSteps;
    const int32_t i = int32_t(f);
    const double g = Lerp(*table, i, f - i);
    u = o.x + dx * g, v = o.y + dy * g;
  };
  // The same operations as point at x = 0, 4, 8, .. two at a time.
  auto batch = [=](int32_t y, int32_t n, double* us, double* vs) {
    const double dy = y - o.y, qy = dy * iry, qy2 = qy * qy;
    const D2 rowY = D2{} + double(y), half = D2{} + 0.5;
    for (int32_t j = 0; j < n; j += 2) {
      const D2 columns{double(4 * j), double(4 * j + 4)}, dx = columns - o.x, qx = dx * irx;
      const D2 q = qx * qx + qy2;
      const auto moved = (q < 1) & (q != 0);
      const D2 f = Sqrt(1 - (moved ? q : half)) * double(kTableSteps);
      const int32_t i0 = int32_t(f[0]), i1 = int32_t(f[1]);
      const D2 g{Lerp(*table, i0, f[0] - i0), Lerp(*table, i1, f[1] - i1)};
      const D2 u = moved ? o.x + dx * g : columns, v = moved ? o.y + dy * g : rowY;
      us[j] = u[0], us[j + 1] = u[1], vs[j] = v[0], vs[j + 1] = v[1];
    }
  };
  return SparseRows(c.width, point, batch);
}

InverseRowMap LensMap(const Centre& c, double radius) {
  // Worked out as a turn by 0 (cos 1, sin 0 give back (dx, dy) exactly).
  return TurnedRadial(c, radius, LensRatio, NoTurn{});
}

InverseRowMap PinchMap(const Centre& c, double radius, double amount) {
  const double e = std::exp2(-(amount - 50) / 50);
  return TurnedRadial<true>(
      c, radius, [e](double t) { return std::pow(t, e); }, NoTurn{});
}

InverseRowMap RippleMap(const Centre& c, double radius, double wavelength, double amplitude,
                        int32_t option) {
  if (!(wavelength >= 1)) return Identity(c.width);
  const bool wholePage = option != 0;
  const Point o = CentreOf(c);
  const int32_t width = c.width;
  if (!wholePage && !(radius >= 1)) return Identity(width);
  // The push A sin(2 pi d / L) f, tabulated every 1/16 pixel of distance up
  // to the farthest page corner.
  const double k = 2 * kPi / wavelength;
  const double far =
      std::hypot(std::max(o.x, c.width - 1 - o.x), std::max(o.y, c.height - 1 - o.y));
  // Held to a million entries (a centre slider far outside its range puts
  // the centre far away); beyond the table the push is computed directly.
  const double reach = std::min(wholePage ? far : std::min(far, radius), double(1 << 16));
  auto push = std::make_shared<std::vector<float>>(size_t(reach * kRippleSteps) + 2);
  for (size_t i = 0; i < push->size(); ++i) {
    const double d = double(i) / kRippleSteps;
    (*push)[i] =
        float(amplitude * std::sin(k * d) * (wholePage ? 1 : std::max(0.0, 1 - d / radius)));
  }
  // Per row: the factor s = 1 + push / d of each distance, once for each
  // pair of columns mirrored about the centre, then the positions
  // o + (dx, dy) s. The distances and divisions go two pixels at a time, the
  // table reads one by one. Identity pixels (outside the radius, the centre)
  // hold s = NaN; those beyond the table compute the push directly.
  const double r2 = radius * radius;
  const double last = double(push->size() - 1);
  return [=](int32_t y, float* mx, float* my) {
    thread_local std::vector<double> scratch;
    thread_local std::vector<int32_t> beyond;
    scratch.resize(size_t(width) * 3 + 6);
    double* const ds = scratch.data();
    double* const ps = ds + width + 2;
    double* const ss = ps + width + 2;
    const double dy = y - o.y, dy2 = dy * dy;
    int32_t lo = 0, hi = width;  // the columns outside are the identity
    if (!wholePage) Inside(o.x, dy2, r2, width, lo, hi);
    auto factors = [&](int32_t begin, int32_t end) {
      const int32_t x0 = std::max(begin, lo), x1 = std::min(end, hi);
      for (int32_t x = x0; x < x1; x += 2) {
        const D2 dx = D2{double(x), double(x + 1)} - o.x, d = Sqrt(dx * dx + dy2);
        ds[x] = d[0], ds[x + 1] = d[1];
      }
      beyond.clear();
      for (int32_t x = x0; x < x1; ++x) {
        const double d = ds[x], f = d * kRippleSteps;
        ps[x] = 0;
        if (d == 0 || (!wholePage && d >= radius)) {
          ds[x] = kIdentity;
        } else if (!(f < last)) {
          beyond.push_back(x);
        } else {
          const int32_t i = int32_t(f);  // the table holds fewer than 2^31 entries
          const float* p = push->data() + i;
          ps[x] = p[0] + (p[1] - p[0]) * (f - double(i));
        }
      }
      if (x0 < x1) ds[x1] = 1, ps[x1] = 0;  // the second lane of an odd count
      for (int32_t x = x0; x < x1; x += 2) {
        const D2 s = 1 + D2{ps[x], ps[x + 1]} / D2{ds[x], ds[x + 1]};
        ss[x] = s[0], ss[x + 1] = s[1];
      }
      for (const int32_t x : beyond) {
        const double e = ds[x];
        ss[x] = 1 + amplitude * std::sin(k * e) * (wholePage ? 1 : 1 - e / radius) / e;
      }
      for (int32_t x = begin; x < std::min(end, lo); ++x) ss[x] = kIdentity;
      for (int32_t x = std::max(begin, hi); x < end; ++x) ss[x] = kIdentity;
    };
    const Mirror mirror = MirrorOf(width, o.x);
    OwnColumns(mirror, width, factors);
    ss[width] = kIdentity;
    using F2 = float __attribute__((vector_size(8)));
    const D2 rowY = D2{} + double(y);
    for (int32_t x = 0; x < width; x += 2) {
      const D2 columns{double(x), double(x + 1)},
          dx = columns - o.x, s = D2{ss[mirror.From(x)], ss[mirror.From(x + 1)]};
      const auto moved = s == s;
      const F2 u = __builtin_convertvector(moved ? o.x + dx * s : columns, F2);
      const F2 v = __builtin_convertvector(moved ? o.y + dy * s : rowY, F2);
      mx[x] = u[0], my[x] = v[0];
      if (x + 1 < width) mx[x + 1] = u[1], my[x + 1] = v[1];
    }
  };
}

InverseRowMap SpinMap(const Centre& c, double radius, double degrees) {
  const double a = degrees * kPi / 180;
  return TurnedRadial(
      c, radius, [](double) { return 1.0; }, [a](double t) { return a * (1 - t) * (1 - t); });
}

InverseRowMap SpinWaveMap(const Centre& c, double radius, double degrees, double waves) {
  const double a = degrees * kPi / 180;
  return Radial(
      c, radius, [](double t) { return t; },
      [a, waves](double t) { return a * (1 - t) * std::cos(2 * kPi * waves * t); },
      std::fabs(waves) >= 2);  // two or more swings rarely fit a line over 16 pixels
}

InverseRowMap WowMap(const Centre& c, double radius, int32_t option) {
  const double a = (option == 0 ? 0.5 : -0.5) * kPi;
  return TurnedRadial(c, radius, LensRatio, [a](double t) { return a * (1 - t) * (1 - t); });
}

namespace {

// Row offsets from a table of the columns and column offsets from a table of
// the rows, so the wave is evaluated once per column and row.
template <class Wave>
InverseRowMap Waves(int32_t width, int32_t height, int32_t option, Wave wave) {
  const bool rows = option != 1, columns = option != 0;
  auto byColumn = std::make_shared<std::vector<float>>(size_t(width), 0.f);
  auto byRow = std::make_shared<std::vector<float>>(size_t(std::max(height, 0)), 0.f);
  for (int32_t x = 0; rows && x < width; ++x) (*byColumn)[x] = float(wave(x));
  for (int32_t y = 0; columns && y < height; ++y) (*byRow)[y] = float(wave(y));
  return [=](int32_t y, float* mx, float* my) {
    const float dx = y < int32_t(byRow->size()) ? (*byRow)[y] : 0.f;
    const float* dy = byColumn->data();
    for (int32_t x = 0; x < width; ++x) mx[x] = float(x) + dx, my[x] = float(y) + dy[x];
  };
}

}  // namespace

InverseRowMap WaveMap(int32_t width, int32_t height, double amplitude, double wavelength,
                      int32_t option) {
  if (!(wavelength >= 1)) return Identity(width);
  const double k = 2 * kPi / wavelength;
  return Waves(width, height, option, [=](double v) { return amplitude * std::sin(k * v); });
}

InverseRowMap ZigZagMap(int32_t width, int32_t height, double amplitude, int32_t period,
                        int32_t option) {
  if (period < 1) return Identity(width);
  return Waves(width, height, option,
               [=](double v) { return amplitude * TriangleWave(v, period); });
}

}  // namespace crv::platform::filters
