#include "processing/tools/fill_bucket.h"

#include <gtest/gtest.h>

#include <tuple>

#include "core/alloc.h"
#include "processing/tools/tool_fixture.h"

namespace {

using crv::Engine;
using crv::test::Px16;

// a (100, 100, 100); b is 101 from a (10^2 + 1); c is 102 from a and has alpha
// 200; d is black, so the first free triple (the erase colour) is (1, 0, 0).
const std::vector<std::array<uint8_t, 4>> kPalette = {
    {100, 100, 100, 255}, {110, 101, 100, 255}, {110, 101, 101, 200}, {0, 0, 0, 255}};
const std::vector<std::string> kRows = {"aabbcdaa", "aabbcdaa", "ddddddaa",
                                        "aaaaddcc", "aaaaddcc", "aaaadddd"};

class FillBucketTest : public crv::test::ToolPageTest {
 protected:
  void SetUp() override {
    ToolPageTest::SetUp();
    for (int32_t i : {0, 1, 2, 254}) Paint(i, kRows, kPalette);
    before = Pixels(2);
  }
  // '#' where layer i differs from what was painted.
  std::string Changed(int32_t i) {
    std::string s;
    for (int32_t y = 0; y < H; ++y, s += '|')
      for (int32_t x = 0; x < W; ++x) {
        const Px16 p = At(i, x, y);
        const uint16_t* o = &before[(y * W + x) * 4];
        s += (p[0] != o[0] || p[1] != o[1] || p[2] != o[2] || p[3] != o[3]) ? '#' : '.';
      }
    return s;
  }
  // '#' where layer i holds exactly p.
  std::string Holding(int32_t i, Px16 p) {
    return Where(i, [&](const Px16& q) { return q == p; });
  }
  std::vector<uint16_t> before;
};

constexpr Px16 kPainted = {10 << 8, 20 << 8, 30 << 8, 255 << 8};
constexpr Px16 kErased = {1 << 8, 0, 0, 0};

TEST_F(FillBucketTest, PaintConnectedToleranceBoundsAndUntouchedPixels) {
  struct Row {
    int32_t tolerance;
    const char* filled;
  } rows[] = {
      // tol = trunc(t * 0.00002 * 195075): 25 -> 97, 26 -> 101, 27 -> 105.
      {25, "##......|##......|........|........|........|........|"},
      {26, "####....|####....|........|........|........|........|"},
      {27, "#####...|#####...|........|........|........|........|"},
  };
  for (const Row& r : rows) {
    Paint(2, kRows, kPalette);
    CRV_IPLFloodFill(10, 20, 30, 1, 1, r.tolerance, "Paint Connected");
    EXPECT_EQ(Holding(2, kPainted), r.filled) << r.tolerance;
    // Everything else keeps its 16-bit value (no 8-bit round trip).
    EXPECT_EQ(Changed(2), r.filled) << r.tolerance;
  }
  EXPECT_EQ(Engine().processing.toolSource32.pixels, nullptr);
  EXPECT_TRUE(DirtyRectIsWholePage());
}

TEST_F(FillBucketTest, EveryModeOnItsLayers) {
  struct Row {
    const char* mode;
    int32_t layer, x, y, tolerance;
    Px16 result;
    const char* filled;
  } rows[] = {
      {"Paint Connected", 2, 7, 0, 27, kPainted,
       "......##|......##|......##|......##|......##|........|"},
      {"Erase Connected", 2, 7, 0, 27, kErased,
       "......##|......##|......##|......##|......##|........|"},
      {"Erase Connected", 0, 7, 0, 27, kErased,
       "......##|......##|......##|......##|......##|........|"},
      // The background and slots above 253 paint instead of erasing.
      {"Erase Connected", 1, 7, 0, 27, kPainted,
       "......##|......##|......##|......##|......##|........|"},
      {"Erase Connected", 254, 7, 0, 27, kPainted,
       "......##|......##|......##|......##|......##|........|"},
      {"Erase Non-connected", 2, 0, 0, 26, kErased,
       "####..##|####..##|......##|####....|####....|####....|"},
      {"Erase Non-connected",
       1,
       0,
       0,
       26,
       {10 << 8, 20 << 8, 30 << 8, 255 << 8},
       "####..##|####..##|......##|####....|####....|####....|"},
      // Alpha of c is 200: 3 * 55^2 = 9075; tolerance 2326 -> 9074, 2327 -> 9078.
      {"Paint Alpha Connected", 2, 0, 3, 2326, kPainted,
       "####.###|####.###|########|######..|######..|########|"},
      {"Paint Alpha Connected", 2, 0, 3, 2327, kPainted,
       "########|########|########|########|########|########|"},
      // Range tolerance (tolerance div 500) * 2.56: 21 -> 53, 22 -> 56.
      {"Paint Alpha Non-Connected", 2, 6, 4, 10999, kPainted,
       "....#...|....#...|........|......##|......##|........|"},
      {"Paint Alpha Non-Connected", 2, 6, 4, 11000, kPainted,
       "########|########|########|########|########|########|"},
  };
  for (const Row& r : rows) {
    Paint(r.layer, kRows, kPalette);
    CRV_SetLayer(r.layer);
    CRV_IPLFloodFill(10, 20, 30, r.x, r.y, r.tolerance, r.mode);
    EXPECT_EQ(Holding(r.layer, r.result), r.filled) << r.mode << " on " << r.layer;
  }
}

// The replacing colour carries no alpha: each pixel keeps its own.
TEST_F(FillBucketTest, PaintNonConnectedKeepsAlpha) {
  CRV_IPLFloodFill(10, 20, 30, 0, 0, 27, "Paint Non-connected");
  EXPECT_EQ(Where(2, [](const Px16& p) { return p[0] == 10 << 8 && p[2] == 30 << 8; }),
            "#####.##|#####.##|......##|####..##|####..##|####....|");
  EXPECT_EQ(At(2, 4, 0)[3], 200 << 8);
  EXPECT_EQ(At(2, 6, 3)[3], 200 << 8);
  EXPECT_EQ(At(2, 0, 0)[3], 255 << 8);
}

TEST_F(FillBucketTest, AlphaConnectedIsOffOnTheTraceAndBackgroundLayers) {
  for (int32_t layer : {0, 1}) {
    CRV_SetLayer(layer);
    const auto old = Pixels(layer);
    MarkDirtyRectSmall();
    CRV_IPLFloodFill(10, 20, 30, 0, 0, 50000, "Paint Alpha Connected");
    EXPECT_EQ(Pixels(layer), old) << layer;
    EXPECT_TRUE(DirtyRectIsWholePage());
  }
}

TEST_F(FillBucketTest, UnknownModesAndOffPageSeeds) {
  for (const char* mode : {"paint connected", "Paint Connected ", "", "Paint"}) {
    MarkDirtyRectSmall();
    CRV_IPLFloodFill(10, 20, 30, 0, 0, 50000, mode);
    EXPECT_EQ(Pixels(2), before) << mode;
    EXPECT_TRUE(DirtyRectIsWholePage()) << mode;
  }
  CRV_IPLFloodFill(10, 20, 30, 0, 0, 50000, nullptr);
  EXPECT_EQ(Pixels(2), before);
  for (auto [x, y] : {std::pair{-1, 0}, {W, 0}, {0, -1}, {0, H}}) {
    MarkDirtyRectSmall();
    CRV_IPLFloodFill(10, 20, 30, x, y, 50000, "Paint Connected");
    EXPECT_EQ(Pixels(2), before);
    EXPECT_FALSE(DirtyRectIsWholePage()) << x << "," << y;
  }
  // An empty current slot: nothing to fill, but the tool still closes.
  CRV_SetLayer(5);
  MarkDirtyRectSmall();
  CRV_IPLFloodFill(10, 20, 30, 0, 0, 50000, "Paint Connected");
  EXPECT_TRUE(DirtyRectIsWholePage());
}

TEST_F(FillBucketTest, SelectionAndAlphaLockAreRespected) {
  // Columns 0..1 protected, column 2 half selected.
  for (int32_t y = 0; y < H; ++y) Mask(0, y) = Mask(1, y) = 0, Mask(2, y) = 32768;
  CRV_IPLFloodFill(10, 20, 30, 3, 0, 26, "Paint Connected");
  EXPECT_EQ(Changed(2), "..###...|..###...|........|........|........|........|");
  EXPECT_EQ(At(2, 3, 0), kPainted);
  // Half coverage (high byte 128): c = (65535 * 129) >> 8 = 33023, between old and new.
  const Px16 half = At(2, 2, 0);
  EXPECT_GT(half[0], 10 << 8);
  EXPECT_LT(half[0], 110 << 8);

  std::fill_n(Engine().mask.mask, W * H, uint16_t(65535));
  Paint(2, kRows, kPalette);
  L(2).alphaLocked = 1;
  CRV_IPLFloodFill(10, 20, 30, 0, 0, 27, "Erase Connected");
  L(2).alphaLocked = 0;
  EXPECT_EQ(Where(2, [](const Px16& p) { return p[0] == 1 << 8; }),
            "#####...|#####...|........|........|........|........|");
  EXPECT_EQ(At(2, 4, 0)[3], 200 << 8 | 0x34);  // the alpha stays where it was
}

TEST_F(FillBucketTest, MissingToolBufferFillsNothing) {
  crv::core::SetAllocFailHook([](size_t bytes) { return bytes == size_t(W * H * 4); });
  MarkDirtyRectSmall();
  CRV_IPLFloodFill(10, 20, 30, 0, 0, 50000, "Paint Connected");
  crv::core::SetAllocFailHook({});
  EXPECT_EQ(Pixels(2), before);
  EXPECT_TRUE(DirtyRectIsWholePage());
}

TEST_F(FillBucketTest, ColourFromFloodMaskTakesOnlyOnes) {
  std::vector<uint8_t> buf(W * H * 4, 9);
  std::vector<uint8_t> flood(W * H, 0);
  flood[0] = 1, flood[1] = 2, flood[W * H - 1] = 1;
  MarkDirtyRectSmall();
  CRV_ColorRGBA32FromFloodMask(buf.data(), flood.data(), 1, 2, 3, 4);
  EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + 8),
            (std::vector<uint8_t>{1, 2, 3, 4, 9, 9, 9, 9}));
  EXPECT_EQ(std::vector<uint8_t>(buf.end() - 4, buf.end()), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(std::count(buf.begin(), buf.end(), 9), (W * H - 2) * 4);
  EXPECT_TRUE(DirtyRectIsWholePage());
}

}  // namespace

