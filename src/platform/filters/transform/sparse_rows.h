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
#include <vector>

#include "platform/imaging/remap.h"

namespace crv::platform::filters {

namespace sparse {

constexpr int32_t kStep = 16;
constexpr double kTolerance = 1.0 / 64;

// True when (u, v) at x lies within the tolerance of the line (x0, u0, v0)
// to (x1, u1, v1).
inline bool Near(int32_t x, double u, double v, int32_t x0, double u0, double v0, int32_t x1,
                 double u1, double v1) {
  const double f = double(x - x0) * (1.0 / double(x1 - x0));
  return std::fabs(u0 + (u1 - u0) * f - u) <= kTolerance &&
         std::fabs(v0 + (v1 - v0) * f - v) <= kTolerance;
}

// True when point(x) lies within the tolerance of the line (x0, u0, v0) to
// (x1, u1, v1); its value is left in u, v.
template <class Point>
bool OnLine(const Point& point, int32_t y, int32_t x, int32_t x0, double u0, double v0, int32_t x1,
            double u1, double v1, double& u, double& v) {
  point(x, y, u, v);
  return Near(x, u, v, x0, u0, v0, x1, u1, v1);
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

// The straight line between the ends, the middle kept exact.
inline void Straight(int32_t x0, double u0, double v0, int32_t x1, double u1, double v1, int32_t xm,
                     double um, double vm, float* mx, float* my) {
  const float du = float((u1 - u0) / (x1 - x0)), dv = float((v1 - v0) / (x1 - x0));
  const float fu = float(u0), fv = float(v0);
  Line(mx + x0, fu, du, x1 - x0), Line(my + x0, fv, dv, x1 - x0);
  mx[xm] = float(um), my[xm] = float(vm);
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
  if (line) return Straight(x0, u0, v0, x1, u1, v1, xm, um, vm, mx, my);
  Fill(point, y, x0, u0, v0, xm, um, vm, mx, my);
  Fill(point, y, xm, um, vm, x1, u1, v1, mx, my);
}

// A whole step whose ends, middle and quarter points are known: the same
// result as Fill, which would evaluate them.
template <class Point>
void FillStep(const Point& point, int32_t y, int32_t x0, const double* u, const double* v,
              float* mx, float* my) {
  const int32_t x1 = x0 + kStep, xm = x0 + kStep / 2;
  mx[xm] = float(u[2]), my[xm] = float(v[2]);
  if (Near(xm, u[2], v[2], x0, u[0], v[0], x1, u[4], v[4]) &&
      Near(x0 + kStep / 4, u[1], v[1], x0, u[0], v[0], x1, u[4], v[4]) &&
      Near(xm + kStep / 4, u[3], v[3], x0, u[0], v[0], x1, u[4], v[4]))
    return Straight(x0, u[0], v[0], x1, u[4], v[4], xm, u[2], v[2], mx, my);
  Fill(point, y, x0, u[0], v[0], xm, u[2], v[2], mx, my);
  Fill(point, y, xm, u[2], v[2], x1, u[4], v[4], mx, my);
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

// The same rows as SparseRows(width, point), with every 4th pixel's point
// (the steps' ends, middles and quarter points) worked out ahead by
// batch(y, n, u, v) for x = 0, 4, .., 4 (n - 1), several at a time instead of
// one latency chain after another; it may also write entry n. point gives
// the same values and serves the halved steps and the last, short one.
template <class Point, class Batch>
imaging::InverseRowMap SparseRows(int32_t width, Point point, Batch batch) {
  static_assert(sparse::kStep == 16);
  return [width, point, batch](int32_t y, float* mx, float* my) {
    thread_local std::vector<double> scratch;
    const int32_t n = (width - 1) / 4 + 1;
    scratch.resize(2 * size_t(n) + 2);
    double* const us = scratch.data();
    double* const vs = us + n + 1;
    batch(y, n, us, vs);
    mx[0] = float(us[0]), my[0] = float(vs[0]);
    int32_t x0 = 0;
    for (; x0 + sparse::kStep <= width - 1; x0 += sparse::kStep) {
      const int32_t x1 = x0 + sparse::kStep;
      mx[x1] = float(us[x1 / 4]), my[x1] = float(vs[x1 / 4]);
      sparse::FillStep(point, y, x0, us + x0 / 4, vs + x0 / 4, mx, my);
    }
    if (x0 + 1 < width) {
      const int32_t x1 = width - 1;
      double u1, v1;
      point(x1, y, u1, v1);
      mx[x1] = float(u1), my[x1] = float(v1);
      sparse::Fill(point, y, x0, us[x0 / 4], vs[x0 / 4], x1, u1, v1, mx, my);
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
