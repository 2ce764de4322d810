/*
 * Fills an RGBA32 image from a list of colour stops. The linear and radial fills differ in the
 * function that turns a pixel into a position t; FillByPosition calls it for each pixel and passes
 * t to a Ramp, which is built once per fill and only read by the bands. An axis or radius without
 * length takes the same path with a constant t.
 */
#include "platform/imaging/drawing/gradient.h"

#include <algorithm>
#include <cmath>

#include "core/row_pool.h"

namespace crv::platform::imaging {
namespace {

bool Valid(const uint8_t* image, int32_t w, int32_t h, const GradientStop* stops, int32_t n) {
  // The upper limit on n also protects Ramp, whose inverse array has exactly that many entries.
  return image != nullptr && w > 0 && h > 0 && stops != nullptr && n >= 1 && n <= kMaxGradientStops;
}

// The stops with the reciprocal of each segment's length, so a pixel costs
// one multiply per segment instead of a division.
struct Ramp {
  const GradientStop* stops;
  int32_t n;
  double inverse[kMaxGradientStops] = {};
  Ramp(const GradientStop* s, int32_t count) : stops(s), n(count) {
    // Stops at equal positions keep an inverse of 0, which avoids a division by zero.
    for (int32_t k = 0; k + 1 < n; ++k)
      if (stops[k + 1].position > stops[k].position)
        inverse[k] = 1.0 / (stops[k + 1].position - stops[k].position);
  }
  // c0 + (c1 - c0) f + 0.5 is never negative (f lies in 0..1), so the
  // conversion's truncation is the floor.
  static uint8_t Lerp(uint8_t c0, uint8_t c1, double f) {
    // From 10 to 20 at f = 0.25 this is 12.5 + 0.5, stored as 13.
    return uint8_t(double(c0) + (double(c1) - double(c0)) * f + 0.5);
  }
  void At(double t, uint8_t* out) const {
    const GradientStop* s = stops;
    // k ends at the segment holding t. With stops at 0, 50 and 100, t = 75 gives k = 1 and f = 25
    // / 50 = 0.5; t = 50 stays in segment 0 with f = 1. Past the last stop no segment remains and
    // its colour is copied.
    int32_t k = 0;
    if (t > s->position) {
      while (k + 1 < n && t > stops[k + 1].position) ++k;
      s = stops + k;
      if (k + 1 < n && inverse[k] > 0) {
        const GradientStop& e = stops[k + 1];
        const double f = (t - s->position) * inverse[k];
        out[0] = Lerp(s->r, e.r, f), out[1] = Lerp(s->g, e.g, f);
        out[2] = Lerp(s->b, e.b, f), out[3] = Lerp(s->a, e.a, f);
        return;
      }
    }
    out[0] = s->r, out[1] = s->g, out[2] = s->b, out[3] = s->a;
  }
};

// Runs position(x, y) -> t for every pixel; rows on the pool, each band
// writing only its own rows.
template <class Position>
void FillByPosition(uint8_t* rgba32, int32_t w, int32_t h, const GradientStop* stops, int32_t n,
                    Position position) {
  const Ramp ramp(stops, n);
  core::ParallelRows(h, 8, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* d = rgba32 + int64_t(y) * w * 4;
      for (int32_t x = 0; x < w; ++x, d += 4) ramp.At(position(x, y), d);
    }
  });
}

void FillFirstStop(uint8_t* rgba32, int32_t w, int32_t h, const GradientStop* stops, int32_t n) {
  // Stop positions start at 0, so -1 lies before them and At copies the first stop.
  FillByPosition(rgba32, w, h, stops, n, [](int32_t, int32_t) { return -1.0; });
}

}  // namespace

void GradientColourAt(const GradientStop* stops, int32_t n, double t, uint8_t* out) {
  Ramp(stops, n).At(t, out);
}

bool GradientFillLinear(uint8_t* rgba32, int32_t w, int32_t h, double x1, double y1, double x2,
                        double y2, const GradientStop* stops, int32_t n) {
  if (!Valid(rgba32, w, h, stops, n)) return false;
  const double ax = x2 - x1, ay = y2 - y1, len2 = ax * ax + ay * ay;
  // Written as a negation so that a NaN length is caught as well as zero.
  if (!(len2 > 0)) {
    FillFirstStop(rgba32, w, h, stops, n);
    return true;
  }
  // For an axis from (0, 0) to (200, 0), k is 100 / 40000, and x = 50 gives 50 * 200 * k = 25.
  const double k = 100.0 / len2;
  FillByPosition(rgba32, w, h, stops, n, [&](int32_t x, int32_t y) {
    return std::clamp(((x - x1) * ax + (y - y1) * ay) * k, 0.0, 100.0);
  });
  return true;
}

bool GradientFillRadial(uint8_t* rgba32, int32_t w, int32_t h, double radius, double cx, double cy,
                        const GradientStop* stops, int32_t n) {
  if (!Valid(rgba32, w, h, stops, n)) return false;
  if (!(radius > 0)) {
    FillFirstStop(rgba32, w, h, stops, n);
    return true;
  }
  const double k = 100.0 / radius;
  FillByPosition(rgba32, w, h, stops, n, [&](int32_t x, int32_t y) {
    const double dx = x - cx, dy = y - cy;
    // A distance is never negative, so only the upper end needs limiting.
    return std::min(std::sqrt(dx * dx + dy * dy) * k, 100.0);
  });
  return true;
}

}  // namespace crv::platform::imaging
