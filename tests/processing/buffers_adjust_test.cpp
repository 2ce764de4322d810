#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "corvane.h"

namespace {

using crv::Engine;

class BuffersTest : public ::testing::Test {
 protected:
  static constexpr int32_t W = 40, H = 30;
  void SetUp() override {
    CRV_CreateImage(nullptr, W, H, 8, 0);
    ASSERT_EQ(CRV_CreateLayer(2, W, H), 1);
    CRV_SetLayer(2);
  }
  void TearDown() override {
    CRV_ToolFreeSrcBuffer32();
    CRV_ToolFreeDstBuffer32();
    CRV_IPLFreeAllWrkBuffer32();
    CRV_DeleteImage();
  }
  static crv::processing::ProcessingState& P() { return Engine().processing; }
};

TEST_F(BuffersTest, AllocationKeepsMatchingBlocksAndFollowsThePageSize) {
  CRV_IPLAllocDstBuffer32();
  uint8_t* first = P().destination32.pixels;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(P().destination32.size, W * H * 4);
  first[7] = 42;
  CRV_IPLAllocDstBuffer32();
  EXPECT_EQ(P().destination32.pixels, first);
  EXPECT_EQ(first[7], 42);
  // The page lifecycle frees the IPL buffers but not the tool and work ones;
  // their next allocation follows the new size.
  CRV_ToolAllocDstBuffer32();
  CRV_IPLAllocWrkBuffer(3);
  CRV_NewSize(nullptr, 20, 10, 8, 0);
  EXPECT_EQ(P().destination32.pixels, nullptr);
  EXPECT_EQ(P().destination32.size, 0);
  EXPECT_EQ(P().toolDestination32.size, W * H * 4);
  CRV_ToolAllocDstBuffer32();
  CRV_IPLAllocWrkBuffer(3);
  CRV_IPLAllocSrcBuffer24();
  EXPECT_EQ(P().toolDestination32.size, 20 * 10 * 4);
  EXPECT_EQ(P().work[3].size, 20 * 10 * 4);
  EXPECT_EQ(P().source24.size, 20 * 10 * 3);
  // Work indexes outside 0..3 do nothing.
  CRV_IPLAllocWrkBuffer(4);
  CRV_IPLFreeWrkBuffer32(7);
  CRV_IPLFreeWrkBuffer32(-1);
  EXPECT_NE(P().work[3].pixels, nullptr);
  CRV_IPLFreeWrkBuffer32(3);
  EXPECT_EQ(P().work[3].pixels, nullptr);
  EXPECT_EQ(P().work[3].size, 0);
}

TEST_F(BuffersTest, SourceBuffersReadTheCurrentLayer) {
  // Current layer pixel (3, 2) = 0x1234, 0x5678, 0x9ABC, 0xFF00: high bytes.
  uint16_t* px = Engine().core.layers[2].pixels + (2 * W + 3) * 4;
  px[0] = 0x1234, px[1] = 0x5678, px[2] = 0x9ABC, px[3] = 0xFF00;
  CRV_IPLAllocSrcBuffer32();
  const uint8_t* s = P().source32.pixels + (2 * W + 3) * 4;
  EXPECT_EQ((std::array<int, 4>{s[0], s[1], s[2], s[3]}),
            (std::array<int, 4>{0x12, 0x56, 0x9A, 0xFF}));
  CRV_IPLAllocSrcBuffer24();
  const uint8_t* t = P().source24.pixels + (2 * W + 3) * 3;
  EXPECT_EQ(t[1], 0x56);
  px[0] = 0x7700;
  CRV_IPLUpdateSrcBuffer32();
  EXPECT_EQ(P().source32.pixels[(2 * W + 3) * 4], 0x77);
  // Set copies a page image in; the mask scales the source's alpha.
  std::vector<uint8_t> img(W * H * 4, 200);
  CRV_IPLSetSrcBuffer32(img.data());
  EXPECT_EQ(P().source32.pixels[0], 200);
  CRV_IPLSetSrcBuffer32(nullptr);
  std::fill_n(Engine().mask.mask, W * H, uint16_t(0));
  CRV_ApplyMaskToAlpha_IPLSrcRGBA();
  EXPECT_EQ(P().source32.pixels[3], 0);
  EXPECT_EQ(P().source32.pixels[0], 200);
}

TEST(AdjustTest, PremultiplyAndBack) {
  // Pre: c = trunc((c + 1) a / 255): (100 + 1) * 128 / 255 = 50.7 -> 50;
  // alpha 0 and 255 untouched. Post: 50 * 255 / 128 = 99.6 -> 99; a 254 pixel
  // becomes 255 with c = c * 255 / 254: 254 -> 255, 100 -> 100.3 -> 100.
  std::vector<uint8_t> px = {100, 0, 255, 128, 9, 9, 9, 0, 9, 9, 9, 255, 254, 100, 0, 254};
  CRV_AdjustRGBA32PreFilter(px.data(), 4, 1);
  EXPECT_EQ((std::vector<uint8_t>(px.begin(), px.begin() + 12)),
            (std::vector<uint8_t>{50, 0, 128, 128, 9, 9, 9, 0, 9, 9, 9, 255}));
  // (254 + 1) * 254 / 255 = 254, (100 + 1) * 254 / 255 = 100.6 -> 100, (0 + 1) * 254 / 255 = 0.
  EXPECT_EQ((std::vector<uint8_t>(px.begin() + 12, px.end())),
            (std::vector<uint8_t>{254, 100, 0, 254}));
  CRV_AdjustRGBA32PostFilter(px.data(), 4, 1);
  EXPECT_EQ(px,
            (std::vector<uint8_t>{99, 0, 255, 128, 9, 9, 9, 0, 9, 9, 9, 255, 255, 100, 0, 255}));
  CRV_AdjustRGBA32PostFilter(nullptr, 4, 1);
  // 16 bits: 40000 * 32768 / 65535 = 20000.3 -> 20000, back 20000 * 65535 / 32768 = 39999.4 ->
  // 39999.
  std::vector<uint16_t> p64 = {40000, 65535, 0, 32768, 7, 7, 7, 0};
  CRV_AdjustRGBA64PreFilter(p64.data(), 2, 1);
  EXPECT_EQ(p64, (std::vector<uint16_t>{20000, 32768, 0, 32768, 7, 7, 7, 0}));
  CRV_AdjustRGBA64PostFilter(p64.data(), 2, 1);
  EXPECT_EQ(p64, (std::vector<uint16_t>{39999, 65535, 0, 32768, 7, 7, 7, 0}));
}

TEST(AdjustTest, LargeBuffersMatchTheSerialRule) {
  // 50 x 40 > 1000 pixels takes the row pool; every pixel must follow
  // min(255, trunc(c * 255 / a)) all the same.
  std::vector<uint8_t> px(50 * 40 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + 3);
  std::vector<uint8_t> expect = px;
  for (size_t i = 0; i < expect.size(); i += 4) {
    const uint32_t a = expect[i + 3];
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c)
      expect[i + c] = uint8_t(std::min(255u, expect[i + c] * 255u / (a == 254 ? 254u : a)));
    if (a == 254) expect[i + 3] = 255;
  }
  CRV_AdjustRGBA32PostFilter(px.data(), 50, 40);
  EXPECT_EQ(px, expect);
}

