// Gradient noise along groups of rows, one row per vector lane: every x term
// of the noise is shared by the rows, so one set of instructions serves the
// whole group. The templates take the lane type (Lanes4 for SSE2, wider ones
// for the AVX paths) and are always inlined, so each instruction set's entry
// point compiles its own copy; every lane does the same float operations in
// the same order whatever the width, so all paths give the same bits.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#define CRV_NOISE_INLINE inline __attribute__((always_inline))
#define CRV_NOISE_LAMBDA __attribute__((always_inline))

namespace crv::platform::filters::noise {

struct Lanes4 {
  static constexpr int32_t kCount = 4;
  using F = float __attribute__((vector_size(16)));
  using I = int32_t __attribute__((vector_size(16)));
  using U = uint32_t __attribute__((vector_size(16)));
};
struct Lanes8 {
  static constexpr int32_t kCount = 8;
  using F = float __attribute__((vector_size(32)));
  using I = int32_t __attribute__((vector_size(32)));
  using U = uint32_t __attribute__((vector_size(32)));
};
struct Lanes16 {
  static constexpr int32_t kCount = 16;
  using F = float __attribute__((vector_size(64)));
  using I = int32_t __attribute__((vector_size(64)));
  using U = uint32_t __attribute__((vector_size(64)));
};

inline uint32_t Hash(uint32_t seed, int32_t x, int32_t y) {
  uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
  h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12, h *= 0x297A2D39u, h ^= h >> 15;
  return h;
}

inline float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

constexpr float kGradX[8] = {1, 1, -1, -1, 1, -1, 0, 0};
constexpr float kGradY[8] = {1, -1, 1, -1, 0, 0, 1, -1};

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
  int32_t iy = 0;
  float dy = 0, v = 0;
  RowTerms() = default;
  RowTerms(double k, int32_t y) {
    const double yy = y * k, fy = std::floor(yy);
    iy = int32_t(fy), dy = float(yy - fy), v = Fade(dy);
  }
};

// n lane vectors in per-thread storage, aligned for the widest lanes (the
// standard allocator need not align vectors of them).
template <class L>
CRV_NOISE_INLINE typename L::F* Scratch(std::vector<float>& store, size_t n) {
  store.resize(n * L::kCount + 16);
  const uintptr_t p = reinterpret_cast<uintptr_t>(store.data());
  return reinterpret_cast<typename L::F*>((p + 63) & ~uintptr_t(63));
}

template <class L>
CRV_NOISE_INLINE typename L::F Abs(typename L::F a) {
  return typename L::F(typename L::I(a) & 0x7FFFFFFF);
}

template <class L>
CRV_NOISE_INLINE typename L::F RowsFrom(int32_t base) {
  typename L::F rows;
  for (int32_t i = 0; i < L::kCount; ++i) rows[i] = float(base + i);
  return rows;
}

// Hash of (seed, x, y) for every lane's y: the scalar Hash lane by lane.
template <class L>
CRV_NOISE_INLINE typename L::U HashLanes(uint32_t seed, int32_t x, typename L::U y) {
  typename L::U h = (seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u) ^ y * 0xC2B2AE3Du;
  h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12, h *= 0x297A2D39u, h ^= h >> 15;
  return h;
}

