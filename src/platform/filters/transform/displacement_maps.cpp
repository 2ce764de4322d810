#include "platform/filters/transform/displacement_maps.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace crv::platform::filters {
namespace {

uint32_t Hash(uint32_t seed, int32_t x, int32_t y) {
  uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
  h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12, h *= 0x297A2D39u, h ^= h >> 15;
  return h;
}

// One of eight unit-ish gradients dotted with the offset.
float Grad(uint32_t h, float dx, float dy) {
  switch (h & 7u) {
    case 0:
      return dx + dy;
    case 1:
      return dx - dy;
    case 2:
      return -dx + dy;
    case 3:
      return -dx - dy;
    case 4:
      return dx;
    case 5:
      return -dx;
    case 6:
      return dy;
    default:
      return -dy;
  }
}

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

float GradientNoise(uint32_t seed, double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = int32_t(fx), iy = int32_t(fy);
  const float dx = float(x - fx), dy = float(y - fy), u = Fade(dx), v = Fade(dy);
  const float a = Grad(Hash(seed, ix, iy), dx, dy);
  const float b = Grad(Hash(seed, ix + 1, iy), dx - 1, dy);
  const float c = Grad(Hash(seed, ix, iy + 1), dx, dy - 1);
  const float d = Grad(Hash(seed, ix + 1, iy + 1), dx - 1, dy - 1);
  const float top = a + (b - a) * u, bottom = c + (d - c) * u;
  return (top + (bottom - top) * v) * 0.7071f;
}

namespace {

constexpr float kGradX[8] = {1, 1, -1, -1, 1, -1, 0, 0};
constexpr float kGradY[8] = {1, -1, 1, -1, 0, 0, 1, -1};

// Four rows side by side: lane i holds row base + i. Every x term of the
// noise is shared by the rows, so one set of instructions serves all four.
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
constexpr int32_t kLanes = 4;

F4 Abs(F4 a) { return F4(I4(a) & 0x7FFFFFFF); }

// The x terms of one lattice scale along a row, the same on every row: the
// offset in the cell and its fade, the first pixel of each cell and the
// longest run of pixels in one cell. The tables run `longest` pixels past the
// width, so every cell can be worked over a fixed count of pixels.
struct Octave {
  double k = 0;
  std::vector<float> dx, dxLess1, u;
  struct Run {
    int32_t cell, begin;
  };
  std::vector<Run> runs;
  int32_t longest = 0;