TEST(AdjustTest, EveryAlphaAndColourFollowsTheRules) {
  // One pixel per (alpha, colour) pair, the colour in all three bytes.
  std::vector<uint8_t> px(256 * 256 * 4);
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t c = 0; c < 256; ++c) {
      uint8_t* p = &px[(a * 256 + c) * 4];
      p[0] = p[1] = p[2] = uint8_t(c), p[3] = uint8_t(a);
    }
  auto pre = px, post = px;
  CRV_AdjustRGBA32PreFilter(pre.data(), 256, 256);
  CRV_AdjustRGBA32PostFilter(post.data(), 256, 256);
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t c = 0; c < 256; ++c) {
      const size_t i = (a * 256 + c) * 4;
      const bool kept = a == 0 || a == 255;
      const uint32_t wantPre = kept ? c : (c + 1) * a / 255;
      const uint32_t wantPost = kept ? c : std::min(255u, c * 255 / a);
      ASSERT_EQ(pre[i + 1], wantPre) << "a " << a << " c " << c;
      ASSERT_EQ(post[i + 1], wantPost) << "a " << a << " c " << c;
      ASSERT_EQ(post[i + 3], a == 254 ? 255 : a);
    }
}

// The weight of each pixel stands alone: rows on the pool give the serial bytes.
TEST_F(BuffersTest, SelectionWeightRowsOnThePoolMatchOneThread) {
  const int32_t w = 40, h = 200;  // enough rows for several bands
  CRV_DeleteImage();
  CRV_CreateImage(nullptr, w, h, 8, 0);
  Engine().mask.maskEnabled = 1;
  uint32_t seed = 7;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 16; };
  for (int32_t i = 0; i < w * h; ++i) Engine().mask.mask[i] = uint16_t(next());
  std::vector<uint8_t> img(size_t(w) * h * 4);
  for (uint8_t& v : img) v = uint8_t(next());
  std::vector<uint8_t> serial = img, pooled = img;
  CRV_SetThreadCount(1);
  CRV_AdjustRGBA32ByMaskAndTexture(serial.data(), w, h);
  CRV_SetThreadCount(6);
  CRV_AdjustRGBA32ByMaskAndTexture(pooled.data(), w, h);
  CRV_SetThreadCount(0);
  EXPECT_EQ(pooled, serial);
  EXPECT_NE(serial, img);
}