// The gradient components kGradX[index] and kGradY[index] in every lane
// (index 0..7): one register permute each where the lanes hold the whole
// table; on SSE2, which has none, from the index bits (the same +-1 and +0).
template <class L>
CRV_NOISE_INLINE void Gradients(typename L::U index, typename L::F& gx, typename L::F& gy) {
  using F = typename L::F;
  using I = typename L::I;
  if constexpr (L::kCount == 4) {
    const I i = I(index), one = I(F{} + 1.f), sign = I{} + int32_t(0x80000000u);
    const I negativeX = (i == 2) | (i == 3) | (i == 5), zeroX = i >= 6;
    const I negativeY = (i & 1) != 0, zeroY = (i == 4) | (i == 5);
    gx = F((one | (negativeX & sign)) & ~zeroX);
    gy = F((one | (negativeY & sign)) & ~zeroY);
  } else {
    F tx{}, ty{};
    for (int32_t k = 0; k < 8; ++k) tx[k] = kGradX[k], ty[k] = kGradY[k];
#if defined(__clang__)
    // Clang has no variable-index shuffle: the same lanes picked one by one.
    for (int32_t k = 0; k < L::kCount; ++k) {
      const int32_t pick = int32_t(uint32_t(index[k]) % uint32_t(L::kCount));
      gx[k] = tx[pick], gy[k] = ty[pick];
    }
#else
    gx = __builtin_shuffle(tx, I(index)), gy = __builtin_shuffle(ty, I(index));
#endif
  }
}

// One gradient-noise field over a cell for the rows: the x gradient of each
// corner and its y term (gy * dy), corners a and b on the cell's upper
// lattice row (left, right) and c and e on the lower one.
template <class L>
struct Corners {
  using F = typename L::F;
  using U = typename L::U;
  F ax, ay, bx, by, cx, cy, ex, ey;
  // The right column from its hashes; the left one the cell before's right
  // column when the cells touch, otherwise from its own hashes.
  CRV_NOISE_INLINE void SetRight(U upper, U lower, F dy, F dyLess1) {
    F gy;
    Gradients<L>(upper, bx, gy), by = gy * dy;
    Gradients<L>(lower, ex, gy), ey = gy * dyLess1;
  }
  CRV_NOISE_INLINE void MoveRightToLeft() { ax = bx, ay = by, cx = ex, cy = ey; }
  CRV_NOISE_INLINE F At(float dx, float dxLess1, float u, F v) const {
    const F na = ax * dx + ay, nb = bx * dxLess1 + by;
    const F nc = cx * dx + cy, ne = ex * dxLess1 + ey;
    const F top = na + (nb - na) * u, bottom = nc + (ne - nc) * u;
    return (top + (bottom - top) * v) * 0.7071f;
  }
};

