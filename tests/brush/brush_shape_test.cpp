#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "brush/brush_state.h"
#include "brush_test_util.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "platform/imaging/file_image.h"

namespace {

using brush_test::BrushPage;
using crv::Engine;

uint16_t Tip(int x, int y) { return Engine().brush.tipBuffer[y * 64 + x]; }

void Shape(float tipScale, int edgeSoftness, int invert, const char* tipFile = "") {
  CRV_SetTool(tipScale, 0, 0, 0, edgeSoftness, 0, 0, 0, 0, 0, 0, invert, 0, "", tipFile, 0);
}

TEST_F(BrushPage, HardDiscCoversPixelsWithinHalfTheSize) {
  CRV_SetSize(10);
  Shape(1.0f, 0, 0);
  // r = 5 about (5, 5); pixel centres at +0.5. (0, 4): d = sqrt(4.5^2 + 0.5^2) = 4.53 in;
  // (0, 0): d = 6.36 out; (1, 1): d = 4.95 in; (0, 3): sqrt(4.5^2 + 1.5^2) = 4.74 in;
  // (0, 2): sqrt(4.5^2 + 2.5^2) = 5.15 out. Outside the 10 x 10 square everything is 0.
  EXPECT_EQ(Tip(0, 4), 65535);
  EXPECT_EQ(Tip(0, 0), 0);
  EXPECT_EQ(Tip(1, 1), 65535);
  EXPECT_EQ(Tip(0, 3), 65535);
  EXPECT_EQ(Tip(0, 2), 0);
  EXPECT_EQ(Tip(9, 5), 65535);
  EXPECT_EQ(Tip(10, 5), 0);
  EXPECT_EQ(Tip(5, 10), 0);
  int covered = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) covered += Tip(x, y) != 0;
  // Per quadrant, offsets u, v in {0.5 .. 4.5} with u^2 + v^2 <= 25: u = 0.5 and 1.5
  // take 5 values of v, 2.5 and 3.5 take 4, 4.5 takes 2: 20, times 4 quadrants.
  EXPECT_EQ(covered, 80);
}

TEST_F(BrushPage, SoftDiscInversionAndScale) {
  CRV_SetSize(10);
  // edgeSoftness 255 gives a cone 65535 (r - d) / r with r = 5:
  // (4, 4): d = 0.7071 -> 56266.95; (0, 4): d = 4.5277 -> 6190.53; (2, 2): d = 3.5355 -> 19194.76.
  Shape(1.0f, 255, 0);
  EXPECT_EQ(Tip(4, 4), 56266);
  EXPECT_EQ(Tip(0, 4), 6190);
  EXPECT_EQ(Tip(2, 2), 19194);
  // Inverted: 65535 - v inside the disc, 0 outside: 9268.05, 59344.47, 46340.24.
  Shape(1.0f, 255, 1);
  EXPECT_EQ(Tip(4, 4), 9268);
  EXPECT_EQ(Tip(0, 4), 59344);
  EXPECT_EQ(Tip(2, 2), 46340);
  EXPECT_EQ(Tip(0, 0), 0);
  // Hard and inverted: zero everywhere.
  Shape(1.0f, 0, 1);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(Tip(x, y), 0);
  // tipScale 2: 131070 keeps its low 16 bits, 65534; 0.5 gives 32767.
  Shape(2.0f, 0, 0);
  EXPECT_EQ(Tip(4, 4), 65534);
  Shape(0.5f, 0, 0);
  EXPECT_EQ(Tip(4, 4), 32767);
}

TEST_F(BrushPage, OriginalDiscMeasuresFromWholePixels) {
  CRV_SetSize(10);
  Shape(1.0f, 255, 0, "");
  // Centre (5, 5) exactly: d = 0 there, so the cone peaks at 65535; (0, 5) and
  // (5, 0) lie on the rim d = 5 = r: 65535 * 0 / 5 = 0 but inside, (1, 5): 65535 * 1 / 5 = 13107.
  CRV_SetBrushShape_ORIGINAL("", 0);
  EXPECT_EQ(Tip(5, 5), 65535);
  EXPECT_EQ(Tip(1, 5), 13107);
  EXPECT_EQ(Tip(5, 1), 13107);
  EXPECT_EQ(Tip(0, 0), 0);
}

