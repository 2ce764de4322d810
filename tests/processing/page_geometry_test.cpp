#include "processing/page_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"

namespace {

using crv::Engine;
using Px = std::array<uint8_t, 4>;

class PageGeometryTest : public ::testing::Test {
 protected:
  static constexpr int32_t W = 30, H = 20;
  void SetUp() override {
    CRV_CreateImage(nullptr, W, H, 8, 0);
    for (int32_t i : {0, 1, 2, 3}) ASSERT_EQ(CRV_CreateLayer(i, W, H), 1);
    CRV_SetLayerOptions(3, 1, 0, 100, "Normal");  // topLayerIndex = 3
    CRV_SetLayer(2);
    CRV_SetLastError("");
  }
  void TearDown() override { CRV_DeleteImage(); }

  static const crv::core::LayerSlot& L(int32_t i) { return Engine().core.layers[i]; }
  static Px Get(int32_t i, int32_t x, int32_t y) {
    const crv::core::LayerSlot& s = L(i);
    const uint16_t* p = s.pixels + int64_t(y) * s.rowStride + x * 4;
    return {uint8_t(p[0] >> 8), uint8_t(p[1] >> 8), uint8_t(p[2] >> 8), uint8_t(p[3] >> 8)};
  }
  // Layer i from an RGBA32 image of the page size.
  static void Load(int32_t i, const std::vector<uint8_t>& img) {
    CRV_LoadRGBA32Layer(img.data(), W * 4, i, 0, 0, W, H, 0);
  }
  static std::vector<uint8_t> Pattern(uint32_t seed) {
    std::vector<uint8_t> v(W * H * 4);
    for (auto& b : v) b = uint8_t((seed = seed * 214013u + 2531011u) >> 16);
    return v;
  }
  static std::vector<uint16_t> Pixels(int32_t i) {
    const crv::core::LayerSlot& s = L(i);
    return {s.pixels, s.pixels + int64_t(s.width) * s.height * 4};
  }
};

TEST_F(PageGeometryTest, FilterNamesFollowTheResizeTable) {
  using crv::processing::ResizeFilterFromName;
  using crv::processing::WandFilter;
  struct Row {
    const char* name;
    int32_t method;
  } rows[] = {{"Box", 0},       {"Triangle", 1}, {"Hamming", 2},        {"Gaussian", 3},
              {"Bell", 4},      {"B-Spline", 5}, {"Cubic 1", 6},        {"Cubic 2", 7},
              {"Lanczos3", 8},  {"Sinc", 10},    {"Hermite", 11},       {"Hanning", 12},
              {"Catrom", 13},   {"Bicubic", 17}, {"Area Average", 15},  {"Nearest Neighbor", 18},
              {"Bilinear", 18}, {"lanczos3", 8}, {"No Such Filter", 8}, {nullptr, 8}};
  for (const Row& r : rows) {
    EXPECT_EQ(ResizeFilterFromName(r.name).method, r.method) << (r.name ? r.name : "null");
    EXPECT_EQ(ResizeFilterFromName(r.name).wand, WandFilter::kNone);
  }
  EXPECT_EQ(ResizeFilterFromName("Adaptive").wand, WandFilter::kAdaptive);
  EXPECT_EQ(ResizeFilterFromName("Mitchell").wand, WandFilter::kMitchell);
}

TEST_F(PageGeometryTest, ResizeNameEquivalencesAndUnknownNames) {
  const auto img = Pattern(5);
  auto resized = [&](const char* name) {
    Load(2, img);
    CRV_IPLResize(17, 33, name);
    EXPECT_EQ(L(2).width, 17);
    EXPECT_EQ(L(2).height, 33);
    auto px = Pixels(2);
    CRV_CreateLayer(2, W, H);
    return px;
  };
  EXPECT_EQ(resized("Bilinear"), resized("Nearest Neighbor"));
  EXPECT_EQ(resized("Whatever"), resized("Lanczos3"));
  EXPECT_NE(resized("Box"), resized("Lanczos3"));
  // The tracing layer and the page size stay; layers 1..top are resampled.
  EXPECT_EQ(L(0).width, W);
  EXPECT_EQ(Engine().core.pageWidth, W);
}

TEST_F(PageGeometryTest, WandFiltersResizeToo) {
  Load(2, Pattern(9));
  CRV_IPLResize(15, 10, "Mitchell");
  EXPECT_EQ(L(2).width, 15);
  EXPECT_EQ(L(3).height, 10);
}

TEST_F(PageGeometryTest, BadSizesChangeNothingAndRecordTheText) {
  struct Case {
    int32_t w, h;
  } cases[] = {{0, 10}, {10, -1}, {10001, 10}, {10, 20000}};
  for (const Case& c : cases) {
    CRV_SetLastError("");
    CRV_IPLResize(c.w, c.h, "Box");
    EXPECT_STREQ(CRV_GetLastError(), "IPLResize Excpt");
    CRV_SetLastError("");
    CRV_IPLResizePage(c.w, c.h, "MC", 1, 2, 3);
    EXPECT_STREQ(CRV_GetLastError(), "IPLResizePage Excpt");
    EXPECT_EQ(L(2).width, W);
    EXPECT_EQ(L(2).height, H);
  }
  // Seam carving changes columns only: another height is refused.
  CRV_SetLastError("");
  CRV_IPLSeamCarvingRGBA(20, H + 1, 0);
  EXPECT_STREQ(CRV_GetLastError(), "IPLResize Excpt");
  EXPECT_EQ(L(2).width, W);
  // A crop with nothing inside the page is refused; one partly outside is clipped.
  CRV_IPLCrop(40, 0, 50, 10);
  EXPECT_STREQ(CRV_GetLastError(), "IPLCrop Excpt");
  EXPECT_EQ(L(2).width, W);
  CRV_IPLCrop(-5, 10, 12, 99);
  EXPECT_EQ(L(2).width, 12);
  EXPECT_EQ(L(2).height, H - 10);
}

TEST_F(PageGeometryTest, ResizePageAnchorsAndFills) {
  // Layer 2 opaque red; layer 3 left transparent. Growing 30 x 20 to 40 x 26
  // at "MC" puts the old image at ((40 - 30) / 2, (26 - 20) / 2) = (5, 3).
  Load(2, std::vector<uint8_t>(W * H * 4, 0));
  std::vector<uint8_t> red(W * H * 4);
  for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
  Load(2, red);
  Load(1, red);
  CRV_IPLResizePage(40, 26, "MC", 10, 20, 30);
  EXPECT_EQ(Get(2, 5, 3), (Px{255, 0, 0, 255}));
  EXPECT_EQ(Get(2, 34, 22), (Px{255, 0, 0, 255}));
  EXPECT_EQ(Get(2, 4, 3), (Px{0, 0, 0, 0}));
  EXPECT_EQ(Get(2, 35, 25), (Px{0, 0, 0, 0}));
  EXPECT_EQ(Get(1, 0, 0), (Px{10, 20, 30, 255}));  // the base layer's border colour
  EXPECT_EQ(Get(1, 5, 3), (Px{255, 0, 0, 255}));
  // Shrinking at "BR": offsets 20 - 40 = -20 and 10 - 26 = -16, so new (0, 0)
  // shows old (20, 16), which was red.
  CRV_NewSize(nullptr, 40, 26, 8, 0);
  CRV_IPLResizePage(20, 10, "BR", 0, 0, 0);
  EXPECT_EQ(L(2).width, 20);
  EXPECT_EQ(Get(2, 0, 0), (Px{255, 0, 0, 255}));
  EXPECT_EQ(Get(2, 19, 9), (Px{0, 0, 0, 0}));  // old (39, 25): border
}

TEST_F(PageGeometryTest, HighLayersGetAWhiteBorder) {
  ASSERT_EQ(CRV_CreateLayer(260, W, H), 1);
  CRV_SetLayerOptions(260, 1, 0, 100, "Normal");
  CRV_IPLResizePage(W + 2, H, "TL", 0, 0, 0);
  EXPECT_EQ(Get(260, W + 1, 0), (Px{255, 255, 255, 255}));
  EXPECT_EQ(Get(3, W + 1, 0), (Px{0, 0, 0, 0}));
}

TEST_F(PageGeometryTest, TurnsSwapSidesAndLeaveTheTraceLayer) {
  CRV_NewSize(nullptr, 300, 200, 8, 0);
  for (int32_t i : {0, 1, 2, 3}) ASSERT_EQ(CRV_CreateLayer(i, 300, 200), 1);
  CRV_IPLRotateRight();
  EXPECT_EQ(L(2).width, 200);
  EXPECT_EQ(L(2).height, 300);
  EXPECT_EQ(L(0).width, 300);
  // Until the page takes the new size, the turned layers are left alone.
  CRV_IPLRotateLeft();
  EXPECT_EQ(L(2).width, 200);
  // Undo's dirty canvas now covers the page.
  EXPECT_EQ(Engine().history.strokeDirtyRect.right, 299);
}

TEST_F(PageGeometryTest, FlipsMirrorColourButAnAlphaLockedLayerKeepsItsAlpha) {
  // Pixel (0, 0) red opaque, everything else faint blue (alpha 10).
  std::vector<uint8_t> img(W * H * 4);
  for (size_t i = 0; i < img.size(); i += 4) img[i + 2] = 200, img[i + 3] = 10;
  img[0] = 255, img[2] = 0, img[3] = 255;
  Load(2, img);
  Load(3, img);
  Engine().core.layers[3].alphaLocked = 1;
  CRV_IPLFlipHorizontal();
  EXPECT_EQ(Get(2, W - 1, 0), (Px{255, 0, 0, 255}));
  EXPECT_EQ(Get(2, 0, 0), (Px{0, 0, 200, 10}));
  // Locked: colours moved, alpha stayed at (0, 0).
  EXPECT_EQ(Get(3, W - 1, 0), (Px{255, 0, 0, 10}));
  EXPECT_EQ(Get(3, 0, 0), (Px{0, 0, 200, 255}));
  EXPECT_EQ(L(3).alphaLocked, 1);
  CRV_IPLFlipVertical();
  EXPECT_EQ(Get(2, W - 1, H - 1), (Px{255, 0, 0, 255}));
}

TEST_F(PageGeometryTest, ReCreatedLayersTakeTheResultAlphaAndKeepTheirLock) {
  std::vector<uint8_t> half(W * H * 4, 0);
  for (size_t i = 0; i < half.size(); i += 4) half[i] = 40, half[i + 3] = 128;
  Load(3, half);
  Engine().core.layers[3].alphaLocked = 1;
  CRV_IPLCrop(0, 0, 10, 10);
  EXPECT_EQ(Get(3, 5, 5), (Px{40, 0, 0, 128}));
  EXPECT_EQ(L(3).alphaLocked, 1);
}

TEST_F(PageGeometryTest, SeamCarvingHonoursTheMaskAsProtection) {
  // Column 7 holds a distinct colour of equal luminance to the grey around
  // it, so all energy is zero; protecting every column but 12 forces the
  // seam there, and column 7's colour survives at 7.
  std::vector<uint8_t> img(W * H * 4);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      uint8_t* p = &img[(y * W + x) * 4];
      p[0] = p[1] = p[2] = 60, p[3] = 255;
      if (x == 7) p[0] = 180, p[1] = 0, p[2] = 0;
    }
  Load(2, img);
  std::fill_n(Engine().mask.mask, W * H, uint16_t(0));
  for (int32_t y = 0; y < H; ++y) Engine().mask.mask[y * W + 12] = 0xFFFF;
  CRV_IPLSeamCarvingRGBA(W - 1, H, 0);
  EXPECT_EQ(L(2).width, W - 1);
  for (int32_t y = 0; y < H; ++y) EXPECT_EQ(Get(2, 7, y), (Px{180, 0, 0, 255}));
}

}  // namespace
