// The three-point spline the host lays curved strokes along: 100 points of a
// Catmull-Rom curve through the control points.
#pragma once

#include <cstdint>

namespace crv::brush {

// Fills the 100 points from P0 = (x0, y0) through P1 to P2 (signed page
// coordinates: strokes may start left of or above the page).
void CalcSpline3(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t GetSplinePointCount();
// The coordinate of point index truncated towards zero; an index at or
// beyond the count (compared unsigned, so negative ones too) gives the last
// point, and 0 before any calculation.
int32_t GetSplinePointX(int32_t index);
int32_t GetSplinePointY(int32_t index);

}  // namespace crv::brush