TEST_F(BuffersTest, SelectionWeightScalesAlpha) {
  std::vector<uint8_t> img(W * H * 4, 255);
  // Nothing to do without texture and enabled mask.
  Engine().mask.maskEnabled = 0;
  CRV_AdjustRGBA32ByMaskAndTexture(img.data(), W, H);
  EXPECT_EQ(img[3], 255);
  // Mask 32768 at (1, 0): w = 65535 * 32768 / 65536 = 32767, alpha 255 * 32767 / 65535 = 127.
  Engine().mask.maskEnabled = 1;
  Engine().mask.mask[1] = 32768;
  // Texture 64 everywhere: w = 64 * 131070 >> 8 = 32767; with the mask
  // 32767 * 32768 / 65536 = 16383 -> alpha 255 * 16383 / 65535 = 63.
  uint8_t*& tex = Engine().brush.texture;
  tex = crv::core::x_NewCharUndoReduce(W * H);
  std::fill_n(tex, W * H, uint8_t(64));
  tex[2] = 200;  // >= 128: full
  CRV_AdjustRGBA32ByMaskAndTexture(img.data(), W, H);
  EXPECT_EQ(img[0 * 4 + 3], 127);
  EXPECT_EQ(img[1 * 4 + 3], 63);
  EXPECT_EQ(img[2 * 4 + 3], 255);
  EXPECT_EQ(img[0], 255);  // colours untouched
  // Rect form: a 3 x 2 buffer at (-1, -1) touches only its pixel (1, 1) = page (0, 0).
  std::vector<uint8_t> rect(3 * 2 * 4, 255);
  CRV_AdjustRGBA32RectByMaskAndTexture(rect.data(), -1, -1, 3, 2);
  EXPECT_EQ(rect[(1 * 3 + 1) * 4 + 3], 127);
  EXPECT_EQ(rect[(1 * 3 + 2) * 4 + 3], 63);  // page (1, 0)
  EXPECT_EQ(rect[3], 255);
  // For alpha compositing: c = min(255, trunc(c * 255 / a)) over the page.
  std::vector<uint8_t> page(W * H * 4, 0);
  page[0] = 50, page[3] = 100;  // 50 * 255 / 100 = 127.5 -> 127
  page[4] = 90, page[7] = 60;   // 382 -> 255
  CRV_AdjustRGBA32ForAlphaComp(0, page.data());
  EXPECT_EQ(page[0], 50);
  CRV_AdjustRGBA32ForAlphaComp(1, page.data());
  EXPECT_EQ(page[0], 127);
  EXPECT_EQ(page[4], 255);
}

}  // namespace
