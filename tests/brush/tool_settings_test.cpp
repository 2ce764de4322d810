
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "brush/brush_state.h"
#include "brush_test_util.h"
#include "core/engine_state.h"

namespace {

using brush_test::BrushPage;
using crv::Engine;

crv::brush::ToolSettings& Tool() { return Engine().brush.tool; }

TEST_F(BrushPage, SingleValueSetters) {
  CRV_SetAlpha(50);  // trunc(50 * 1.28) = 64
  EXPECT_EQ(Tool().alphaScale, 64);
  CRV_SetAlpha(99);  // trunc(126.72) = 126
  EXPECT_EQ(Tool().alphaScale, 126);
  EXPECT_EQ(Tool().alphaPercent, 99);
  CRV_SetColor(255, 0, 128);
  EXPECT_EQ(Tool().dabColor.r, 65280u);
  EXPECT_EQ(Tool().dabColor.g, 0u);
  EXPECT_EQ(Tool().dabColor.b, 32768u);
  EXPECT_EQ(Tool().dabColor.a, 65535u);
  CRV_SetColor16(65535, 1, 70000);  // kept to 16 bits: 70000 - 65536 = 4464
  EXPECT_EQ(Tool().dabColor.r, 65535u);
  EXPECT_EQ(Tool().dabColor.b, 4464u);
  CRV_SetColorBanks(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255);
  EXPECT_EQ(Tool().colorBanks[0].g, 512u);
  EXPECT_EQ(Tool().colorBanks[3].b, 65280u);
  EXPECT_EQ(Tool().colorBanks[3].a, 65535u);
  CRV_SetDensity(256);
  EXPECT_EQ(Tool().densityLimit, 255);
  CRV_SetBlendStrength(100);
  EXPECT_EQ(Tool().blendKeep, 156);
  CRV_SetBlendStrength(0);  // keep stays
  EXPECT_EQ(Tool().blendKeep, 156);
  CRV_SetBlendPrimaryColorStrength(56);
  EXPECT_EQ(Tool().primaryColorKeep, 200);
  CRV_SetBlendPrimaryColorStrength(0);
  EXPECT_EQ(Tool().primaryColorKeep, 200);
  CRV_SetBlendRemix(0x101);
  EXPECT_EQ(Tool().blendRemix, 1);
  CRV_SetRotateBrushMode(1, 90);  // angle = 90 / 180 * 3.14159, a hair below pi / 2
  EXPECT_EQ(Tool().rotateSin, float(std::sin(90 * (1.0 / 180.0) * 3.14159)));
  EXPECT_EQ(Tool().rotateCos, float(std::cos(90 * (1.0 / 180.0) * 3.14159)));
  EXPECT_GT(Tool().rotateCos, 0.0f);  // cos(1.5707950) = 1.3e-6, not 0
  CRV_TempDisableBlend();
  CRV_SetEraseModeOn();
  EXPECT_EQ(Tool().blendSuspended, 1);
  EXPECT_EQ(Tool().eraseOn, 1);
}

TEST_F(BrushPage, SizeAndScaleMap) {
  CRV_SetSize(10);
  EXPECT_EQ(Tool().tipSize, 10);
  EXPECT_EQ(Tool().dabSize, 10);
  EXPECT_EQ(Tool().scaleMap[9], 9);
  // r = 10 / 4 = 2.5: trunc(1.25), trunc(3.75), trunc(6.25), trunc(8.75).
  CRV_SetScaleSize(4);
  EXPECT_EQ(Tool().dabSize, 4);
  const int expected[] = {1, 3, 6, 8};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Tool().scaleMap[i], expected[i]) << i;
  CRV_SetScaleSize(0);
  EXPECT_EQ(Tool().dabSize, 1);
  CRV_SetScaleSize(50);
  EXPECT_EQ(Tool().dabSize, 10);
  // The tip must fit the page's brush buffers (maxBrushSize 64).
  CRV_SetSize(500);
  EXPECT_EQ(Tool().tipSize, 64);
  CRV_SetSize(-3);
  EXPECT_EQ(Tool().tipSize, 0);
}

TEST(ToolSize, ClampedTo1000EvenWithLargerBrushes) {
  CRV_CreateImage(nullptr, 8, 8, 1200, 0);
  CRV_SetSize(1100);
  EXPECT_EQ(Tool().tipSize, 1000);
  CRV_SetScaleSize(1000);  // at most 999 entries
  EXPECT_EQ(Tool().dabSize, 999);
  CRV_DeleteImage();
}

