/*
 * Checks filled ellipses and rectangles on small pages, from drawn patterns up to coordinates
 * beyond 32 bits. The half span of an ellipse row, the largest horizontal step from the centre
 * still inside, is compared with a brute-force search for small radii and with the inside test
 * itself for huge ones. Box corners are inclusive.
 */
#include "platform/imaging/drawing/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace img = crv::platform::imaging;

std::string Marks(const std::vector<uint8_t>& px, int32_t w, int32_t h) {
  std::string s;
  for (int32_t y = 0; y < h; ++y, s += '|')
    for (int32_t x = 0; x < w; ++x) s += px[y * w + x] ? '#' : '.';
  return s;
}

TEST(FillEllipse, PinnedShapesSampledAtPixelCentres) {
  struct Row {
    int64_t cx, cy, rx, ry;
    const char* marks;
  } rows[] = {
      // dx^2 + dy^2 <= 4.
      {2, 2, 2, 2, "..#..|.###.|#####|.###.|..#..|"},
      // dx^2 + 4 dy^2 <= 4.
      {2, 1, 2, 1, "..#..|#####|..#..|.....|.....|"},
      // Clipped at the left and top edges.
      {0, 0, 2, 2, "###..|##...|#....|.....|.....|"},
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> px(25, 0);
    const uint8_t one = 1;
    ASSERT_TRUE(img::FillEllipse(px.data(), 5, 5, 1, 5, r.cx, r.cy, r.rx, r.ry, &one));
    EXPECT_EQ(Marks(px, 5, 5), r.marks) << r.cx << "," << r.cy << " " << r.rx << "x" << r.ry;
  }
}

TEST(EllipseHalfSpan, IsTheLargestInsideStepForSmallAndHugeRadii) {
  // The ellipse equation is multiplied through by both squared radii, so there is no division or
  // rounding. With radii near 2^31 each product nears 2^124, which needs 128 bits.
  auto inside = [](int64_t rx, int64_t ry, int64_t dx, int64_t dy) {
    return __int128(dx) * dx * ry * ry + __int128(dy) * dy * rx * rx <= __int128(rx) * rx * ry * ry;
  };
  for (int64_t rx = 1; rx <= 12; ++rx)
    for (int64_t ry = 1; ry <= 12; ++ry)
      for (int64_t dy = -ry - 1; dy <= ry + 1; ++dy) {
        // Stays -1 when the row misses the ellipse, as the dy values one past ry do.
        int64_t want = -1;
        for (int64_t dx = 0; dx <= rx; ++dx)
          if (inside(rx, ry, dx, dy)) want = dx;
        EXPECT_EQ(img::EllipseHalfSpan(rx, ry, dy), want) << rx << " " << ry << " " << dy;
      }
  const int64_t big = int64_t(1) << 31;
  for (int64_t dy : {int64_t(0), int64_t(1), big / 3, big - 1, big}) {
    // The vertical radius is big - 7, so larger dy values are capped to the ellipse's last row.
    const int64_t half = img::EllipseHalfSpan(big, big - 7, std::min(dy, big - 7));
    ASSERT_GE(half, 0);
    EXPECT_TRUE(inside(big, big - 7, half, std::min(dy, big - 7)));
    // Together with the check above, this proves half is the largest inside step.
    if (half < big) EXPECT_FALSE(inside(big, big - 7, half + 1, std::min(dy, big - 7)));
  }
}

TEST(FillShapes, FarOffPageCoordinatesAreClippedNotWrapped) {
  std::vector<uint8_t> px(8 * 6 * 3, 0);
  const uint8_t grey[3] = {7, 7, 7};
  // The low 32 bits of 2^32 are zero, so a narrowed rectangle would shrink to column 0 instead of
  // spanning the page.
  const int64_t far = int64_t(1) << 32;
  // A rectangle from far left to far right covers rows 1..2 only.
  ASSERT_TRUE(img::FillSolidRect(px.data(), 8, 6, 3, 24, {-far, 1, far, 2}, grey));
  std::vector<uint8_t> plane(48);
  for (int i = 0; i < 48; ++i) plane[i] = px[i * 3];
  EXPECT_EQ(Marks(plane, 8, 6), "........|########|########|........|........|........|");
  // A huge ellipse centred far away whose edge passes nowhere near: nothing.
  std::fill(px.begin(), px.end(), 0);
  // The ellipse reaches only to -2^32 + 2^31 = -2^31 on both axes, far short of the page.
  ASSERT_TRUE(img::FillEllipse(px.data(), 8, 6, 3, 24, -far, -far, far / 2, far / 2, grey));
  EXPECT_EQ(std::count(px.begin(), px.end(), 7), 0);
  // One centred on the page with a huge radius covers all of it.
  ASSERT_TRUE(img::FillEllipse(px.data(), 8, 6, 3, 24, 4, 3, far / 2, far / 2, grey));
  EXPECT_EQ(std::count(px.begin(), px.end(), 7), 8 * 6 * 3);
  // An empty box and bad sizes.
  EXPECT_TRUE(img::FillSolidRect(px.data(), 8, 6, 3, 24, {5, 0, 4, 5}, grey));
  // The stride of 40 fits 8 pixels of 5 bytes, so the pixel size alone is what gets refused.
  EXPECT_FALSE(img::FillSolidRect(px.data(), 8, 6, 5, 40, {0, 0, 1, 1}, grey));
  EXPECT_FALSE(img::FillEllipse(px.data(), 8, 6, 3, 24, 1, 1, 0, 3, grey));
}

}  // namespace