namespace {

// A 4096 x 4096 page holding every RGB triple once (pixel i has R = i & 255,
// G = (i >> 8) & 255, B = i >> 16), so no spare key colour exists: the tools
// still act on the seed's region alone, and (0, 1, 0), the colour a key
// search reports here, is left alone where it really occurs.
TEST(DrawingToolsEveryColour, RegionsNeverLeakToAKeyColour) {
  constexpr int32_t kSide = 4096;
  CRV_CreateImage(nullptr, kSide, kSide, 8, 0);
  ASSERT_EQ(CRV_CreateLayer(2, kSide, kSide), 1);
  CRV_SetLayer(2);
  {
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
    for (uint32_t i = 0; i < uint32_t(kSide) * kSide; ++i)
      px[i * 4] = uint8_t(i), px[i * 4 + 1] = uint8_t(i >> 8), px[i * 4 + 2] = uint8_t(i >> 16),
             px[i * 4 + 3] = 255;
    CRV_LoadRGBA32Layer(px.data(), kSide * 4, 2, 0, 0, kSide, kSide, 0);
  }
  const uint16_t* layer = Engine().core.layers[2].pixels;
  auto alphaAt = [&](int64_t i) { return layer[i * 4 + 3]; };
  ASSERT_EQ(layer[256 * 4 + 1], 1 << 8);  // pixel 256 is (0, 1, 0)

  CRV_IPLMaskWand(100, 100, 0, 100, "Connected");
  const uint16_t* mask = Engine().mask.mask;
  EXPECT_EQ(std::count(mask, mask + int64_t(kSide) * kSide, 0), 1);
  EXPECT_EQ(mask[100 * kSide + 100], 0);
  EXPECT_EQ(mask[256], 65535);

  // Each erase takes one pixel; the erased pixel itself keeps the colour of
  // the failed key search, (0, 1, 0), at alpha 0.
  int64_t expected = 0;
  for (auto [mode, x, y] : {std::tuple{"Erase Connected", 7, 9}, {"Erase Non-connected", 11, 13}}) {
    CRV_IPLFloodFill(0, 0, 0, x, y, 0, mode);
    EXPECT_EQ(alphaAt(int64_t(y) * kSide + x), 0) << mode;
    EXPECT_EQ(alphaAt(256), 255 << 8) << mode;
    int64_t erased = 0;
    for (int64_t i = 0; i < int64_t(kSide) * kSide; ++i) erased += alphaAt(i) == 0;
    EXPECT_EQ(erased, ++expected) << mode;
  }
  CRV_DeleteImage();
}

}  // namespace
