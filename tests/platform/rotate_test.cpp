#include "platform/imaging/rotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/imaging/geometry.h"

namespace {

namespace img = crv::platform::imaging;

constexpr double kDegree = 0.0174532925;  // the paste's own factor

std::vector<uint8_t> Pattern(int w, int h) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = uint8_t(i * 3), px[i + 1] = uint8_t(i / 4 * 17), px[i + 2] = uint8_t(i / 4);
    px[i + 3] = 255;
  }
  return px;
}

TEST(FreeRotation, BoxSizes) {
  struct Case {
    int w, h;
    double degrees;
    int nw, nh;
  } cases[] = {{5, 3, 90, 3, 5},  {5, 3, 180, 5, 3},    {5, 3, 270, 3, 5},
               {5, 3, -90, 3, 5}, {10, 10, 45, 15, 15},  // 10 * sqrt(2) = 14.14
               {4, 2, 30, 5, 4},  // 4 cos + 2 sin = 4.46; 4 sin + 2 cos = 3.73
               {1, 1, 10, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    int nw = 0, nh = 0;
    img::RotatedSize(c.w, c.h, c.degrees * kDegree, nw, nh);
    EXPECT_EQ(nw, c.nw);
    EXPECT_EQ(nh, c.nh);
  }
}

TEST(FreeRotation, QuarterTurnsMatchTheQuickTurns) {
  const int w = 7, h = 4;
  const auto src = Pattern(w, h);
  struct Case {
    double degrees;
    int direction;  // QuickRotateImage: 0 right (clockwise), 2 left, 1 half
  } cases[] = {{90, 0}, {-90, 2}, {270, 2}, {180, 1}};
  for (const Case& c : cases) {
    for (bool smooth : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.degrees << " smooth " << smooth);
      int nw = 0, nh = 0;
      img::RotatedSize(w, h, c.degrees * kDegree, nw, nh);
      std::vector<uint8_t> quick(src.size()), free(size_t(nw) * nh * 4);
      ASSERT_TRUE(
          img::QuickRotateImage(src.data(), w, h, w * 4, quick.data(), nw * 4, c.direction, 4));
      ASSERT_TRUE(
          img::RotateImage(src.data(), w, h, free.data(), nw, nh, c.degrees * kDegree, smooth));
      EXPECT_EQ(free, quick);
    }
  }
}

TEST(FreeRotation, PositiveAnglesTurnClockwiseOnScreen) {
  // A 9 x 9 image with an opaque 3 x 3 block centred 3 pixels right of the
  // centre. Turned by 30 degrees clockwise (y down) the block's centre moves
  // to box centre + (3 cos 30, 3 sin 30) = (6.5 + 2.60, 6.5 + 1.5): below the
  // centre row, where an anticlockwise turn would put it above.
  std::vector<uint8_t> src(9 * 9 * 4, 0);
  for (int y = 3; y < 6; ++y)
    for (int x = 6; x < 9; ++x) src[(size_t(y) * 9 + x) * 4 + 3] = 255;
  int nw = 0, nh = 0;
  img::RotatedSize(9, 9, 30 * kDegree, nw, nh);
  ASSERT_EQ(nw, 13);  // 9 (cos 30 + sin 30) = 12.3
  std::vector<uint8_t> out(size_t(nw) * nh * 4);
  ASSERT_TRUE(img::RotateImage(src.data(), 9, 9, out.data(), nw, nh, 30 * kDegree, false));
  double sx = 0, sy = 0;
  int found = 0;
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x)
      if (out[(size_t(y) * nw + x) * 4 + 3] != 0) ++found, sx += x + 0.5, sy += y + 0.5;
  ASSERT_GE(found, 6);
  EXPECT_NEAR(sx / found, 6.5 + 2.598, 0.5);
  EXPECT_NEAR(sy / found, 6.5 + 1.5, 0.5);
}

TEST(FreeRotation, SmoothTurnLendsNoColourFromTransparentPixels) {
  // Opaque red next to transparent green: every result pixel with alpha is pure red.
  std::vector<uint8_t> src(4 * 4 * 4, 0);
  for (int i = 0; i < 16; ++i) {
    uint8_t* q = &src[size_t(i) * 4];
    if (i % 4 < 2)
      q[0] = 255, q[3] = 255;
    else
      q[1] = 255;
  }
  int nw = 0, nh = 0;
  img::RotatedSize(4, 4, 20 * kDegree, nw, nh);
  std::vector<uint8_t> out(size_t(nw) * nh * 4);
  ASSERT_TRUE(img::RotateImage(src.data(), 4, 4, out.data(), nw, nh, 20 * kDegree, true));
  int partial = 0;
  for (size_t i = 0; i < out.size(); i += 4) {
    if (out[i + 3] == 0) continue;
    EXPECT_EQ(out[i], 255);
    EXPECT_EQ(out[i + 1], 0);
    partial += out[i + 3] < 255;
  }
  EXPECT_GT(partial, 0);  // the edges are antialiased
}

}  // namespace