  Octave(double scale, int32_t width) : k(scale) {
    for (int32_t x = 0; x < width; ++x) {
      const double xx = x * k;
      const int32_t cell = int32_t(std::floor(xx));
      const float d = float(xx - cell);
      dx.push_back(d), dxLess1.push_back(d - 1), u.push_back(Fade(d));
      if (runs.empty() || runs.back().cell != cell) runs.push_back({cell, x});
      longest = std::max(longest, x + 1 - runs.back().begin);
    }
    for (auto* t : {&dx, &dxLess1, &u}) t->resize(size_t(width + longest), 0.f);
  }
  int32_t Width() const { return int32_t(dx.size()) - longest; }
};

// The y terms of one row at one lattice scale.
struct RowTerms {
  int32_t iy;
  float dy, v;
  RowTerms(double k, int32_t y) {
    const double yy = y * k, fy = std::floor(yy);
    iy = int32_t(fy), dy = float(yy - fy), v = Fade(dy);
  }
};

// One gradient-noise field over a cell for the four rows: the x gradient of
// each corner and its y term (gy * dy).
struct Corners {
  F4 ax, ay, bx, by, cx, cy, ex, ey;
  void Set(int32_t lane, uint32_t a, uint32_t b, uint32_t c, uint32_t e, float dy) {
    ax[lane] = kGradX[a], ay[lane] = kGradY[a] * dy;
    bx[lane] = kGradX[b], by[lane] = kGradY[b] * dy;
    cx[lane] = kGradX[c], cy[lane] = kGradY[c] * (dy - 1);
    ex[lane] = kGradX[e], ey[lane] = kGradY[e] * (dy - 1);
  }
  F4 At(float dx, float dxLess1, float u, F4 v) const {
    const F4 na = ax * dx + ay, nb = bx * dxLess1 + by;
    const F4 nc = cx * dx + cy, ne = ex * dxLess1 + ey;
    const F4 top = na + (nb - na) * u, bottom = nc + (ne - nc) * u;
    return (top + (bottom - top) * v) * 0.7071f;
  }
};

// Two gradient-noise fields over rows base .. base + 3 handed to
// addA(x, a) and addB(x, b), a and b holding the four rows. Both share the lattice hash,
// field a taking its gradients from bits 0-2 and field b from bits 3-5, and
// the corners are looked up once per cell.
template <class AddA, class AddB>
void NoiseRows(uint32_t seed, const Octave& o, int32_t base, AddA addA, AddB addB) {
  RowTerms rows[kLanes] = {{o.k, base}, {o.k, base + 1}, {o.k, base + 2}, {o.k, base + 3}};
  F4 v;
  for (int32_t i = 0; i < kLanes; ++i) v[i] = rows[i].v;
  Corners first{}, second{};
  const int32_t width = o.Width();
  thread_local std::vector<F4> a, b;
  a.resize(o.dx.size()), b.resize(o.dx.size());
  // The corner hashes by lattice row from the first row's cell up, the left
  // column carried over from the cell before when the cells touch.
  constexpr int32_t kLatticeRows = 8;
  const int32_t iyLow = rows[0].iy, span = rows[kLanes - 1].iy + 2 - iyLow;
  const bool carry = span <= kLatticeRows;
  uint32_t left[kLatticeRows], right[kLatticeRows];
  int32_t known = INT32_MIN;  // the cell the right column belongs to
  for (const Octave::Run& run : o.runs) {
    const int32_t ix = run.cell;
    if (carry) {
      for (int32_t r = 0; r < span; ++r)
        left[r] = known == ix ? right[r] : Hash(seed, ix, iyLow + r),
        right[r] = Hash(seed, ix + 1, iyLow + r);
      known = ix + 1;
    }
    for (int32_t i = 0; i < kLanes; ++i) {
      const int32_t iy = rows[i].iy, r = iy - iyLow;
      const uint32_t h0 = carry ? left[r] : Hash(seed, ix, iy);
      const uint32_t h1 = carry ? right[r] : Hash(seed, ix + 1, iy);
      const uint32_t h2 = carry ? left[r + 1] : Hash(seed, ix, iy + 1);
      const uint32_t h3 = carry ? right[r + 1] : Hash(seed, ix + 1, iy + 1);
      first.Set(i, h0 & 7u, h1 & 7u, h2 & 7u, h3 & 7u, rows[i].dy);
      second.Set(i, h0 >> 3 & 7u, h1 >> 3 & 7u, h2 >> 3 & 7u, h3 >> 3 & 7u, rows[i].dy);
    }
    // Every cell over `longest` pixels, whatever its own count: a fixed
    // count keeps the branches predictable, and the next cell overwrites
    // the excess. A field at a time: the corners of both would not fit the
    // registers.
    for (int32_t x = run.begin; x < run.begin + o.longest; ++x)
      a[x] = first.At(o.dx[x], o.dxLess1[x], o.u[x], v);
    for (int32_t x = run.begin; x < run.begin + o.longest; ++x)
      b[x] = second.At(o.dx[x], o.dxLess1[x], o.u[x], v);
  }
  for (int32_t x = 0; x < width; ++x) addA(x, a[x]);
  for (int32_t x = 0; x < width; ++x) addB(x, b[x]);
}

// The maps of four rows at once, kept per thread: the remap asks for rows in
// order within a band, so three rows in four are copies. A map's id (never
// reused) tells its rows from another map's.
struct RowGroup {
  uint64_t id = 0;
  int32_t base = 0;
  std::vector<F4> mx, my;  // per pixel, one lane per row
};

InverseRowMap Identity(int32_t width) {
  return [width](int32_t y, float* mx, float* my) {
    for (int32_t x = 0; x < width; ++x) mx[x] = float(x), my[x] = float(y);
  };
}

uint64_t NewMapId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// fill(base, mx, my) computes the group of rows base .. base + 3.
template <class Fill>
void GroupedRow(uint64_t id, int32_t width, int32_t y, float* mx, float* my, const Fill& fill) {
  thread_local RowGroup group;
  const int32_t base = y - (y & (kLanes - 1));
  if (group.id != id || group.base != base || int32_t(group.mx.size()) != width) {
    group.id = 0;
    group.mx.resize(size_t(width)), group.my.resize(size_t(width));
    fill(base, group.mx.data(), group.my.data());
    group.id = id, group.base = base;
  }
  const int32_t lane = y - base;
  for (int32_t x = 0; x < width; ++x) mx[x] = group.mx[x][lane], my[x] = group.my[x][lane];
}

F4 RowsFrom(int32_t base) {
  return F4{float(base), float(base + 1), float(base + 2), float(base + 3)};
}

}  // namespace

InverseRowMap MarbleMap(int32_t width, uint32_t seed, double scale, double xStrength,
                        double yStrength) {
  // Cells below 1/16 pixel would only alias; holding the scale there also
  // keeps the lattice coordinates inside 32 bits.
  const double f = scale > 0 ? std::min(scale, 1024.0) / 64 : 0;
  if (f <= 0) return Identity(width);
  auto octaves = std::make_shared<std::vector<Octave>>();
  for (double k = f; octaves->size() < 4; k *= 2) octaves->emplace_back(k, width);
  const uint64_t id = NewMapId();
  auto fill = [=](int32_t base, F4* mx, F4* my) {
    // The -0.5 centring of both fields, then each octave's |noise|.
    const F4 rows = RowsFrom(base);
    const float cx = float(xStrength * 0.5), cy = float(yStrength * 0.5);
    for (int32_t x = 0; x < width; ++x) mx[x] = F4{} + float(x) - cx, my[x] = rows - cy;
    double amp = 1;
    for (uint32_t octave = 0; octave < 4; ++octave, amp *= 0.5) {
      const float wx = float(xStrength * amp), wy = float(yStrength * amp);
      NoiseRows(
          seed + octave, (*octaves)[octave], base, [&](int32_t x, F4 a) { mx[x] += wx * Abs(a); },
          [&](int32_t x, F4 b) { my[x] += wy * Abs(b); });
    }
  };
  return [=](int32_t y, float* mx, float* my) { GroupedRow(id, width, y, mx, my, fill); };
}

InverseRowMap PerlinDisplacementMap(int32_t width, uint32_t seed, double cell, double xAmount,
                                    double yAmount) {
  const double k = cell >= 1 ? 1 / cell : 0;
  if (k == 0) return Identity(width);
  auto octave = std::make_shared<Octave>(k, width);
  const uint64_t id = NewMapId();
  const float ax = float(xAmount), ay = float(yAmount);
  auto fill = [=](int32_t base, F4* mx, F4* my) {
    const F4 rows = RowsFrom(base);
    NoiseRows(
        seed, *octave, base, [&](int32_t x, F4 a) { mx[x] = (F4{} + float(x)) + ax * a; },
        [&](int32_t x, F4 b) { my[x] = rows + ay * b; });
  };
  return [=](int32_t y, float* mx, float* my) { GroupedRow(id, width, y, mx, my, fill); };
}

InverseRowMap RandomMap(int32_t width, uint32_t seed, int32_t amount) {
  const int64_t reach = std::max(amount, 0), span = reach * 2 + 1;
  auto draw = [span, reach](uint32_t h) {
    return int64_t((uint64_t(h) * uint64_t(span)) >> 32) - reach;
  };
  return [=](int32_t y, float* mx, float* my) {
    for (int32_t x = 0; x < width; ++x) {
      mx[x] = float(x + draw(Hash(seed, x, y)));
      my[x] = float(y + draw(Hash(seed ^ 0xA5A5A5A5u, x, y)));
    }
  };
}

InverseRowMap BumpMap(int32_t width, const uint8_t* grey, int32_t planeWidth, int32_t planeHeight,
                      double strength) {
  const double k = strength / 510;
  return [=](int32_t y, float* mx, float* my) {
    const int32_t py = std::clamp(y, 0, planeHeight - 1);
    const uint8_t* row = grey + int64_t(py) * planeWidth;
    const uint8_t* up = grey + int64_t(std::max(py - 1, 0)) * planeWidth;
    const uint8_t* down = grey + int64_t(std::min(py + 1, planeHeight - 1)) * planeWidth;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t px = std::min(x, planeWidth - 1);
      const int32_t left = row[std::max(px - 1, 0)], right = row[std::min(px + 1, planeWidth - 1)];
      mx[x] = float(x + k * (right - left));
      my[x] = float(y + k * (int32_t(down[px]) - up[px]));
    }
  };
}

}  // namespace crv::platform::filters
