// Filling a row of an inverse map from few exact evaluations: the map is
// evaluated at every 16th pixel and at the segment's middle and quarter
// points; where these lie within 1/64 pixel of the straight line between the
// ends (well inside the remap's 1/32 pixel step) the segment is interpolated,
// otherwise it is halved and each half tried the same way, down to single
// pixels. Smooth
// maps cost a fraction of the evaluations; kinks, noise and steep centres
// keep their exact values.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/imaging/remap.h"

namespace crv::platform::filters {

namespace sparse {

constexpr int32_t kStep = 16;
constexpr double kTolerance = 1.0 / 64;

// True when point(x) lies within the tolerance of the line (x0, u0, v0) to
// (x1, u1, v1); its value is left in u, v.
template <class Point>
bool OnLine(const Point& point, int32_t y, int32_t x, int32_t x0, double u0, double v0, int32_t x1,
            double u1, double v1, double& u, double& v) {
  point(x, y, u, v);
  const double f = double(x - x0) * (1.0 / double(x1 - x0));
  return std::fabs(u0 + (u1 - u0) * f - u) <= kTolerance &&
         std::fabs(v0 + (v1 - v0) * f - v) <= kTolerance;
}

// out[i] = start + step * i for 0 < i < n, four at a time (the same float
// operations as one by one).
inline void Line(float* out, float start, float step, int32_t n) {
  using F4 = float __attribute__((vector_size(16)));
  int32_t i = 1;
  for (; i + 3 < n; i += 4) {
    const F4 v = start + step * (F4{0, 1, 2, 3} + float(i));
    __builtin_memcpy(out + i, &v, sizeof v);
  }
  for (; i < n; ++i) out[i] = start + step * float(i);
}

// Fills x0 + 1 .. x1 - 1 between the known ends. The segment is a line when
// its middle and both quarter points are (a single middle can sit on the
// line of a wave that swings either side of it); otherwise it is halved.
template <class Point>
void Fill(const Point& point, int32_t y, int32_t x0, double u0, double v0, int32_t x1, double u1,
          double v1, float* mx, float* my) {
  if (x1 - x0 < 2) return;
  const int32_t xm = (x0 + x1) / 2;
  double um, vm, uq, vq;
  bool line = OnLine(point, y, xm, x0, u0, v0, x1, u1, v1, um, vm);
  mx[xm] = float(um), my[xm] = float(vm);
  for (const int32_t xq : {(x0 + xm) / 2, (xm + x1) / 2}) {
    if (!line || xq == x0 || xq == xm || xq == x1) continue;
    line = OnLine(point, y, xq, x0, u0, v0, x1, u1, v1, uq, vq);
  }
  if (line) {
    const float du = float((u1 - u0) / (x1 - x0)), dv = float((v1 - v0) / (x1 - x0));
    const float fu = float(u0), fv = float(v0);
    Line(mx + x0, fu, du, x1 - x0), Line(my + x0, fv, dv, x1 - x0);
    mx[xm] = float(um), my[xm] = float(vm);
    return;
  }
  Fill(point, y, x0, u0, v0, xm, um, vm, mx, my);
  Fill(point, y, xm, um, vm, x1, u1, v1, mx, my);
}

}  // namespace sparse

// point(x, y, u, v) sets the source position (u, v) of output pixel (x, y).
template <class Point>
imaging::InverseRowMap SparseRows(int32_t width, Point point) {
  return [width, point](int32_t y, float* mx, float* my) {
    double u0, v0;
    point(0, y, u0, v0);
    mx[0] = float(u0), my[0] = float(v0);
    for (int32_t x0 = 0; x0 + 1 < width;) {
      const int32_t x1 = std::min(x0 + sparse::kStep, width - 1);
      double u1, v1;
      point(x1, y, u1, v1);
      mx[x1] = float(u1), my[x1] = float(v1);
      sparse::Fill(point, y, x0, u0, v0, x1, u1, v1, mx, my);
      x0 = x1, u0 = u1, v0 = v1;
    }
  };
}

// Every pixel evaluated: for maps that swing too fast to interpolate.
template <class Point>
imaging::InverseRowMap DenseRows(int32_t width, Point point) {
  return [width, point](int32_t y, float* mx, float* my) {
    for (int32_t x = 0; x < width; ++x) {
      double u, v;
      point(x, y, u, v);
      mx[x] = float(u), my[x] = float(v);
    }
  };
}

}  // namespace crv::platform::filters