TEST_F(BrushPage, ScriptTipIsCachedByPathAndEffectValue) {
  CRV_SetSize(8);
  // White at full alpha: grey 255, tip 255 * 256 = 65280 over the whole 8 x 8 square.
  const std::string path = brush_test::WriteFile(
      "white8.effects", "corvane-effects 1\nsize 8 8\nbackground 255 255 255 255\n");
  Shape(1.0f, 0, 0, path.c_str());
  EXPECT_EQ(Tip(0, 0), 65280);
  EXPECT_EQ(Tip(7, 7), 65280);
  EXPECT_EQ(Tip(8, 0), 0);
  EXPECT_STREQ(Engine().brush.tipCacheName, path.c_str());
  EXPECT_EQ(Engine().brush.tipCacheWidth, 8);
  // The file is read once: with it gone the same path and value still give the image.
  std::remove(path.c_str());
  CRV_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(Tip(0, 0), 65280);
  // Another effect value reloads, finds nothing and falls back to the disc.
  CRV_SetBrushShape(path.c_str(), 45);
  EXPECT_EQ(Tip(0, 0), 0);
  EXPECT_EQ(Tip(4, 4), 65535);
  CRV_UnloadBrushShape();
  EXPECT_EQ(Engine().brush.tipCacheImage, nullptr);
  EXPECT_EQ(Engine().brush.tipCacheWidth, 0);
}

TEST_F(BrushPage, EffectValueTurnsTheCachedImage) {
  CRV_SetSize(8);
  const std::string path = brush_test::WriteFile(
      "square.effects", "corvane-effects 1\nsize 8 8\nbackground 255 255 255 255\n");
  // Turned by 45 degrees about (4, 4), corner pixel (0, 0) reads from about
  // (4, -0.95), outside the image: transparent, so grey 0. The centre stays white.
  CRV_SetBrushShape(path.c_str(), 45);
  EXPECT_EQ(Engine().brush.tipCacheEffectValue, 45);
  EXPECT_EQ(Tip(0, 0), 0);
  EXPECT_EQ(Tip(4, 4), 65280);
  CRV_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(Tip(0, 0), 65280);
}

TEST_F(BrushPage, UnusableTipFilesFallBackToTheDisc) {
  CRV_SetSize(10);
  const std::string garbage =
      brush_test::WriteFile("garbage.effects", std::string("\x89PNG\0\0", 6));
  const std::string huge =
      brush_test::WriteFile("huge.effects", "corvane-effects 1\nsize 16384 16385\n");
  for (const std::string& file : {garbage, huge, std::string("/no/such/tip.png")}) {
    Shape(1.0f, 0, 0, file.c_str());
    EXPECT_EQ(Tip(4, 4), 65535) << file;
    EXPECT_EQ(Tip(0, 0), 0) << file;
  }
}

TEST(BrushShapeNoPage, DoesNothingWithoutBuffers) {
  CRV_SetSize(10);
  CRV_SetBrushShape("", 0);
  CRV_SetBrushShape_ORIGINAL("x.effects", 0);
  CRV_UnloadBrushShape();
  EXPECT_EQ(Engine().brush.tipBuffer, nullptr);
}

TEST_F(BrushPage, TextureFromLayerGreyLevels) {
  ASSERT_EQ(CRV_CreateLayer(1, 64, 48), 1);  // opaque white
  ASSERT_EQ(CRV_CreateLayer(2, 64, 48), 1);  // transparent black
  EXPECT_EQ(CRV_CreateTexture(1), 1);
  // White: (3 * 65535 / 3) / 256 = 255, clamped to 250; black 0 -> 4.
  EXPECT_EQ(Engine().brush.texture[0], 250);
  EXPECT_EQ(CRV_CreateTexture(2), 1);
  EXPECT_EQ(Engine().brush.texture[64 * 48 - 1], 4);
  CRV_DeleteTexture();
  EXPECT_EQ(Engine().brush.texture, nullptr);
  // An empty slot gives a neutral texture (255 scales nothing).
  EXPECT_EQ(CRV_CreateTexture(7), 1);
  EXPECT_EQ(Engine().brush.texture[5], 255);
  CRV_DeleteTexture();
  // The layer table: a visible Texturize3 layer that is not current becomes the texture,
  // and selecting it deletes the texture.
  CRV_SetLayer(1);
  CRV_SetLayerOptions(2, 1, 0, 100, "Texturize3");
  ASSERT_NE(Engine().brush.texture, nullptr);
  EXPECT_EQ(Engine().brush.texture[0], 4);
  CRV_SetLayer(2);
  EXPECT_EQ(Engine().brush.texture, nullptr);
  CRV_SetLayer(1);
  ASSERT_NE(Engine().brush.texture, nullptr);
}

}  // namespace