// Two gradient-noise fields over the rows base .. base + lanes - 1 handed to
// addA(x, a) and addB(x, b). Both share the lattice hash, field a taking its
// gradients from bits 0-2 and field b from bits 3-5; every lane hashes its
// own lattice rows, and a cell's left column comes from the cell before.
template <class L, class AddA, class AddB>
CRV_NOISE_INLINE void NoiseRows(uint32_t seed, const Octave& o, int32_t base, AddA addA,
                                AddB addB) {
  using F = typename L::F;
  using U = typename L::U;
  F v, dy;
  U upper, lower;
  for (int32_t i = 0; i < L::kCount; ++i) {
    const RowTerms row(o.k, base + i);
    v[i] = row.v, dy[i] = row.dy, upper[i] = uint32_t(row.iy), lower[i] = uint32_t(row.iy + 1);
  }
  const F dyLess1 = dy - 1;
  Corners<L> first{}, second{};
  const int32_t width = o.Width();
  thread_local std::vector<float> storeA, storeB;
  F* const a = Scratch<L>(storeA, o.dx.size());
  F* const b = Scratch<L>(storeB, o.dx.size());
  int32_t known = INT32_MIN;  // the cell whose left column the right one is
  auto setRight = [&](int32_t column) CRV_NOISE_LAMBDA {
    const U hu = HashLanes<L>(seed, column, upper), hl = HashLanes<L>(seed, column, lower);
    first.SetRight(hu & 7u, hl & 7u, dy, dyLess1);
    second.SetRight(hu >> 3 & 7u, hl >> 3 & 7u, dy, dyLess1);
  };
  for (const Octave::Run& run : o.runs) {
    const int32_t ix = run.cell;
    if (known != ix) setRight(ix);
    first.MoveRightToLeft(), second.MoveRightToLeft();
    setRight(ix + 1);
    known = ix + 1;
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

// The per-pixel lanes out as rows: row i of the group at out + i * width.
// A block of pixels at a time, so the reads stay in the first-level cache.
template <class L>
CRV_NOISE_INLINE void Unpack(const typename L::F* lanes, int32_t width, float* out) {
  constexpr int32_t kBlock = 16;
  for (int32_t x0 = 0; x0 < width; x0 += kBlock) {
    const int32_t n = std::min(kBlock, width - x0);
    for (int32_t i = 0; i < L::kCount; ++i)
      for (int32_t j = 0; j < n; ++j) out[size_t(i) * width + x0 + j] = lanes[x0 + j][i];
  }
}

// What the marble map's rows need: four octaves of two |noise| fields.
struct MarbleTerms {
  uint32_t seed = 0;
  double xStrength = 0, yStrength = 0;
  std::vector<Octave> octaves;
};

// The group of rows from base: u = x - xStrength / 2 + sum of the octaves'
// weighted |a|, v likewise with |b|.
template <class L>
CRV_NOISE_INLINE void MarbleGroup(const MarbleTerms& m, int32_t width, int32_t base, float* mx,
                                  float* my) {
  using F = typename L::F;
  thread_local std::vector<float> storeX, storeY;
  F* const gx = Scratch<L>(storeX, size_t(width));
  F* const gy = Scratch<L>(storeY, size_t(width));
  const F rows = RowsFrom<L>(base);
  const float cx = float(m.xStrength * 0.5), cy = float(m.yStrength * 0.5);
  for (int32_t x = 0; x < width; ++x) gx[x] = F{} + float(x) - cx, gy[x] = rows - cy;
  double amp = 1;
  for (uint32_t octave = 0; octave < m.octaves.size(); ++octave, amp *= 0.5) {
    const float wx = float(m.xStrength * amp), wy = float(m.yStrength * amp);
    NoiseRows<L>(
        m.seed + octave, m.octaves[octave], base,
        [&](int32_t x, F a) CRV_NOISE_LAMBDA { gx[x] += wx * Abs<L>(a); },
        [&](int32_t x, F b) CRV_NOISE_LAMBDA { gy[x] += wy * Abs<L>(b); });
  }
  Unpack<L>(gx, width, mx), Unpack<L>(gy, width, my);
}

// What the Perlin displacement's rows need: one octave of two noise fields.
struct PerlinTerms {
  uint32_t seed = 0;
  float xAmount = 0, yAmount = 0;
  Octave octave;
};

template <class L>
CRV_NOISE_INLINE void PerlinGroup(const PerlinTerms& p, int32_t width, int32_t base, float* mx,
                                  float* my) {
  using F = typename L::F;
  thread_local std::vector<float> storeX, storeY;
  F* const gx = Scratch<L>(storeX, size_t(width));
  F* const gy = Scratch<L>(storeY, size_t(width));
  const F rows = RowsFrom<L>(base);
  NoiseRows<L>(
      p.seed, p.octave, base,
      [&](int32_t x, F a) CRV_NOISE_LAMBDA { gx[x] = (F{} + float(x)) + p.xAmount * a; },
      [&](int32_t x, F b) CRV_NOISE_LAMBDA { gy[x] = rows + p.yAmount * b; });
  Unpack<L>(gx, width, mx), Unpack<L>(gy, width, my);
}

// One instruction set's entry points: the rows base .. base + lanes - 1 of a
// map, row i at mx + i * width and my + i * width.
struct Path {
  int32_t lanes;
  bool (*supported)();
  void (*marble)(const MarbleTerms&, int32_t width, int32_t base, float* mx, float* my);
  void (*perlin)(const PerlinTerms&, int32_t width, int32_t base, float* mx, float* my);
};

// The widest path this CPU runs within the test cap (see displacement_maps.h).
const Path& ChosenPath();

}  // namespace crv::platform::filters::noise
