#include "platform/imaging/rotate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/row_pool.h"

namespace crv::platform::imaging {

namespace {

// cos and sin with values within rounding of 0 or +-1 made exact, so quarter
// turns given in degrees land on whole pixels.
void Turn(double radians, double& c, double& s) {
  c = std::cos(radians);
  s = std::sin(radians);
  auto snap = [](double& v) {
    constexpr double kNear = 1e-7;
    if (std::fabs(v) < kNear) v = 0;
    if (std::fabs(v - 1) < kNear) v = 1;
    if (std::fabs(v + 1) < kNear) v = -1;
  };
  snap(c);
  snap(s);
}

int32_t BoxSide(double v) {
  const double side = std::ceil(v - 1e-6);
  return side < 1 ? 1 : int32_t(std::min(side, 2147483647.0));
}

// Bilinear sample at (fx, fy) in pixel-centre coordinates (pixel i spans
// i .. i + 1, centre i + 0.5), taps outside the image transparent.
void Bilinear(const uint8_t* src, int32_t w, int32_t h, double sx, double sy, uint8_t* out) {
  const double fx = sx - 0.5, fy = sy - 0.5;
  const double x0f = std::floor(fx), y0f = std::floor(fy);
  const double tx = fx - x0f, ty = fy - y0f;
  const int64_t x0 = int64_t(x0f), y0 = int64_t(y0f);
  double acc[4] = {0, 0, 0, 0};
  const double wx[2] = {1 - tx, tx}, wy[2] = {1 - ty, ty};
  for (int j = 0; j < 2; ++j) {
    const int64_t y = y0 + j;
    if (y < 0 || y >= h || wy[j] == 0) continue;
    for (int i = 0; i < 2; ++i) {
      const int64_t x = x0 + i;
      if (x < 0 || x >= w || wx[i] == 0) continue;
      const uint8_t* p = src + (y * w + x) * 4;
      const double wa = wx[i] * wy[j] * p[3];
      acc[0] += wa * p[0];
      acc[1] += wa * p[1];
      acc[2] += wa * p[2];
      acc[3] += wa;
    }
  }
  const int32_t a = int32_t(acc[3] + 0.5);
  if (a <= 0) {
    std::memset(out, 0, 4);
    return;
  }
  for (int k = 0; k < 3; ++k) out[k] = uint8_t(std::min(255.0, acc[k] / acc[3] + 0.5));
  out[3] = uint8_t(std::min(a, 255));
}

}  // namespace

void RotatedSize(int32_t w, int32_t h, double radians, int32_t& nw, int32_t& nh) {
  double c, s;
  Turn(radians, c, s);
  nw = BoxSide(w * std::fabs(c) + h * std::fabs(s));
  nh = BoxSide(w * std::fabs(s) + h * std::fabs(c));
}

bool RotateImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t nw, int32_t nh,
                 double radians, bool smooth) {
  if (src == nullptr || dst == nullptr || w < 1 || h < 1 || nw < 1 || nh < 1) return false;
  double c, s;
  Turn(radians, c, s);
  // Destination (u, v) about the box centre comes from source
  // (u cos + v sin, -u sin + v cos) about the image centre: the inverse of
  // the clockwise turn x' = x cos - y sin, y' = x sin + y cos (y down).
  // Each band writes only its own rows of dst.
  core::ParallelRows(nh, 16, [&](int32_t y0, int32_t y1) {
    for (int32_t dy = y0; dy < y1; ++dy) {
      const double v = dy + 0.5 - nh * 0.5;
      uint8_t* out = dst + int64_t(dy) * nw * 4;
      for (int32_t dx = 0; dx < nw; ++dx, out += 4) {
        const double u = dx + 0.5 - nw * 0.5;
        const double sx = u * c + v * s + w * 0.5, sy = -u * s + v * c + h * 0.5;
        if (smooth) {
          Bilinear(src, w, h, sx, sy, out);
          continue;
        }
        const double fx = std::floor(sx), fy = std::floor(sy);
        if (fx < 0 || fy < 0 || fx >= w || fy >= h) {
          std::memset(out, 0, 4);
          continue;
        }
        std::memcpy(out, src + (int64_t(fy) * w + int64_t(fx)) * 4, 4);
      }
    }
  });
  return true;
}

}  // namespace crv::platform::imaging
