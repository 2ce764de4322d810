/*
 * Pins gradient colours twice: first as a function of a position t on a 0 to 100 scale, then as
 * pixels of filled images. The fill tests pick axes and radii that give round values of t, so the
 * expected channels follow from the same straight-line interpolation the first test checks. Each
 * stop is written as its position followed by four channel values.
 */
#include "platform/imaging/drawing/gradient.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

namespace img = crv::platform::imaging;
using Px = std::array<uint8_t, 4>;

Px At(const img::GradientStop* stops, int32_t n, double t) {
  Px p;
  img::GradientColourAt(stops, n, t, p.data());
  return p;
}

TEST(GradientColourAt, InterpolatesBetweenStopsAndRoundsHalvesUp) {
  const img::GradientStop two[] = {{0, 0, 0, 0, 0}, {100, 255, 100, 1, 255}};
  struct Row {
    double t;
    Px want;
  } rows[] = {
      {0, {0, 0, 0, 0}},       {100, {255, 100, 1, 255}},
      {50, {128, 50, 1, 128}},  // 127.5 -> 128, 0.5 -> 1
      {10, {26, 10, 0, 26}},    // 25.5 -> 26, 0.1 -> 0
      {-5, {0, 0, 0, 0}},      {130, {255, 100, 1, 255}},
  };
  for (const Row& r : rows) EXPECT_EQ(At(two, 2, r.t), r.want) << r.t;
  // Four stops at 0, 33, 66, 99: past the last the last colour holds.
  const img::GradientStop four[] = {
      {0, 0, 0, 0, 0}, {33, 99, 0, 0, 0}, {66, 99, 66, 0, 0}, {99, 0, 0, 0, 200}};
  EXPECT_EQ(At(four, 4, 33), (Px{99, 0, 0, 0}));
  // 49.5 lies halfway from 33 to 66, so G is 66 / 2 = 33, while R is 99 at both stops and stays
  // there.
  EXPECT_EQ(At(four, 4, 49.5), (Px{99, 33, 0, 0}));
  EXPECT_EQ(At(four, 4, 99.5), (Px{0, 0, 0, 200}));
}

TEST(GradientFill, LinearAndRadialPositionsFromPixelCoordinates) {
  const img::GradientStop stops[] = {{0, 0, 0, 0, 0}, {100, 100, 200, 0, 255}};
  std::vector<uint8_t> px(11 * 3 * 4);
  ASSERT_TRUE(img::GradientFillLinear(px.data(), 11, 3, 0, 0, 10, 0, stops, 2));
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 11; ++x) {
      // t = 10 x: R = 10 x, G = 20 x, A = trunc(25.5 x + 0.5).
      const uint8_t* p = &px[(y * 11 + x) * 4];
      EXPECT_EQ(p[0], 10 * x);
      EXPECT_EQ(p[1], 20 * x);
      EXPECT_EQ(p[3], int(25.5 * x + 0.5));
    }
  // Radial about (0, 0) with radius 5: (3, 4) sits on the rim, (0, 1) at t = 20.
  ASSERT_TRUE(img::GradientFillRadial(px.data(), 11, 3, 5, 0, 0, stops, 2));
  // Distance 1 of radius 5 is t = 20, and R runs from 0 to 100, so it equals t.
  EXPECT_EQ(px[(1 * 11 + 0) * 4], 20);
  EXPECT_EQ(px[(2 * 11 + 10) * 4], 100);  // beyond the rim: padded
  // A single column five rows high reaches distance 4, which the three-row image cannot.
  std::vector<uint8_t> tall(1 * 5 * 4);
  ASSERT_TRUE(img::GradientFillRadial(tall.data(), 1, 5, 5, 0, 0, stops, 2));
  EXPECT_EQ(tall[4 * 4 + 1], 160);  // (0, 4): t = 80
}

TEST(GradientFill, DegenerateAxisAndRadiusFillWithTheFirstStop) {
  const img::GradientStop stops[] = {{0, 9, 8, 7, 6}, {100, 0, 0, 0, 0}};
  std::vector<uint8_t> px(4 * 2 * 4, 1);
  // Start and end are both (3, 1), so the axis has no length to measure t along.
  ASSERT_TRUE(img::GradientFillLinear(px.data(), 4, 2, 3, 1, 3, 1, stops, 2));
  for (size_t i = 0; i < px.size(); i += 4)
    EXPECT_EQ((Px{px[i], px[i + 1], px[i + 2], px[i + 3]}), (Px{9, 8, 7, 6}));
  // Without this reset the bytes left by the linear fill would already satisfy the radial check.
  std::fill(px.begin(), px.end(), 1);
  ASSERT_TRUE(img::GradientFillRadial(px.data(), 4, 2, 0, 2, 1, stops, 2));
  for (size_t i = 0; i < px.size(); i += 4) EXPECT_EQ(px[i], 9);
  EXPECT_FALSE(img::GradientFillLinear(px.data(), 4, 2, 0, 0, 1, 1, stops, 5));
  EXPECT_FALSE(img::GradientFillLinear(px.data(), 4, 2, 0, 0, 1, 1, stops, 0));
}

}  // namespace
