/*
 * Builds colour stops and draws gradients on a small page, then compares single pixels or whole
 * pixel maps. The stop table is checked directly, without a page; the fixture tests go through
 * CRV_IPLGradient and read the result back from layer 2, mostly as the high byte of a 16-bit
 * channel. Layer 2 keeps its pixels between draws, so a test recreates or repaints it where an
 * earlier gradient could hide a wrong result.
 */
#include "processing/tools/gradient_tool.h"

#include <gtest/gtest.h>

#include "processing/tools/tool_fixture.h"

namespace {

using crv::Engine;
using crv::test::Px16;
namespace img = crv::platform::imaging;
namespace tools = crv::processing::tools;

constexpr uint8_t kColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};

TEST(GradientStops, CountsZeroToFourAndClamped) {
  struct Row {
    int32_t count, n;
    double positions[4];
    uint8_t alphas[4];
  } rows[] = {
      {0, 2, {0, 100}, {255, 0}},
      {1, 2, {0, 100}, {0, 255}},
      {2, 2, {0, 100}, {0, 0}},
      {3, 3, {0, 50, 100}, {0, 0, 0}},
      {4, 4, {0, 33, 66, 99}, {0, 0, 0, 0}},
      {9, 4, {0, 33, 66, 99}, {0, 0, 0, 0}},
      {-3, 2, {0, 100}, {255, 0}},
  };
  for (const Row& r : rows) {
    img::GradientStop stops[4];
    // Stops at a wrong count, because the loop below could otherwise read entries that were not
    // filled in. A count of 9 acts as 4 and -3 as 0, and count 1 still gives two stops, since a
    // fade needs two ends.
    ASSERT_EQ(tools::GradientStops(kColours, r.count, stops), r.n) << r.count;
    for (int32_t k = 0; k < r.n; ++k) {
      EXPECT_EQ(stops[k].position, r.positions[k]) << r.count << " stop " << k;
      EXPECT_EQ(stops[k].a, r.alphas[k]) << r.count << " stop " << k;
      // Counts 0 and 1 fade the first colour; the others take one colour each.
      EXPECT_EQ(stops[k].r, kColours[r.n == 2 && r.count < 2 ? 0 : k][0]);
      EXPECT_EQ(stops[k].g, kColours[r.n == 2 && r.count < 2 ? 0 : k][1]);
    }
  }
}

class GradientToolTest : public crv::test::ToolPageTest {
 protected:
  static int Red(int32_t x, int32_t y) { return At(2, x, y)[0] >> 8; }
  static int Alpha(int32_t x, int32_t y) { return At(2, x, y)[3] >> 8; }
  // The four rows of c are read whatever count is, so callers pass a full table and pad it with
  // empty rows.
  static void Gradient(int32_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       const char* type, const uint8_t (*c)[3] = kColours) {
    CRV_IPLGradient(c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2],
                    c[3][0], c[3][1], c[3][2], count, x1, y1, x2, y2, type);
  }
};

TEST_F(GradientToolTest, LinearTwoColoursAlongTheAxis) {
  const uint8_t colours[4][3] = {{0, 0, 0}, {200, 100, 0}, {}, {}};
  MarkDirtyRectSmall();
  Gradient(2, 0, 0, 7, 0, "Linear", colours);
  // R = floor(200 x / 7 + 0.5); the stops' alpha 0 comes out opaque.
  const int want[8] = {0, 29, 57, 86, 114, 143, 171, 200};
  // The axis is horizontal, so the colour depends on x alone and both rows must match. At x = 3,
  // 200 * 3 / 7 + 0.5 = 86.2, giving 86.
  for (int32_t y : {0, 5})
    for (int32_t x = 0; x < 8; ++x) {
      EXPECT_EQ(Red(x, y), want[x]) << x << "," << y;
      EXPECT_EQ(Alpha(x, y), 255);
    }
  EXPECT_TRUE(DirtyRectIsWholePage());
  EXPECT_EQ(Engine().processing.toolDestination32.pixels, nullptr);
}

TEST_F(GradientToolTest, CountsZeroAndOneFadeTheFirstColour) {
  Gradient(0, 0, 0, 7, 0, "Linear");
  EXPECT_EQ(Alpha(0, 2), 0);  // transparent at the start point
  EXPECT_EQ(Alpha(7, 2), 255);
  for (int32_t x = 1; x < 8; ++x) EXPECT_GT(Alpha(x, 2), Alpha(x - 1, 2)) << x;
  EXPECT_EQ(Red(7, 2), 255);
  // The first gradient left x = 7 opaque. On that layer the transparent end of the second could
  // not show as alpha 0.
  CRV_CreateLayer(2, W, H);
  CRV_SetLayer(2);
  Gradient(1, 0, 0, 7, 0, "Linear");
  EXPECT_EQ(Alpha(0, 2), 255);
  EXPECT_EQ(Alpha(7, 2), 0);
}

TEST_F(GradientToolTest, RadialThreeStopsAndOtherTypeNames) {
  for (const char* type : {"Radial", "linear", ""}) {
    CRV_CreateLayer(2, W, H);
    CRV_SetLayer(2);
    // The radius is the distance between the two points, sqrt(9 + 16) = 5, so t = 100 * distance /
    // 5. At (7, 5) the distance is about 8.6, past the last stop.
    Gradient(3, 0, 0, 3, 4, type);  // radius 5, stops at 0, 50, 100
    EXPECT_EQ(At(2, 0, 0)[0] >> 8, 255) << type;
    // (0, 2): t = 40, 0.8 of the way from red to green.
    EXPECT_EQ(At(2, 0, 2)[0] >> 8, 51) << type;
    EXPECT_EQ(At(2, 0, 2)[1] >> 8, 204) << type;
    EXPECT_EQ(At(2, 5, 0)[2] >> 8, 255) << type;  // t = 100: blue
    EXPECT_EQ(At(2, 7, 5)[2] >> 8, 255) << type;  // beyond: padded
  }
}

TEST_F(GradientToolTest, DegenerateAndHugeGeometry) {
  const uint8_t colours[4][3] = {{0, 0, 0}, {200, 0, 0}, {}, {}};
  // A zero-length axis and a zero radius fill with the first stop.
  for (const char* type : {"Linear", "Radial"}) {
    Paint(2, std::vector<std::string>(H, std::string(W, 'a')), {{{7, 7, 7, 255}}});
    Gradient(2, 3, 3, 3, 3, type, colours);
    EXPECT_EQ(Where(2, [](const Px16& p) { return p[0] >> 8 == 0 && p[3] >> 8 == 255; }),
              "########|########|########|########|########|########|")
        << type;
  }
  // A radius of about 2^32 from a centre 2^31 away: t = 50 everywhere, with no
  // integer square overflowing.
  Gradient(2, INT32_MIN, 0, INT32_MAX, 0, "Radial", colours);
  // Halfway between red 0 and red 200 is 100; a few pixels in x are far too little against 2^32 to
  // change it.
  EXPECT_EQ(Where(2, [](const Px16& p) { return p[0] >> 8 == 100; }),
            "########|########|########|########|########|########|");
}

TEST_F(GradientToolTest, SelectionIsRespected) {
  // Mask 0 protects row 0. The layer starts transparent, so nonzero alpha shows where the gradient
  // was written.
  for (int32_t x = 0; x < W; ++x) Mask(x, 0) = 0;
  Gradient(2, 0, 0, 7, 0, "Linear");
  EXPECT_EQ(Where(2, [](const Px16& p) { return p[3] != 0; }),
            "........|########|########|########|########|########|");
}

}  // namespace
