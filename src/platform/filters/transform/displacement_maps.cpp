/*
 * Evaluates gradient noise at a point and builds row functions that tell a remap where to read
 * each output pixel. Each builder works out its constants once and returns a closure that fills
 * one row of positions per call. The marble and Perlin closures go through a per-thread cache,
 * which has the noise path picked at build time compute a whole group of rows on a miss. The
 * scatter and bump closures compute each row directly.
 */
#include "platform/filters/transform/displacement_maps.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/filters/transform/noise_rows.h"

namespace crv::platform::filters {
namespace {

using noise::Fade;
using noise::Hash;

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

}  // namespace

float GradientNoise(uint32_t seed, double x, double y) {
  // Floor, unlike truncation, keeps the offsets in 0..1 for negative positions: x = -0.25 gives
  // cell -1 and offset 0.75. The cell and its right and lower neighbours must fit in 32 bits.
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

// The maps of a group of rows at once (as many as the noise path has lanes),
// kept per thread: the remap asks for rows in order within a band, so most
// rows are copies. A map's id (never reused) tells its rows from another
// map's.
struct RowGroup {
  uint64_t id = 0;
  int32_t base = 0;
  std::vector<float> mx, my;  // lanes rows of width
};

InverseRowMap Identity(int32_t width) {
  return [width](int32_t y, float* mx, float* my) {
    for (int32_t x = 0; x < width; ++x) mx[x] = float(x), my[x] = float(y);
  };
}

uint64_t NewMapId() {
  // Relaxed order is enough, as only distinct values matter. Starting at 1 leaves 0 for a group
  // that holds no map's rows.
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// fill(base, mx, my) computes the rows base .. base + lanes - 1.
template <class Fill>
void GroupedRow(uint64_t id, int32_t lanes, int32_t width, int32_t y, float* mx, float* my,
                const Fill& fill) {
  // Marble and Perlin pass different Fill types, so each has its own group per thread. Two maps of
  // one kind taking turns on a thread refill it at each switch.
  thread_local RowGroup group;
  // The mask needs lanes to be a power of two. With 8 lanes, y = 13 gives base 8 and row 5; y = -3
  // gives base -8, also row 5.
  const int32_t base = y - (y & (lanes - 1));
  const size_t cells = size_t(width) * size_t(lanes);
  if (group.id != id || group.base != base || group.mx.size() != cells) {
    // Cleared first, so that a resize or fill that throws can't leave partial rows passing as
    // valid.
    group.id = 0;
    group.mx.resize(cells), group.my.resize(cells);
    fill(base, group.mx.data(), group.my.data());
    group.id = id, group.base = base;
  }
  const size_t row = size_t(y - base) * size_t(width);
  std::copy_n(group.mx.data() + row, width, mx);
  std::copy_n(group.my.data() + row, width, my);
}

}  // namespace

InverseRowMap MarbleMap(int32_t width, uint32_t seed, double scale, double xStrength,
                        double yStrength) {
  // Cells below 1/16 pixel would only alias; holding the scale there also
  // keeps the lattice coordinates inside 32 bits.
  const double f = scale > 0 ? std::min(scale, 1024.0) / 64 : 0;
  if (f <= 0) return Identity(width);
  auto terms = std::make_shared<noise::MarbleTerms>();
  terms->seed = seed, terms->xStrength = xStrength, terms->yStrength = yStrength;
  for (double k = f; terms->octaves.size() < 4; k *= 2) terms->octaves.emplace_back(k, width);
  const noise::Path& path = noise::ChosenPath();
  const uint64_t id = NewMapId();
  return [=, &path](int32_t y, float* mx, float* my) {
    GroupedRow(id, path.lanes, width, y, mx, my, [&](int32_t base, float* gx, float* gy) {
      path.marble(*terms, width, base, gx, gy);
    });
  };
}

InverseRowMap PerlinDisplacementMap(int32_t width, uint32_t seed, double cell, double xAmount,
                                    double yAmount) {
  // NaN fails the comparison and an infinite cell divides to 0, so both end as the identity.
  const double k = cell >= 1 ? 1 / cell : 0;
  if (k == 0) return Identity(width);
  auto terms = std::make_shared<noise::PerlinTerms>(
      noise::PerlinTerms{seed, float(xAmount), float(yAmount), noise::Octave(k, width)});
  const noise::Path& path = noise::ChosenPath();
  const uint64_t id = NewMapId();
  return [=, &path](int32_t y, float* mx, float* my) {
    GroupedRow(id, path.lanes, width, y, mx, my, [&](int32_t base, float* gx, float* gy) {
      path.perlin(*terms, width, base, gx, gy);
    });
  };
}

InverseRowMap RandomMap(int32_t width, uint32_t seed, int32_t amount) {
  const int64_t reach = std::max(amount, 0), span = reach * 2 + 1;
  // The high half of the product scales the hash to 0..span - 1: amount 3 gives span 7, and a hash
  // of 0x80000000 draws 3 - 3 = 0.
  auto draw = [span, reach](uint32_t h) {
    return int64_t((uint64_t(h) * uint64_t(span)) >> 32) - reach;
  };
  return [=](int32_t y, float* mx, float* my) {
    for (int32_t x = 0; x < width; ++x) {
      mx[x] = float(x + draw(Hash(seed, x, y)));
      // The changed seed gives y its own draw; with one hash for both axes, pixels would shift
      // only along a diagonal.
      my[x] = float(y + draw(Hash(seed ^ 0xA5A5A5A5u, x, y)));
    }
  };
}

InverseRowMap BumpMap(int32_t width, const uint8_t* grey, int32_t planeWidth, int32_t planeHeight,
                      double strength) {
  const double k = strength / 510;
  return [=](int32_t y, float* mx, float* my) {
    // Both plane sizes must be at least 1, or the clamp's bounds cross.
    const int32_t py = std::clamp(y, 0, planeHeight - 1);
    const uint8_t* row = grey + int64_t(py) * planeWidth;
    const uint8_t* up = grey + int64_t(std::max(py - 1, 0)) * planeWidth;
    const uint8_t* down = grey + int64_t(std::min(py + 1, planeHeight - 1)) * planeWidth;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t px = std::min(x, planeWidth - 1);
      const int32_t left = row[std::max(px - 1, 0)], right = row[std::min(px + 1, planeWidth - 1)];
      // With strength 51, k is 0.1, so 100 on the left and 150 on the right move the read position
      // 5 pixels right.
      mx[x] = float(x + k * (right - left));
      my[x] = float(y + k * (int32_t(down[px]) - up[px]));
    }
  };
}

}  // namespace crv::platform::filters
