#include "processing/tools/pan_tool.h"

#include <gtest/gtest.h>

#include "processing/tools/tool_fixture.h"

namespace {

using crv::Engine;
using crv::test::Px16;

// The source holds column x in red (x * 10 + 10), opaque; the layer starts
// transparent, so what the merge leaves is the shifted copy.
class PanToolTest : public crv::test::ToolPageTest {
 protected:
  void SetUp() override {
    ToolPageTest::SetUp();
    CRV_IPLAllocSrcBuffer32();
    CRV_IPLAllocDstBuffer32();
    uint8_t* src = Engine().processing.source32.pixels;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        uint8_t* p = src + (y * W + x) * 4;
        p[0] = uint8_t(x * 10 + 10), p[1] = uint8_t(y), p[2] = 0, p[3] = 255;
      }
  }
  void TearDown() override {
    CRV_IPLFreeSrcBuffer32();
    CRV_IPLFreeDstBuffer32();
    ToolPageTest::TearDown();
  }
  // The red high byte of row y as source columns (x * 10 + 10 -> 'a' + x), '.'
  // where transparent and '*' for the fill colour.
  static std::string Columns(int32_t y) {
    std::string s;
    for (int32_t x = 0; x < W; ++x) {
      const Px16 p = At(2, x, y);
      if (p[3] == 0)
        s += '.';
      else if (p[2] >> 8 == 99)
        s += '*';
      else
        s += char('a' + ((p[0] >> 8) - 10) / 10);
    }
    return s;
  }
};

TEST_F(PanToolTest, WrapModesShiftTheSource) {
  struct Row {
    int32_t dx, dy, wrap;
    const char* row0;  // layer row 0
    int32_t srcRow;    // the source row it came from (green), -1 when filled
  } rows[] = {
      {2, 0, 0, "..abcdef", 0},   {-3, 0, 0, "defgh...", 0}, {3, 1, 1, "fghabcde", 5},
      {-1, -2, 1, "bcdefgha", 2}, {2, 0, 2, "baabcdef", 0},  {2, 0, 3, "**abcdef", 0},
      {0, 1, 7, "********", -1},
  };
  for (const Row& r : rows) {
    CRV_CreateLayer(2, W, H);
    CRV_SetLayer(2);
    CRV_IPLPan(r.dx, r.dy, r.wrap, 0, 0, 99, 255, 0);
    EXPECT_EQ(Columns(0), r.row0) << r.dx << "," << r.dy << " wrap " << r.wrap;
    if (r.srcRow >= 0) EXPECT_EQ(At(2, 4, 0)[1] >> 8, r.srcRow) << r.dx << "," << r.dy;
  }
}

// The shifted copy is merged over the layer as it is: the strip it leaves
// keeps the layer's own pixels.
TEST_F(PanToolTest, MergesOverTheLayerAndHonoursTheMaskFlag) {
  Paint(2, std::vector<std::string>(H, std::string(W, 'a')), {{{0, 0, 99, 255}}});
  CRV_IPLPan(3, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(Columns(0), "***abcde");

  Paint(2, std::vector<std::string>(H, std::string(W, 'a')), {{{0, 0, 99, 255}}});
  for (int32_t y = 0; y < H; ++y) Mask(0, y) = Mask(1, y) = 0;
  CRV_IPLPan(0, 0, 1, 0, 0, 0, 0, 1);
  EXPECT_EQ(Columns(0), "**cdefgh");
  Paint(2, std::vector<std::string>(H, std::string(W, 'a')), {{{0, 0, 99, 255}}});
  CRV_IPLPan(0, 0, 1, 0, 0, 0, 0, 256);  // low byte 0: the mask is not applied
  EXPECT_EQ(Columns(0), "abcdefgh");
}

TEST_F(PanToolTest, NeedsBothProcessingBuffers) {
  CRV_IPLFreeDstBuffer32();
  MarkDirtyRectSmall();
  CRV_IPLPan(1, 0, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(Columns(0), "........");
  EXPECT_FALSE(DirtyRectIsWholePage());  // panning itself does not invalidate
}

}  // namespace
