// The transform, warp and displacement names through the catalogue: neutral
// sliders, centring, alpha travelling with its colour, the quads' edge cases
// and the displacement steps' guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "corvane.h"
#include "processing/adjust.h"
#include "processing/catalogue/quad_warp.h"
#include "processing/catalogue_fixture.h"

namespace {

using crv::test::CallArgs;
using crv::test::RunFilter;
namespace cat = crv::processing::catalogue;

class Transforms : public crv::test::CataloguePage {
 protected:
  // What the premultiply steps alone make of the layer (254 becomes 255).
  std::vector<uint8_t> RoundTrip() const {
    std::vector<uint8_t> px = Layer();
    crv::processing::AdjustRGBA32PreFilter(px.data(), W, H);
    crv::processing::AdjustRGBA32PostFilter(px.data(), W, H);
    return px;
  }
  CallArgs Neutral() const {
    CallArgs a;
    a.seed = 5;
    a.s = {500, 500, 500, 500, 500, 500};
    a.r = 10, a.g = 20, a.b = 30;
    return a;
  }
};

TEST_F(Transforms, NeutralSlidersGiveTheIdentity) {
  const struct {
    const char* name;
    int32_t option;
  } cases[] = {{"Perspective", 0},  {"Warp", 0},    {"Warp Edge", 0},    {"Warp Edge", 4},
               {"Warp 3 Point", 0}, {"Stretch", 0}, {"Stretch Edge", 0}, {"Skew", 0},
               {"Offset", 0},       {"Offset", 2},  {"Pinch", 0},        {"Spin", 0},
               {"Spin Wave", 0}};
  const std::vector<uint8_t> before = Layer();
  for (const auto& c : cases) {
    SetLayer(before);
    const std::vector<uint8_t> expected = RoundTrip();
    CallArgs a = Neutral();
    a.option = c.option;
    a.f = {0, 1, 1, 1, 1, 0};  // "Warp 3 Point" moves every corner by nothing
    ASSERT_EQ(RunFilter(c.name, a), 1);
    EXPECT_EQ(Layer(), expected) << c.name << " option " << c.option;
  }
  // The pivots keep their box with the pivot sliders at their ends (at 500
  // both sides would meet in the middle).
  for (const char* name : {"Vertical Pivot", "Horizontal Pivot"}) {
    SetLayer(before);
    const std::vector<uint8_t> expected = RoundTrip();
    CallArgs a = Neutral();
    a.s[1] = 0, a.s[3] = 1000;
    ASSERT_EQ(RunFilter(name, a), 1);
    EXPECT_EQ(Layer(), expected) << name;
  }
}

// Radial names about the page centre commute with a half turn: a page that
// is the same turned by 180 degrees stays so.
TEST_F(Transforms, CentredNamesKeepAHalfTurnSymmetricPage) {
  MakePage(33, 21);
  std::vector<uint8_t> px = crv::test::SeededImage(W, H, 8);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      for (int c = 0; c < 4; ++c)
        px[(size_t(H - 1 - y) * W + (W - 1 - x)) * 4 + c] = px[(size_t(y) * W + x) * 4 + c];
  const char* names[] = {"Elliptical", "Lens", "Pinch", "Ripple", "Spin", "Spin Wave", "Wow"};
  for (const char* name : names) {
    SetLayer(px);
    const std::vector<uint8_t> unmoved = RoundTrip();
    CallArgs a = Neutral();
    a.s[1] = 800;  // the amount, angle or wavelength
    a.s[0] = 700;
    ASSERT_EQ(RunFilter(name, a), 1);
    const std::vector<uint8_t> out = Layer();
    EXPECT_NE(out, unmoved) << name << " moved nothing";
    int asymmetric = 0;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x)
        for (int c = 0; c < 4; ++c)
          asymmetric += std::abs(out[(size_t(y) * W + x) * 4 + c] -
                                 out[(size_t(H - 1 - y) * W + (W - 1 - x)) * 4 + c]) > 1;
    EXPECT_EQ(asymmetric, 0) << name;
  }
}

