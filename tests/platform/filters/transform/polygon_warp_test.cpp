#include "platform/filters/transform/polygon_warp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace fl = crv::platform::filters;
constexpr int32_t kW = 40, kH = 30;

// Corners top-left, bottom-left, top-right, bottom-right.
fl::Quad Q(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) {
  return {{x0, x1, x2, x3}, {y0, y1, y2, y3}};
}
fl::Quad Box(int l, int t, int r, int b) { return Q(l, t, l, b, r, t, r, b); }

// R = 6 x, G = 8 y: each pixel tells where it came from.
std::vector<uint8_t> Coordinates() {
  std::vector<uint8_t> px(size_t(kW) * kH * 4);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      uint8_t* p = &px[(size_t(y) * kW + x) * 4];
      p[0] = uint8_t(6 * x), p[1] = uint8_t(8 * y), p[2] = 50, p[3] = 255;
    }
  return px;
}
const uint8_t* At(const std::vector<uint8_t>& px, int x, int y) {
  return &px[(size_t(y) * kW + x) * 4];
}

TEST(PolygonWarp, OnlyStrictlyConvexQuadsHaveAMapping) {
  const struct {
    fl::Quad q;
    bool warpable;
  } cases[] = {
      {Box(2, 3, 30, 20), true},
      {Q(5, 0, 0, 20, 30, 4, 38, 25), true},    // a general convex quad
      {Box(10, 3, 10, 20), false},              // collapsed to a line
      {Q(2, 3, 2, 20, 30, 20, 30, 3), false},   // right corners swapped: a bow tie
      {Q(2, 3, 2, 20, 30, 3, 8, 9), false},     // bottom-right pushed inside
      {Q(0, 0, 0, 20, 10, 10, 20, 20), false},  // three corners on a line
  };
  for (const auto& c : cases) EXPECT_EQ(fl::IsWarpableQuad(c.q), c.warpable);
}

TEST(PolygonWarp, EqualQuadsCopyTheirInsideExactly) {
  const std::vector<uint8_t> src = Coordinates();
  std::vector<uint8_t> dst(src.size(), 7);
  ASSERT_TRUE(
      fl::PolygonWarpRGBA32(src.data(), dst.data(), kW, kH, Box(3, 2, 20, 15), Box(3, 2, 20, 15)));
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const bool inside = x >= 3 && x <= 20 && y >= 2 && y <= 15;
      EXPECT_EQ(At(dst, x, y)[0], inside ? At(src, x, y)[0] : 7) << x << "," << y;
      EXPECT_EQ(At(dst, x, y)[3], inside ? 255 : 7);
    }
}

TEST(PolygonWarp, TheBoxLandsOnTheQuad) {
  const std::vector<uint8_t> src = Coordinates();
  // Doubled from the origin: destination (2x, 2y) shows source (x, y).
  std::vector<uint8_t> dst(src.size(), 0);
  ASSERT_TRUE(
      fl::PolygonWarpRGBA32(src.data(), dst.data(), kW, kH, Box(0, 0, 14, 10), Box(0, 0, 28, 20)));
  for (int32_t y = 0; y <= 10; ++y)
    for (int32_t x = 0; x <= 14; ++x) {
      EXPECT_NEAR(At(dst, 2 * x, 2 * y)[0], 6 * x, 1) << x << "," << y;
      EXPECT_NEAR(At(dst, 2 * x, 2 * y)[1], 8 * y, 1) << x << "," << y;
    }
  EXPECT_EQ(At(dst, 29, 5)[3], 0);  // beyond the quad: the fill stays
  EXPECT_EQ(At(dst, 5, 21)[3], 0);
  // A shear: the top edge slides 8 px right, the bottom stays; row y moves
  // by 8 (1 - (y - 5) / 20) pixels.
  std::fill(dst.begin(), dst.end(), 0);
  ASSERT_TRUE(fl::PolygonWarpRGBA32(src.data(), dst.data(), kW, kH, Box(5, 5, 25, 25),
                                    Q(13, 5, 5, 25, 33, 5, 25, 25)));
  for (int32_t y = 5; y <= 25; y += 5)
    for (int32_t x = 6; x <= 24; x += 3) {
      const int32_t dx = 8 * (25 - y) / 20;
      EXPECT_NEAR(At(dst, x + dx, y)[0], 6 * x, 1) << x << "," << y;
      EXPECT_NEAR(At(dst, x + dx, y)[1], 8 * y, 1);
    }
  EXPECT_EQ(At(dst, 6, 5)[3], 0);  // left of the slid top edge
}

TEST(PolygonWarp, AQuadWithoutAMappingLeavesTheFill) {
  const std::vector<uint8_t> src = Coordinates();
  std::vector<uint8_t> dst(src.size(), 9);
  EXPECT_TRUE(fl::PolygonWarpRGBA32(src.data(), dst.data(), kW, kH, Box(0, 0, 20, 20),
                                    Q(2, 3, 2, 20, 30, 20, 30, 3)));
  EXPECT_TRUE(
      fl::PolygonWarpRGBA32(src.data(), dst.data(), kW, kH, Box(5, 0, 5, 20), Box(0, 0, 20, 20)));
  EXPECT_EQ(dst, std::vector<uint8_t>(src.size(), 9));
  EXPECT_FALSE(
      fl::PolygonWarpRGBA32(nullptr, dst.data(), kW, kH, Box(0, 0, 5, 5), Box(0, 0, 5, 5)));
  EXPECT_FALSE(
      fl::PolygonWarpRGBA32(src.data(), dst.data(), 0, kH, Box(0, 0, 5, 5), Box(0, 0, 5, 5)));
}

}  // namespace
