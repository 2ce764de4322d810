// A uniform Catmull-Rom spline (cardinal, tension 0.5) through P0, P1, P2 with
// the end points doubled (P-1 = P0, P3 = P2), so the curve starts at P0, passes
// through P1 at the middle of its parameter range and ends at P2. Its
// parameter t runs over 0..2 in 99 equal steps: point i lies at t = 2i / 99,
// on the first segment (P0 -> P1) for i <= 49 and the second for i >= 50.
//
// On a segment from B to C with neighbours A and D, at u in 0..1:
//   p(u) = b0(u) A + b1(u) B + b2(u) C + b3(u) D
//   b0 = (-u^3 + 2u^2 - u) / 2        b1 = (3u^3 - 5u^2 + 2) / 2
//   b2 = (-3u^3 + 4u^2 + u) / 2       b3 = (u^3 - u^2) / 2
// The weights sum to 1, so collinear points give a straight curve. The second
// half is evaluated from P2 backwards (the curve reversed is the curve of the
// reversed points), so point 99 - i uses exactly the weights of point i:
// point 0 is P0 and point 99 is P2 exactly, and a mirror-symmetric input gives
// a mirror-symmetric curve.
#include "brush/spline.h"

#include <algorithm>
#include <cmath>

#include "core/engine_state.h"

namespace crv::brush {
namespace {

SplineState& S() { return Engine().brush.spline; }

struct Point {
  double x, y;
};

// The segment from B to C at u with neighbours A and D.
Point Segment(const Point& a, const Point& b, const Point& c, const Point& d, double u) {
  const double u2 = u * u, u3 = u2 * u;
  const double w0 = (-u3 + 2 * u2 - u) / 2, w1 = (3 * u3 - 5 * u2 + 2) / 2;
  const double w2 = (-3 * u3 + 4 * u2 + u) / 2, w3 = (u3 - u2) / 2;
  return {w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y};
}

// Truncated towards zero and held inside int32 (the curve overshoots its
// control points slightly, which could leave the range near its ends).
int32_t Coordinate(double v) {
  return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

int32_t PointIndex(int32_t index) {
  return uint32_t(index) >= uint32_t(S().splinePointCount) ? S().splinePointCount - 1 : index;
}

}  // namespace

void CalcSpline3(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  SplineState& s = S();
  const Point p0{double(x0), double(y0)}, p1{double(x1), double(y1)}, p2{double(x2), double(y2)};
  constexpr int32_t kLast = kSplinePoints - 1;
  for (int32_t i = 0; i < kSplinePoints; ++i) {
    // Both halves step outwards from the middle with the same u values.
    const bool first = i <= kLast / 2;
    const double u = 2.0 * double(first ? i : kLast - i) / double(kLast);
    const Point p = first ? Segment(p0, p0, p1, p2, u) : Segment(p2, p2, p1, p0, u);
    s.outX[i] = p.x, s.outY[i] = p.y, s.outZ[i] = 0.0;
  }
  s.splinePointCount = kSplinePoints;
}

int32_t GetSplinePointCount() { return S().splinePointCount; }

int32_t GetSplinePointX(int32_t index) {
  return S().splinePointCount == 0 ? 0 : Coordinate(S().outX[PointIndex(index)]);
}

int32_t GetSplinePointY(int32_t index) {
  return S().splinePointCount == 0 ? 0 : Coordinate(S().outY[PointIndex(index)]);
}

}  // namespace crv::brush