// An opaque red square on a transparent page with a green colour under the
// transparency: wherever a name puts alpha, the colour is the square's red
// (no green, blue or dark fringe), and the alpha did move.
TEST_F(Transforms, AlphaMovesWithTheColour) {
  MakePage(40, 30);
  std::vector<uint8_t> px(size_t(W) * H * 4);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      uint8_t* p = &px[(size_t(y) * W + x) * 4];
      const bool in = x >= 12 && x < 28 && y >= 8 && y < 22;
      p[0] = in ? 255 : 0, p[1] = in ? 0 : 255, p[2] = 0, p[3] = in ? 255 : 0;
    }
  const char* names[] = {
      "Elliptical",  "Lens", "Marble OLD", "Marble",         "Offset",       "Pinch",
      "Ripple",      "Spin", "Spin Wave",  "Wave",           "Wow",          "Zig Zag",
      "Perspective", "Warp", "Skew",       "Vertical Pivot", "Frosted Glass"};
  for (const char* name : names) {
    SetLayer(px);
    CRV_IPLUpdateSrcBuffer32();
    CallArgs a;
    a.seed = 3;
    a.s = {650, 800, 300, 620, 450, 500};
    a.r = 0, a.g = 0, a.b = 255;
    ASSERT_EQ(RunFilter(name, a), 1);
    const std::vector<uint8_t> out = Layer();
    int moved = 0;
    for (size_t i = 0; i < out.size(); i += 4) {
      moved += out[i + 3] != px[i + 3];
      if (out[i + 3] == 0) continue;
      ASSERT_GE(out[i], 250) << name << " pixel " << i / 4;
      ASSERT_LE(out[i + 1], 3) << name << " pixel " << i / 4;
      ASSERT_LE(out[i + 2], 3) << name << " pixel " << i / 4;
    }
    EXPECT_GT(moved, 0) << name;
  }
}

TEST_F(Transforms, WarpThreePointMovesTheFlaggedCornersInTurn) {
  cat::FilterArgs args;
  args.s[0] = 400, args.s[1] = 300, args.s[2] = 600, args.s[3] = 550, args.s[4] = 450,
  args.s[5] = 700;
  args.f[1] = args.f[2] = args.f[3] = args.f[4] = 1;
  const cat::FilterCall c = cat::MakeFilterCall(args);
  const cat::Box box{10, 20, 110, 70};  // ew 100, eh 50, k 0.04
  const auto q = cat::DestinationQuad(cat::QuadWarpKind::kWarp3Point, c, box);
  // D1 = (dx(40), dy(30)) = (40, 40), D2 = (-40, -10), D3 = (20, -40).
  EXPECT_EQ(q.x[1], 10 - 40);
  EXPECT_EQ(q.y[1], 70 - 40);  // bottom-left by D1
  EXPECT_EQ(q.x[0], 10 + 40);
  EXPECT_EQ(q.y[0], 20 + 10);  // top-left by D2
  EXPECT_EQ(q.x[2], 110 - 20);
  EXPECT_EQ(q.y[2], 20 + 40);  // top-right by D3
  EXPECT_EQ(q.x[3], 110);
  EXPECT_EQ(q.y[3], 70);  // bottom-right stays
  // Only f5: bottom-right takes D1.
  args.f[1] = args.f[2] = args.f[3] = 0;
  const auto r =
      cat::DestinationQuad(cat::QuadWarpKind::kWarp3Point, cat::MakeFilterCall(args), box);
  EXPECT_EQ(r.x[3], 110 - 40);
  EXPECT_EQ(r.y[3], 70 - 40);
  EXPECT_EQ(r.x[0], 10);
}

TEST_F(Transforms, ExtentsBoxWarpsThePaintedPartAndFillsOutsideTheQuad) {
  MakePage(30, 20);
  std::vector<uint8_t> px(size_t(W) * H * 4, 0);
  for (int32_t y = 4; y <= 15; ++y)
    for (int32_t x = 6; x <= 25; ++x) {
      uint8_t* p = &px[(size_t(y) * W + x) * 4];
      p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 255;
    }
  SetLayer(px);
  CallArgs a = Neutral();
  a.s[0] = 300;  // "Stretch": dx(30) = trunc(0.2 * 19) = 3 from each side of the box
  a.f[0] = 1;
  a.r = 1, a.g = 2, a.b = 3;
  ASSERT_EQ(RunFilter("Stretch", a), 1);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const auto p = LayerAt(x, y);
      const bool inside = x >= 9 && x <= 22 && y >= 4 && y <= 15;
      EXPECT_EQ(p, inside ? (std::array<int, 4>{200, 100, 50, 255}) : (std::array<int, 4>{}))
          << x << "," << y;
    }
}