TEST_F(BrushPage, SetToolStoresLowBytesAndClearsOneShots) {
  CRV_SetSize(8);
  Engine().compositing.mixType = 40;
  Tool().maskMakerOn = 1;
  CRV_SetEraseModeOn();
  CRV_TempDisableBlend();
  CRV_SetTool(0.5f, 0, 3, 4, 0x1FF, 6, 7, 100, 56, 0x102, 0x1234, 0x100, 0x2FE, "", "", 90);
  const auto& t = Tool();
  EXPECT_EQ(t.tipScale, 0.5f);
  EXPECT_EQ(t.gritCellThreshold, 3);
  EXPECT_EQ(t.gritDotThreshold, 4);
  EXPECT_EQ(t.edgeSoftness, 0xFF);
  EXPECT_EQ(t.colorVary, 6);
  EXPECT_EQ(t.drawingLength, 7);
  EXPECT_EQ(t.blendRemix, 2);
  EXPECT_EQ(t.toolOption11, 0x34);
  EXPECT_EQ(t.invertTip, 0);
  EXPECT_EQ(t.toolOption13, 0xFE);
  EXPECT_EQ(t.tipEffectValue, 90);
  EXPECT_EQ(Engine().compositing.mixType, 32);
  EXPECT_EQ(t.blendKeep, 156);
  EXPECT_EQ(t.primaryColorKeep, 200);
  EXPECT_EQ(t.blendSuspended | t.maskMakerOn | t.eraseOn, 0);
  // The tip was built with the stored values: edgeSoftness 255 makes a cone,
  // r = 4; pixel (4, 4) has d = sqrt(0.5) = 0.70711, v = 65535 * 3.29289 / 4
  // = 53949.94, times tipScale 0.5 = 26974.97 -> 26974.
  EXPECT_EQ(Engine().brush.tipBuffer[4 * 64 + 4], 26974);
}

void FillPatterns(uint8_t value) {
  const size_t bytes = size_t(64 + 25) * (64 + 25);
  for (uint8_t* p : Engine().brush.gritPatterns) std::memset(p, value, bytes);
}

std::vector<uint8_t> Pattern(int p) {
  const uint8_t* data = Engine().brush.gritPatterns[p];
  return std::vector<uint8_t>(data, data + (64 + 25) * (64 + 25));
}

TEST_F(BrushPage, NoGritLeavesPatternsAlone) {
  CRV_SetSize(20);
  FillPatterns(0x77);
  Engine().brush.gritCountdown = 3;
  brush_test::SetToolGrit(0, 200, 200, "");
  EXPECT_EQ(Pattern(0)[0], 0x77);
  EXPECT_EQ(Pattern(19)[500], 0x77);
  EXPECT_EQ(Engine().brush.gritCountdown, 3);
  CRV_DecDrawingLength();
  EXPECT_EQ(Engine().brush.gritCountdown, 2);
}

TEST_F(BrushPage, RandomGritIsAFunctionOfSeedAndArguments) {
  CRV_SetSize(20);
  brush_test::SetToolGrit(3, 120, 160, "");
  std::vector<std::vector<uint8_t>> first;
  for (int p = 0; p < 20; ++p) first.push_back(Pattern(p));
  EXPECT_EQ(Engine().brush.gritCountdown, 7);
  FillPatterns(0);
  brush_test::SetToolGrit(3, 120, 160, "");
  for (int p = 0; p < 20; ++p) EXPECT_EQ(Pattern(p), first[p]) << p;
  EXPECT_NE(first[0], first[1]);
  CRV_SetRandomSeed(99);
  CRV_DeleteImage();
  CRV_CreateImage(nullptr, 64, 48, 64, 0);  // tables follow the seed
  CRV_SetSize(20);
  brush_test::SetToolGrit(3, 120, 160, "");
  EXPECT_NE(Pattern(0), first[0]);
  // No cell is inked below threshold 0.
  brush_test::SetToolGrit(3, 0, 255, "");
  for (uint8_t v : Pattern(5)) ASSERT_EQ(v, 255);
}