namespace {

// A w x h RGBA PNG whose left `split` columns are black and the rest white.
std::string WriteSplitPng(const std::string& name, int w, int h, int split) {
  std::vector<uint8_t> px(size_t(w) * h * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < split; ++x) std::fill_n(&px[(size_t(y) * w + x) * 4], 3, uint8_t(0));
  const std::string path = ::testing::TempDir() + "/" + name;
  EXPECT_TRUE(crv::platform::imaging::WritePng(path.c_str(), px.data(), w, h, 4, 0));
  return path;
}

TEST_F(BrushPage, ImageTipIsResampledToTheTipSize) {
  CRV_SetSize(8);
  // 16 x 16, left half black: shrunk 2:1 by area average the tip's columns 0..3
  // are grey 0 and 4..7 grey 255, i.e. 255 * 256 = 65280.
  const std::string path = WriteSplitPng("split.png", 16, 16, 8);
  Shape(1.0f, 0, 0, path.c_str());
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(Tip(0, y), 0);
    EXPECT_EQ(Tip(3, y), 0);
    EXPECT_EQ(Tip(4, y), 65280);
    EXPECT_EQ(Tip(7, y), 65280);
  }
  EXPECT_EQ(Tip(8, 0), 0);
  // A new size resamples the cache without reading the file again.
  std::remove(path.c_str());
  CRV_SetSize(4);
  CRV_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(Tip(1, 1), 0);
  EXPECT_EQ(Tip(2, 1), 65280);
  // The older builder reads image files too (white everywhere: 65280 at any size).
  const std::string white = WriteSplitPng("white.png", 12, 12, 0);
  CRV_SetSize(6);
  CRV_SetBrushShape_ORIGINAL(white.c_str(), 0);
  EXPECT_EQ(Tip(0, 0), 65280);
  EXPECT_EQ(Tip(5, 5), 65280);
}

TEST_F(BrushPage, ShapeBlurSpreadsDarkIntoLight) {
  CRV_SetSize(8);
  const std::string path = WriteSplitPng("blur.png", 16, 16, 8);
  // s1 = 0 and s2 = (100 - 50) * 10 = 500: "Value Blur" leaves a pixel beside a
  // brighter one alone but lets a brighter neighbour keep only half of itself,
  // so the dark half spreads right: the dark columns stay 0, the first light
  // tip column (source columns 8 and 9) drops below 65280 but stays above 0.
  CRV_SetShapeBlur(50);
  CRV_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(Tip(0, 3), 0);
  EXPECT_EQ(Tip(3, 3), 0);
  EXPECT_LT(Tip(4, 3), 65280);
  EXPECT_GT(Tip(4, 3), 0);
  // The cached image itself is not blurred, and the older builder ignores the blur.
  CRV_SetBrushShape_ORIGINAL(path.c_str(), 0);
  std::vector<uint16_t> blurOn(Engine().brush.tipBuffer, Engine().brush.tipBuffer + 64 * 64);
  CRV_SetShapeBlur(0);
  CRV_SetBrushShape_ORIGINAL(path.c_str(), 0);
  EXPECT_EQ(std::vector<uint16_t>(Engine().brush.tipBuffer, Engine().brush.tipBuffer + 64 * 64),
            blurOn);
  CRV_SetBrushShape(path.c_str(), 0);
  EXPECT_EQ(Tip(4, 3), 65280);
}

TEST_F(BrushPage, FailedWorkingImagesGiveTheDisc) {
  CRV_SetSize(8);
  const std::string path = WriteSplitPng("fail.png", 16, 16, 0);
  CRV_SetBrushShape(path.c_str(), 0);
  ASSERT_EQ(Tip(0, 0), 65280);
  // The cache stays; only the 8 x 8 working images fail (64 and 256 bytes).
  crv::core::SetAllocFailHook([](size_t bytes) { return bytes == 64 || bytes == 256; });
  Engine().brush.gritCountdown = 0;
  Engine().brush.tool.drawingLength = 5;
  CRV_SetBrushShape(path.c_str(), 0);
  crv::core::SetAllocFailHook(nullptr);
  EXPECT_EQ(Tip(0, 0), 0);  // the disc of side 8 leaves the corner empty
  EXPECT_EQ(Tip(4, 4), 65535);
  EXPECT_EQ(Engine().brush.gritCountdown, 0);  // reloaded only once the images exist
}

TEST_F(BrushPage, TexturedGritFromImageFile) {
  // A 10 x 10 image is smaller than the 45 x 45 window (tipSize 20): the copy is
  // cut to the image, the offsets are 0, and the rest of each pattern stays 255.
  const std::string path = WriteSplitPng("grit.png", 10, 10, 5);
  CRV_SetSize(20);
  brush_test::SetToolGrit(0, 0, 0, path.c_str(), 4);
  const uint8_t* p = Engine().brush.gritPatterns[7];
  EXPECT_EQ(p[0], 0);    // black part
  EXPECT_EQ(p[9], 255);  // white: grey 255
  EXPECT_EQ(p[9 * 64 + 4], 0);
  EXPECT_EQ(p[10 * 64], 255);  // below the image
  EXPECT_EQ(Engine().brush.gritCountdown, 4);
}

}  // namespace