TEST_F(Transforms, QuadsWithoutAMappingWriteOnlyTheFill) {
  // ew 24: "Stretch" at s1 0 folds both sides onto x = 12; "Warp Edge" on
  // the top edge at s1 0 swaps its corners (x = 48 and -24) into a bow tie.
  MakePage(25, 17);
  const std::vector<uint8_t> before = Layer();
  for (const auto& [name, s1, s2, option] :
       {std::tuple{"Stretch", 0, 500, 0}, std::tuple{"Warp Edge", 0, 500, 1}}) {
    SetLayer(before);
    CallArgs a = Neutral();
    a.s[0] = s1, a.s[1] = s2, a.option = option;
    ASSERT_EQ(RunFilter(name, a), 1);
    for (int32_t y = 0; y < H; y += 3)
      for (int32_t x = 0; x < W; x += 2)
        ASSERT_EQ(LayerAt(x, y)[3], 0) << name << " " << x << "," << y;
  }
  // The extents of a transparent layer: nothing to warp, nothing written.
  std::vector<uint8_t> clear = before;
  for (size_t i = 3; i < clear.size(); i += 4) clear[i] = 0;
  SetLayer(clear);
  const std::vector<uint8_t> still = Layer();
  CallArgs a = Neutral();
  a.s[0] = 300, a.f[0] = 1;
  ASSERT_EQ(RunFilter("Perspective", a), 1);
  EXPECT_EQ(Layer(), still);
}

TEST_F(Transforms, ScratchLayerDisplacesByItsSlopeAndAnEmptyOneIsFlat) {
  const std::vector<uint8_t> before = Layer();
  const std::vector<uint8_t> expected = RoundTrip();
  CallArgs a = Neutral();
  a.s[0] = 510;  // strength 51 * 5
  ASSERT_EQ(RunFilter("Distort by Scratch Layer", a), 1);
  EXPECT_EQ(Layer(), expected);  // slot 255 empty: a flat map
  // Grey rising by 10 a column: the central difference 20 pushes by 51 * 5 * 20 / 510 = 10.
  ASSERT_EQ(CRV_CreateLayer(255, W, H), 1);
  std::vector<uint8_t> ramp(size_t(W) * H * 4);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      for (int c = 0; c < 4; ++c)
        ramp[(size_t(y) * W + x) * 4 + c] = c == 3 ? 255 : uint8_t(10 * x);
  CRV_LoadRGBA32Layer(ramp.data(), W * 4, 255, 0, 0, W, H, 0);
  SetLayer(before);
  ASSERT_EQ(RunFilter("Distort by Scratch Layer", a), 1);
  const std::vector<uint8_t> out = Layer();
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 1; x + 10 < W - 1; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(out[(size_t(y) * W + x) * 4 + c], expected[(size_t(y) * W + x + 10) * 4 + c])
            << x;
}

TEST_F(Transforms, ScriptBumpWritesNothingWhenTheScriptDoesNotRender) {
  const std::vector<uint8_t> before = Layer();
  CallArgs a = Neutral();
  a.f[0] = 1;  // random tile offsets: would divide by a zero tile size
  a.path = "/no/such/file.effects";
  ASSERT_EQ(RunFilter("Displacement Bump Nature", a), 1);
  EXPECT_EQ(Layer(), before);
  CRV_IPLDisplacementBumpISLFile(nullptr, 40, 1, 0);
  EXPECT_EQ(Layer(), before);
  // A flat script: a flat bump map (semi-transparent tiles on a zeroed canvas).
  const std::string path = ::testing::TempDir() + "/transform_flat_bump.effects";
  std::ofstream(path) << "corvane-effects 1\nsize 5 3\nbackground 90 90 90 128\n";
  a.path = path.c_str();
  const std::vector<uint8_t> expected = RoundTrip();
  ASSERT_EQ(RunFilter("Displacement Bump Other", a), 1);
  EXPECT_EQ(Layer(), expected);
  std::remove(path.c_str());
}

TEST_F(Transforms, ReduceAndFrostedGlass) {
  CallArgs a = Neutral();
  a.s[0] = 500, a.option = 2, a.variant = 2;  // half size, bottom-right
  CRV_IPLUpdateSrcBuffer32();
  ASSERT_EQ(RunFilter("Reduce", a), 1);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      if (x < W - 12 || y < H - 8) ASSERT_EQ(LayerAt(x, y)[3], 0) << x << "," << y;
  int painted = 0;
  for (int32_t y = H - 8; y < H; ++y)
    for (int32_t x = W - 12; x < W; ++x) painted += LayerAt(x, y)[3] != 0;
  EXPECT_GT(painted, 80);
  // Frosted glass: a seed repeats; an amount of 0 moves nothing.
  MakePage(24, 16);
  const std::vector<uint8_t> before = Layer();
  a = Neutral();
  a.s[0] = 200;
  ASSERT_EQ(RunFilter("Frosted Glass", a), 1);
  const std::vector<uint8_t> once = Layer();
  EXPECT_NE(once, before);
  SetLayer(before);
  CRV_IPLUpdateSrcBuffer32();
  ASSERT_EQ(RunFilter("Frosted Glass", a), 1);
  EXPECT_EQ(Layer(), once);
  SetLayer(before);
  CRV_IPLUpdateSrcBuffer32();
  a.s[0] = 10;
  ASSERT_EQ(RunFilter("Frosted Glass", a), 1);
  EXPECT_EQ(Layer(), before);
}

}  // namespace

