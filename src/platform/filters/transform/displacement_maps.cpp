#include "platform/filters/transform/displacement_maps.h"

#include <algorithm>
#include <cmath>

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

// Two gradient-noise fields along row y (in cell units: x k, y k) handed to
// add(x, a, b). Both share the lattice hash, field a taking its gradients
// from bits 0-2 and field b from bits 3-5, and the corners are looked up once
// per cell the row crosses.
template <class Add>
void NoiseRows(uint32_t seed, double k, int32_t y, int32_t width, Add add) {
  const double yy = y * k, fy = std::floor(yy);
  const int32_t iy = int32_t(fy);
  const float dy = float(yy - fy), v = Fade(dy);
  // Per field: the x gradient of each corner and its y term (gy * dy).
  struct Corners {
    float ax, ay, bx, by, cx, cy, ex, ey;
    void Set(uint32_t a, uint32_t b, uint32_t c, uint32_t e, float dy) {
      ax = kGradX[a], ay = kGradY[a] * dy, bx = kGradX[b], by = kGradY[b] * dy;
      cx = kGradX[c], cy = kGradY[c] * (dy - 1), ex = kGradX[e], ey = kGradY[e] * (dy - 1);
    }
    float At(float dx, float u, float v) const {
      const float na = ax * dx + ay, nb = bx * (dx - 1) + by;
      const float nc = cx * dx + cy, ne = ex * (dx - 1) + ey;
      const float top = na + (nb - na) * u, bottom = nc + (ne - nc) * u;
      return (top + (bottom - top) * v) * 0.7071f;
    }
  } first{}, second{};
  auto lookUp = [&](int32_t ix) {
    const uint32_t a = Hash(seed, ix, iy), b = Hash(seed, ix + 1, iy);
    const uint32_t c = Hash(seed, ix, iy + 1), e = Hash(seed, ix + 1, iy + 1);
    first.Set(a & 7u, b & 7u, c & 7u, e & 7u, dy);
    second.Set(a >> 3 & 7u, b >> 3 & 7u, c >> 3 & 7u, e >> 3 & 7u, dy);
  };
  int32_t cell = 0;
  lookUp(cell);
  for (int32_t x = 0; x < width; ++x) {
    const double xx = x * k;
    if (xx >= cell + 1.0) {
      cell = int32_t(std::floor(xx));
      lookUp(cell);
    }
    const float dx = float(xx - cell), u = Fade(dx);
    add(x, first.At(dx, u, v), second.At(dx, u, v));
  }
}

}  // namespace

InverseRowMap MarbleMap(int32_t width, uint32_t seed, double scale, double xStrength,
                        double yStrength) {
  // Cells below 1/16 pixel would only alias; holding the scale there also
  // keeps the lattice coordinates inside 32 bits.
  const double f = scale > 0 ? std::min(scale, 1024.0) / 64 : 0;
  return [=](int32_t y, float* mx, float* my) {
    for (int32_t x = 0; x < width; ++x) mx[x] = float(x), my[x] = float(y);
    if (f <= 0) return;
    double amp = 1, k = f;
    // The -0.5 centring of both fields, then each octave's |noise|.
    for (int32_t x = 0; x < width; ++x)
      mx[x] -= float(xStrength * 0.5), my[x] -= float(yStrength * 0.5);
    for (uint32_t octave = 0; octave < 4; ++octave, amp *= 0.5, k *= 2) {
      const float wx = float(xStrength * amp), wy = float(yStrength * amp);
      NoiseRows(seed + octave, k, y, width, [&](int32_t x, float a, float b) {
        mx[x] += wx * std::fabs(a), my[x] += wy * std::fabs(b);
      });
    }
  };
}

InverseRowMap PerlinDisplacementMap(int32_t width, uint32_t seed, double cell, double xAmount,
                                    double yAmount) {
  const double k = cell >= 1 ? 1 / cell : 0;
  return [=](int32_t y, float* mx, float* my) {
    for (int32_t x = 0; x < width; ++x) mx[x] = float(x), my[x] = float(y);
    if (k == 0) return;
    const float ax = float(xAmount), ay = float(yAmount);
    NoiseRows(seed, k, y, width,
              [&](int32_t x, float a, float b) { mx[x] += ax * a, my[x] += ay * b; });
  };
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