// One cell as large as the pattern (n = L = 45): one band, so the reads are
// t = A[a0], v = B[b0], then one byte of A per position, in row order, from a0 + 1.
// a0 = rand1 * ((N - 2n) / 32767), b0 = rand2 * ((N - n) / 32767), N = 1,000,000,
// with the generator reseeded to randomSeed (1234) by SetTool.
TEST_F(BrushPage, OneCellPatternFollowsTheTables) {
  CRV_SetSize(20);
  brush_test::SetToolGrit(45, 255, 100, "");
  uint32_t state = 1234;
  auto rand = [&] {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  };
  const uint8_t* A = Engine().core.table255.data;
  const uint8_t* B = Engine().core.table254.data;
  const uint32_t a0 = uint32_t(rand()) * ((1000000 - 90) / 32767);
  const uint32_t b0 = uint32_t(rand()) * ((1000000 - 45) / 32767);
  const uint8_t v = B[b0];
  const std::vector<uint8_t> p = Pattern(0);
  int written = 0;
  for (int i = 0; i < 45; ++i)
    for (int j = 0; j < 45; ++j) {
      const bool ink = A[a0 + 1 + i * 45 + j] < 100;
      written += ink;
      // Row stride is maxBrushSize (64), the window is 45 x 45.
      ASSERT_EQ(p[i * 64 + j], ink ? v : 255) << i << "," << j;
    }
  EXPECT_GT(written, 0);
  EXPECT_EQ(p[45], 255);  // beyond the window
}

TEST(ToolGrit, LargeCellsAndTipsStayInsideTheTables) {
  CRV_SetRandomSeed(5);
  CRV_CreateImage(nullptr, 8, 8, 1000, 0);
  CRV_SetSize(1000);
  // n = 1: each band reads about 2 L bytes past its offset, beyond the headroom.
  brush_test::SetToolGrit(1, 255, 255, "");
  EXPECT_NE(Engine().brush.gritPatterns[0][0], 255);
  // A cell above L is the whole pattern; a negative one is one pixel.
  brush_test::SetToolGrit(5000, 255, 255, "");
  brush_test::SetToolGrit(-7, 255, 255, "");
  CRV_DeleteImage();
}

TEST_F(BrushPage, TexturedGritFromScript) {
  // A flat grey 100 script: luma (77 + 150 + 29) * 100 >> 8 = 100 at full alpha.
  const std::string path = brush_test::WriteFile(
      "grey.effects", "corvane-effects 1\nsize 50 30\nbackground 100 100 100 255\n");
  CRV_SetSize(20);  // L = 45
  FillPatterns(0x11);
  brush_test::SetToolGrit(0, 0, 0, path.c_str(), 9);
  EXPECT_EQ(Engine().brush.gritCountdown, 9);
  for (int p : {0, 19}) {
    const std::vector<uint8_t> pattern = Pattern(p);
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 45; ++x) ASSERT_EQ(pattern[y * 64 + x], 100) << x << "," << y;
    EXPECT_EQ(pattern[45 * 64 + 45], 255);
  }
  // Ignored from tipSize 575 on (the 600 x 600 texture must hold the window).
  CRV_DeleteImage();
  CRV_CreateImage(nullptr, 8, 8, 600, 0);
  CRV_SetSize(575);
  for (uint8_t* p : Engine().brush.gritPatterns) p[0] = 0x22;
  brush_test::SetToolGrit(0, 0, 0, path.c_str());
  EXPECT_EQ(Engine().brush.gritPatterns[0][0], 0x22);
  CRV_SetSize(574);
  brush_test::SetToolGrit(0, 0, 0, path.c_str());
  EXPECT_EQ(Engine().brush.gritPatterns[0][0], 100);
}

TEST_F(BrushPage, UnusableGritSourceKeepsPatterns) {
  CRV_SetSize(20);
  FillPatterns(0x33);
  const std::string bad =
      brush_test::WriteFile("bad.effects", "corvane-effects 1\nsize 9 9\neffect 77\n");
  for (const std::string& source : {bad, std::string("/no/such/file.effects"), std::string("x")}) {
    brush_test::SetToolGrit(0, 0, 0, source.c_str());
    EXPECT_EQ(Pattern(3)[10], 0x33) << source;
  }
}

TEST_F(BrushPage, PixelVariationTables) {
  CRV_SetPixColorVary(5);
  const auto& table = Engine().brush.pixColorTable;
  ASSERT_NE(table.data, nullptr);
  EXPECT_EQ(table.length, 3 * 64);
  EXPECT_EQ(table.modulus, 1000);
  // Seeded with randomSeed 1234: first draw (1234 * 214013 + 2531011) >> 16 & 0x7FFF.
  const uint32_t state = 1234u * 214013u + 2531011u;
  EXPECT_EQ(table.data[0], uint8_t(((state >> 16) & 0x7FFF) % 1000));
  CRV_SetPixLumVary(0);
  EXPECT_EQ(Engine().brush.pixLumTable.data, nullptr);
  CRV_SetPixLumVary(3);
  EXPECT_EQ(Engine().brush.pixLumTable.modulus, 256);
}

}  // namespace