namespace {

// Host values far outside the dialog's range: every step stays defined (the
// sanitizer build checks the arithmetic) and the page keeps its size.
TEST_F(Transforms, ExtremeHostValuesStayDefined) {
  const char* names[] = {"Elliptical",
                         "Lens",
                         "Marble OLD",
                         "Marble",
                         "Distort by Scratch Layer",
                         "Offset",
                         "Perspective",
                         "Warp",
                         "Warp Edge",
                         "Warp 3 Point",
                         "Stretch",
                         "Stretch Edge",
                         "Vertical Pivot",
                         "Horizontal Pivot",
                         "Skew",
                         "Pinch",
                         "Ripple",
                         "Spin",
                         "Spin Wave",
                         "Wave",
                         "Wow",
                         "Zig Zag",
                         "Reduce",
                         "Frosted Glass",
                         "Displacement Bump Utility"};
  const int32_t values[] = {INT32_MAX, INT32_MIN, -1, 1000000};
  for (const char* name : names)
    for (const int32_t v : values) {
      CallArgs a;
      a.seed = v;
      a.s = {v, v, v, v, v, v};
      a.option = v, a.variant = v;
      a.f = {1, 1, 1, 1, 1, 1};
      ASSERT_EQ(RunFilter(name, a), 1) << name << " " << v;
      const int32_t flipped = v == INT32_MIN ? INT32_MAX : -v;
      a.s = {v, 500, flipped, 500, v, 0};
      a.f = {0, 1, 0, 1, 1, 0};
      ASSERT_EQ(RunFilter(name, a), 1) << name << " " << v;
    }
  EXPECT_EQ(Layer().size(), size_t(W) * H * 4);
}

}  // namespace

namespace {

// Every pixel's source position comes from its own page position: the
// result is the same whatever the rows' banding over the threads.
TEST_F(Transforms, ResultsDoNotDependOnTheThreadCount) {
  MakePage(70, 150);
  const std::vector<uint8_t> before = Layer();
  for (const char* name : {"Perspective", "Warp 3 Point", "Skew", "Spin", "Marble", "Ripple"}) {
    CallArgs a = Neutral();
    a.s = {300, 650, 450, 700, 200, 850};
    a.f = {0, 1, 1, 0, 1, 0};
    CRV_SetThreadCount(1);
    SetLayer(before);
    ASSERT_EQ(RunFilter(name, a), 1);
    const std::vector<uint8_t> one = Layer();
    CRV_SetThreadCount(5);
    SetLayer(before);
    ASSERT_EQ(RunFilter(name, a), 1);
    EXPECT_EQ(Layer(), one) << name;
    EXPECT_NE(one, before) << name;
  }
  CRV_SetThreadCount(0);
}

}  // namespace

namespace {

// On a wide page the radial names take their radius from the longer side:
// at s1 = 500 it is 20 on a 41 x 11 page, so pixels 13..17 columns from the
// centre move and pixels beyond 20 stay.
TEST_F(Transforms, RadiiFollowTheLongerSide) {
  MakePage(41, 11);
  const std::vector<uint8_t> before = Layer();
  for (const char* name : {"Lens", "Pinch", "Ripple", "Spin", "Spin Wave", "Wow"}) {
    SetLayer(before);
    const std::vector<uint8_t> unmoved = RoundTrip();
    CallArgs a = Neutral();
    a.s[1] = 900;  // amount, angle or wavelength
    // Ripple's amplitude and Spin Wave's waves (Pinch and Spin read a centre there).
    if (std::string(name) == "Ripple" || std::string(name) == "Spin Wave") a.s[2] = 800;
    ASSERT_EQ(RunFilter(name, a), 1);
    const std::vector<uint8_t> out = Layer();
    int movedInside = 0;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        const double d = std::hypot(x - 20, y - 5);
        const size_t i = (size_t(y) * W + x) * 4;
        const bool same = std::equal(&out[i], &out[i] + 4, &unmoved[i]);
        if (d > 20.5) EXPECT_TRUE(same) << name << " " << x << "," << y;
        if (std::abs(x - 20) >= 13 && std::abs(x - 20) <= 17 && y == 5) movedInside += !same;
      }
    EXPECT_GT(movedInside, 0) << name;
  }
}

}  // namespace
