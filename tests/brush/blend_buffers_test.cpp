// The blend buffers: count and selection, copies, mixes, tint, fill and filters
// on a 64 x 48 page with maxBrushSize 64 (buffer row stride 256 units).
// Expected values follow the formulas in the comments.
#include "brush/blend_buffers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "brush_test_util.h"
#include "core/engine_state.h"
#include "corvane.h"

namespace {

using brush_test::BrushPage;
using crv::Engine;

constexpr int kW = 64, kH = 48;

struct Pixel {
  uint16_t r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

uint16_t* Buffer(int i = 0) { return Engine().brush.blendBuffers[i].pixels; }
Pixel BufferAt(int x, int y) {
  const uint16_t* p = Buffer(Engine().brush.currentBlendBuffer) + (y * 64 + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

class BlendBuffers : public BrushPage {
 protected:
  std::vector<uint16_t> page = std::vector<uint16_t>(size_t(kW) * kH * 4);
  void SetUp() override {
    BrushPage::SetUp();
    CRV_CreateLayer(2, kW, kH);
    CRV_SetLayer(2);
    CRV_SetSize(8);
    CRV_SetTool(1.0f, 0, 0, 0, 0, 0, 8, 100, 0, 0, 0, 0, 0, "", "", 0);  // blending on
    CRV_SetColor(255, 0, 128);  // dabColor (65280, 0, 32768, 65535)
    CRV_SetThreadCount(1);
  }
  void TearDown() override {
    CRV_SetThreadCount(0);
    BrushPage::TearDown();
  }
  void FillPage(Pixel p) {
    for (size_t i = 0; i < page.size(); i += 4)
      page[i] = p.r, page[i + 1] = p.g, page[i + 2] = p.b, page[i + 3] = p.a;
    CRV_SetLayerData(page.data(), 2);
  }
};

TEST_F(BlendBuffers, CountAndSelection) {
  EXPECT_EQ(Engine().brush.blendBufferCount, 1);  // from the page
  CRV_SetBlendBufferCount(25);
  EXPECT_EQ(Engine().brush.blendBufferCount, 20);
  CRV_SetBlendBufferCount(3);
  struct Case {
    int index, selected;
  } cases[] = {{25, 2}, {-4, 0}, {1, 1}, {2, 2}, {3, 2}};
  for (const Case& c : cases) {
    CRV_SelectBlendBuffer(c.index);
    EXPECT_EQ(Engine().brush.currentBlendBuffer, c.selected) << c.index;
  }
  EXPECT_EQ(Buffer(2)[0], 0);  // new buffers are cleared
  CRV_SetBlendBufferCount(3);  // same count: selection back to 0, contents kept
  EXPECT_EQ(Engine().brush.currentBlendBuffer, 0);
  // No buffers: nothing is selected and every operation is a no-op.
  CRV_SetBlendBufferCount(0);
  CRV_SelectBlendBuffer(5);
  EXPECT_EQ(crv::brush::CurrentBlendPixels(), nullptr);
  CRV_ClearBlendBuffer();
  CRV_FillBlendBuffer(0, 0, 1, 2);
  CRV_FilterBlendBuffer(290, 0);
  CRV_CopyBlendBufferSurface(10, 10, 0, 0);
  CRV_MixBlendBufferSurface(10, 10, 128);
  CRV_DoColorBlendBuffer(10, 10, 1, 2, 3, 0, 100);
  CRV_DoCopyBlendBufferMask(10, 10, 0);
}

// Share 0: X = min(65280, sX + 1), A = sA. Share 256: X = min(65280, dabX + 1),
// A = (65535 * 256) >> 8. A transparent source gives the dab colour with alpha
// c * 256, or (256 - c) * 256 with the flag, saturated at 65535 (256 * 256).
TEST_F(BlendBuffers, CopyFromTheSurface) {
  struct Case {
    Pixel source;
    int share, flag;
    Pixel expected;
  } cases[] = {
      {{1000, 65535, 40000, 50000}, 0, 0, {1001, 65280, 40001, 50000}},
      {{1000, 65535, 40000, 50000}, 256, 0, {65280, 1, 32769, 65535}},
      // 128: R = ((1000 + 65280) * 128 >> 8) + 1 = 33141, A = (50000 + 65535) * 128 >> 8 = 57767
      {{1000, 65535, 40000, 50000}, 128, 0, {33141, 32768, 36385, 57767}},
      {{1, 2, 3, 0}, 64, 0, {65280, 0, 32768, 16384}},
      {{1, 2, 3, 0}, 64, 1, {65280, 0, 32768, 49152}},
      {{1, 2, 3, 0}, 0, 1, {65280, 0, 32768, 65535}},
  };
  for (const Case& c : cases) {
    FillPage(c.source);
    CRV_CopyBlendBufferSurface(20, 20, c.share, c.flag);
    EXPECT_EQ(BufferAt(3, 5), c.expected) << c.share << " " << c.flag;
  }
  // The mask scales the source alpha: m' = (32768 * 65535) >> 16 = 32767,
  // sA = 65535 * 32767 / 65535.
  std::vector<uint16_t> mask(size_t(kW) * kH, 65535);
  mask[20 * kW + 20] = 32768;
  CRV_SetMaskData16(mask.data());
  FillPage({100, 200, 300, 65535});
  CRV_CopyBlendBufferSurface(20, 20, 0, 0);
  EXPECT_EQ(BufferAt(4, 4), (Pixel{101, 201, 301, 32767}));  // page (20, 20): 20 - 4 + 4
  EXPECT_EQ(BufferAt(5, 4).a, 65535);
  // Without blending the copy does nothing.
  CRV_SetBlendStrength(0);
  FillPage({7, 7, 7, 7});
  CRV_CopyBlendBufferSurface(20, 20, 0, 0);
  EXPECT_EQ(BufferAt(4, 4), (Pixel{101, 201, 301, 32767}));
}

// Around (1, 1) with tip 8: x0 = y0 = -3, so buffer rows and columns 0..2 stay.
TEST_F(BlendBuffers, CopyNearTheCornerKeepsTheOffPagePart) {
  CRV_FillBlendBuffer(0, 0, 0x12, 0x34);
  FillPage({500, 600, 700, 65535});
  CRV_CopyBlendBufferSurface(1, 1, 0, 0);
  EXPECT_EQ(BufferAt(2, 5), (Pixel{0x1234, 0x1234, 0x1234, 0x1234}));
  EXPECT_EQ(BufferAt(5, 2), (Pixel{0x1234, 0x1234, 0x1234, 0x1234}));
  EXPECT_EQ(BufferAt(3, 3), (Pixel{501, 601, 701, 65535}));  // page (0, 0)
  EXPECT_EQ(BufferAt(7, 7), (Pixel{501, 601, 701, 65535}));
  EXPECT_EQ(BufferAt(8, 8), (Pixel{0x1234, 0x1234, 0x1234, 0x1234}));  // beyond the tip
  // Layer, history and trace sources; an empty trace layer does nothing.
  CRV_ClearBlendBuffer();
  CRV_CopyBlendBufferTrace(20, 20, 0);
  EXPECT_EQ(BufferAt(4, 4), (Pixel{0, 0, 0, 0}));
  CRV_SaveUndoBackBuffer(2);
  FillPage({9, 9, 9, 65535});
  CRV_CopyBlendBufferHistory(20, 20, 0);
  EXPECT_EQ(BufferAt(4, 4), (Pixel{501, 601, 701, 65535}));
  CRV_CopyBlendBufferLayer(2, 20, 20, 0);
  EXPECT_EQ(BufferAt(4, 4), (Pixel{10, 10, 10, 65535}));
}

// The mix with k = min(256 w, 65535), mode 32 (m = b):
// X = ((((m (65536 - k)) >> 8) + ((s k) >> 8)) >> 8) + 1, alpha without the + 1.
// w = 256, b = (10000, 10000, 10000, 50000), s = (40000, 40000, 40000, 60000):
// X = ((39 + 10239843) >> 8) + 1 = 40000, A = (195 + 15359765) >> 8 = 59999.
// w = 128 (k = 32768): X = ((1280000 + 5120000) >> 8) + 1 = 25001, A = 55000.
// Mode 33: m = (b s) >> 16 = 6103: X = ((781184 + 5120000) >> 8) + 1 = 23052.
// Mode 36 (lighten, b paints onto s): m = max(s, b) = (40000, 50000, 40000):
// G = ((6400000 + 5120000) >> 8) + 1 = 45001. Weight 0 keeps b with capped colour;
// a transparent source fades bA = (50000 * 32768) >> 16; an empty buffer takes s.
TEST_F(BlendBuffers, MixTowardsTheSource) {
  struct Case {
    int mode, weight;
    Pixel buffer, source, expected;
  } cases[] = {
      {32,
       256,
       {10000, 10000, 10000, 50000},
       {40000, 40000, 40000, 60000},
       {40000, 40000, 40000, 59999}},
      {32,
       128,
       {10000, 10000, 10000, 50000},
       {40000, 40000, 40000, 60000},
       {25001, 25001, 25001, 55000}},
      {33,
       128,
       {10000, 10000, 10000, 50000},
       {40000, 40000, 40000, 60000},
       {23052, 23052, 23052, 55000}},
      {32, 0, {65535, 65535, 100, 50000}, {40000, 40000, 40000, 60000}, {65280, 65280, 100, 50000}},
      {32, 128, {1, 2, 3, 50000}, {9, 9, 9, 0}, {1, 2, 3, 25000}},
      {32, 128, {1, 2, 3, 0}, {65535, 9, 9, 7}, {65280, 9, 9, 7}},
      {36,
       128,
       {10000, 50000, 10000, 50000},
       {40000, 40000, 40000, 60000},
       {40001, 45001, 40001, 55000}},
  };
  for (const Case& c : cases) {
    CRV_SetMixMode(c.mode, 0);
    uint16_t* b = Buffer() + (4 * 64 + 4) * 4;
    b[0] = c.buffer.r, b[1] = c.buffer.g, b[2] = c.buffer.b, b[3] = c.buffer.a;
    FillPage(c.source);
    CRV_MixBlendBufferSurface(20, 20, c.weight);
    EXPECT_EQ(BufferAt(4, 4), c.expected) << c.mode << " " << c.weight;
  }
}

// Mixes of more than 36 rows run on the pool and give what one thread gives.
TEST_F(BlendBuffers, LargeMixesMatchAcrossThreads) {
  for (size_t i = 0; i < page.size(); ++i) page[i] = uint16_t(i * 2654435761u >> 13);
  CRV_SetLayerData(page.data(), 2);
  CRV_SetSize(40);
  CRV_SetMixMode(40, 200);
  auto run = [&](int threads) {
    CRV_SetThreadCount(threads);
    CRV_FillBlendBuffer(0, 0, 0x55, 0x66);
    CRV_MixBlendBufferSurface(24, 22, 150);
    return std::vector<uint16_t>(Buffer(), Buffer() + 64 * 64 * 4);
  };
  const auto one = run(1);
  EXPECT_EQ(run(4), one);
  EXPECT_NE(one[(10 * 64 + 10) * 4], 0x5566);
}

// Tint at strength 256 (k = 65535) towards (255, 0, 128) from 10000:
// R = ((39 + 16711425) >> 8) + 1 = 65280, G = (39 >> 8) + 1 = 1,
// B = ((39 + 8388480) >> 8) + 1 = 32768; transparent pixels take the colour.
TEST_F(BlendBuffers, TintFillClearAndFilters) {
  CRV_FillBlendBuffer(7, 8, 0x27, 0x10);  // 0x2710 = 10000
  uint16_t* transparent = Buffer() + (5 * 64 + 5) * 4;
  transparent[3] = 0;
  CRV_DoColorBlendBuffer(20, 20, 255, 0, 128, 0, 256);
  EXPECT_EQ(BufferAt(4, 4), (Pixel{65280, 1, 32768, 10000}));
  EXPECT_EQ(BufferAt(5, 5), (Pixel{65280, 0, 32768, 0}));
  EXPECT_EQ(BufferAt(9, 9), (Pixel{10000, 10000, 10000, 10000}));  // outside the square
  CRV_ClearBlendBuffer();
  EXPECT_EQ(BufferAt(4, 4), (Pixel{0, 0, 0, 0}));

  // Filters over the 8 x 8 tip square: t = trunc(level * 655.35).
  struct Case {
    int kind, level;
    Pixel before, after;
  } cases[] = {
      {289, 0, {300, 600, 901, 5}, {600, 600, 600, 5}},
      {290, 0, {300, 600, 901, 5}, {65235, 64935, 64634, 5}},
      {291, 50, {32766, 32767, 40000, 5}, {0, 32767, 40000, 5}},  // t = 32767
      {292, 50, {32766, 32767, 40000, 5}, {32766, 32767, 65280, 5}},
      {519, 0, {300, 600, 901, 5}, {300, 600, 901, 600}},
      {300, 0, {300, 600, 901, 5}, {300, 600, 901, 5}},
  };
  for (const Case& c : cases) {
    uint16_t* p = Buffer() + (7 * 64 + 7) * 4;
    p[0] = c.before.r, p[1] = c.before.g, p[2] = c.before.b, p[3] = c.before.a;
    uint16_t* outside = Buffer() + (8 * 64 + 8) * 4;
    outside[0] = 300;
    CRV_FilterBlendBuffer(c.kind, c.level);
    EXPECT_EQ(BufferAt(7, 7), c.after) << c.kind;
    EXPECT_EQ(outside[0], 300);
  }
}

// The mask as single 16-bit values: g = 65535 for black (lum <= 255), and
// v = min(65280, ((m (256 - c) + g c) >> 8) + 1).
TEST_F(BlendBuffers, CopyFromTheMask) {
  std::vector<uint16_t> mask(size_t(kW) * kH, 1000);
  CRV_SetMaskData16(mask.data());
  CRV_SetColor(0, 0, 0);
  CRV_DoCopyBlendBufferMask(20, 20, 0);
  const uint16_t* b = Buffer();
  EXPECT_EQ(b[4 * 256 + 4], 1001);  // value (4, 4) at 4 * brushRowStride + 4
  CRV_DoCopyBlendBufferMask(20, 20, 128);
  EXPECT_EQ(b[4 * 256 + 4], ((1000 * 128 + 65535 * 128) >> 8) + 1);
  EXPECT_EQ(b[4 * 256 + 8], 0);  // beyond the square's 8 values of that row
}

}  // namespace
