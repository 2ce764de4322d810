// The three-point spline: count before and after, exact end points, a point
// worked out by hand from the Catmull-Rom weights, straight and mirrored
// inputs, signed control points and out-of-range indices.
#include "brush/spline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/engine_state.h"
#include "corvane.h"

namespace {

using crv::Engine;

class Spline : public ::testing::Test {
 protected:
  // The curve is process-wide: every test starts from none and leaves none.
  void SetUp() override { Engine().brush.spline = crv::brush::SplineState{}; }
  void TearDown() override { Engine().brush.spline = crv::brush::SplineState{}; }
  const crv::brush::SplineState& S() { return Engine().brush.spline; }
};

TEST_F(Spline, NothingBeforeTheFirstCalculation) {
  EXPECT_EQ(CRV_GetSplinePointCount(), 0);
  for (int index : {0, 5, 99, 100, -1}) {
    EXPECT_EQ(CRV_GetSplinePointX(index), 0);
    EXPECT_EQ(CRV_GetSplinePointY(index), 0);
  }
}

TEST_F(Spline, EndPointsAreExactAndIndicesBeyondTheCountGiveTheLast) {
  // Signed control points: a stroke starting left of and above the page.
  CRV_CalcSpline3(-30, 7, 120, -50, 250, -12, 0);
  EXPECT_EQ(CRV_GetSplinePointCount(), 100);
  EXPECT_EQ(S().outX[0], -30.0);
  EXPECT_EQ(S().outY[0], 7.0);
  EXPECT_EQ(S().outX[99], 250.0);
  EXPECT_EQ(S().outY[99], -12.0);
  for (int index : {99, 100, 1000, -1, INT32_MIN}) {
    EXPECT_EQ(CRV_GetSplinePointX(index), 250) << index;
    EXPECT_EQ(CRV_GetSplinePointY(index), -12) << index;
  }
  for (int i = 0; i < 100; ++i) EXPECT_EQ(S().outZ[i], 0.0);
}

// Point 33 lies at u = 2/3 of the first segment (A = B = P0, C = P1, D = P2):
// weights w0 = -1/27, w1 = 1/3, w2 = 7/9, w3 = -2/27. With P0 = (0, 0),
// P1 = (90, 0), P2 = (90, 90): x = 90 (7/9 - 2/27) = 63.33, y = 90 (-2/27) =
// -6.67, read truncated towards zero as 63 and -6.
TEST_F(Spline, APointWorkedOutByHand) {
  CRV_CalcSpline3(0, 0, 90, 0, 90, 90, 0);
  EXPECT_NEAR(S().outX[33], 90.0 * 19.0 / 27.0, 1e-9);
  EXPECT_NEAR(S().outY[33], -90.0 * 2.0 / 27.0, 1e-9);
  EXPECT_EQ(CRV_GetSplinePointX(33), 63);
  EXPECT_EQ(CRV_GetSplinePointY(33), -6);
}

TEST_F(Spline, CollinearPointsGiveAStraightCurve) {
  CRV_CalcSpline3(10, 20, 40, 80, 200, 400, 0);  // on y = 2x
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(S().outY[i], 2.0 * S().outX[i], 1e-9) << i;
  // It runs from P0 to P2 without turning back.
  for (int i = 1; i < 100; ++i) EXPECT_GT(S().outX[i], S().outX[i - 1]) << i;
}

TEST_F(Spline, MirroredInputGivesAMirroredCurveThroughTheMiddlePoint) {
  CRV_CalcSpline3(-40, 0, 0, 60, 40, 0, 0);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(S().outX[i], -S().outX[99 - i]) << i;
    EXPECT_EQ(S().outY[i], S().outY[99 - i]) << i;
    EXPECT_EQ(CRV_GetSplinePointX(i), -CRV_GetSplinePointX(99 - i)) << i;
  }
  // The curve passes through P1 between points 49 and 50.
  EXPECT_NEAR(S().outX[49], 0.0, 1.5);
  EXPECT_NEAR(S().outY[49], 60.0, 0.5);
}

}  // namespace
