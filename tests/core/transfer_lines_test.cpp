/*
 * Moves layer pixels out of and back into a page, as run-length coded rows or as one zlib block
 * for the whole layer, and compares what returns. A round trip sets 16-bit pixels, exports them,
 * loads the bytes into another row or layer and reads that back; the high byte of each channel
 * survives. The bad-input tests expect 0 from the exports and, from the block load, an untouched
 * layer and a recorded error text. That text persists between calls, so it is reset before a load
 * is judged by it.
 */
#include <cstring>
#include <string>

#include "core/transfer.h"
#include "core/transfer_page.h"
#include "platform/deflate/deflate.h"

namespace {

using crv::Engine;
using crv::test::Px64;

class Lines : public crv::test::TransferPage {};

TEST_F(Lines, LayerRowsRoundTrip) {
  // Row 3: 20 pixels of one colour, then 20 alternating.
  for (int32_t x = 0; x < W; ++x)
    Set(x, 3, x < 20 ? Px64{0x1234, 0x5600, 0x78FF, 0xFF00} : Px64{uint16_t(x % 2 << 8), 0, 0, 0});
  std::vector<uint8_t> rle(5 * W, 0xEE);
  // Each run takes 5 bytes, a count and then four high bytes: one run of 20 and 20 runs of a
  // single pixel make 21 runs, 105 bytes.
  ASSERT_EQ(CRV_GetRGBA32LayerLineRLE(rle.data(), kLayer, 3), 5 * 21);
  EXPECT_EQ(rle[0], 20);
  EXPECT_EQ(rle[1], 0x12);

  CRV_PutRGBA32LayerLineRLE(rle.data(), kLayer, 7);
  EXPECT_EQ(Get(0, 7), (Px64{0x1200, 0x5600, 0x7800, 0xFF00}));
  // Pixel 21 is odd, so its red is 1 << 8; its alpha is 0, yet the colour comes back.
  EXPECT_EQ(Get(21, 7), (Px64{256, 0, 0, 0}));

  // Rows outside the page, empty slots and null buffers do nothing.
  EXPECT_EQ(CRV_GetRGBA32LayerLineRLE(rle.data(), kLayer, H), 0);
  EXPECT_EQ(CRV_GetRGBA32LayerLineRLE(rle.data(), kLayer, -1), 0);
  EXPECT_EQ(CRV_GetRGBA32LayerLineRLE(rle.data(), 9, 0), 0);
  EXPECT_EQ(CRV_GetRGBA32LayerLineRLE(nullptr, kLayer, 0), 0);
  CRV_PutRGBA32LayerLineRLE(rle.data(), kLayer, H);
  CRV_PutRGBA32LayerLineRLE(rle.data(), kLayer, -1);
  CRV_PutRGBA32LayerLineRLE(nullptr, kLayer, 0);
  // The null call above aimed at row 0, which this test never sets, so zeros here show that
  // nothing was written.
  EXPECT_EQ(Get(0, 0), (Px64{0, 0, 0, 0}));
}

TEST_F(Lines, CompressedLayerRoundTrip) {
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      Set(x, y, {uint16_t(x << 8 | 0x7F), uint16_t(y << 8), 0x4000, uint16_t((x + y) << 8)});
  // Twice the raw size of 4 bytes per pixel, leaving room for the stream's own overhead.
  std::vector<uint8_t> block(W * H * 8);
  const int32_t n = CRV_GetRGBA32LayerCompressed(block.data(), 0, int32_t(block.size()), kLayer, 6);
  ASSERT_GT(n, 0);
  EXPECT_EQ(block[0], 0x78);  // a zlib stream

  // The block inflates to the layer's RGBA32 bytes.
  std::vector<uint8_t> raw(W * H * 4), want(W * H * 4);
  ASSERT_EQ(crv::platform::InflateBuffer(block.data(), n, raw.data(), int64_t(raw.size())),
            int64_t(raw.size()));
  CRV_GetRGBA32Layer(want.data(), W * 4, kLayer);
  EXPECT_EQ(raw, want);

  ASSERT_EQ(CRV_CreateLayer(5, W, H), 1);
  CRV_SetLayerOptions(5, 1, 0, 100, "Normal");  // slot options outlive pages: no alpha lock
  CRV_LoadRGBA32LayerCompressed(block.data(), 0, n, 5);
  EXPECT_EQ(Get(17, 9, 5), (Px64{17 << 8, 9 << 8, 0x4000, 26 << 8}));

  // Too small a destination, a bad level, an empty slot: 0.
  EXPECT_EQ(CRV_GetRGBA32LayerCompressed(block.data(), 0, 10, kLayer, 6), 0);
  EXPECT_EQ(CRV_GetRGBA32LayerCompressed(block.data(), 0, int32_t(block.size()), kLayer, 12), 0);
  EXPECT_EQ(CRV_GetRGBA32LayerCompressed(block.data(), 0, int32_t(block.size()), 9, 6), 0);
  EXPECT_EQ(CRV_GetRGBA32LayerCompressed(nullptr, 0, 100, kLayer, 6), 0);
}

TEST_F(Lines, BadCompressedBlocksLoadNothing) {
  // A valid block for this page, and one for a smaller image.
  auto img = Image32(1, 2, 3, 4);
  std::vector<uint8_t> good(img.size() * 2), small(img.size());
  const int64_t n = crv::platform::DeflateBuffer(img.data(), int64_t(img.size()), good.data(),
                                                 int64_t(good.size()), 9);
  const int64_t ns = crv::platform::DeflateBuffer(img.data(), int64_t(img.size()) - 4, small.data(),
                                                  int64_t(small.size()), 9);
  // The buffer small holds two streams, this one starting at ns right after the short one. Its
  // source is one row (160 bytes) too long; the temporary image lives until the call returns.
  const int64_t nl = crv::platform::DeflateBuffer(Image32(1, 2, 3, 4, W, H + 1).data(),
                                                  int64_t(img.size()) + W * 4, small.data() + ns,
                                                  int64_t(small.size() - ns), 9);
  ASSERT_GT(n, 0);
  ASSERT_GT(ns, 0);
  ASSERT_GT(nl, 0);
  std::vector<uint8_t> corrupt(good.begin(), good.begin() + n);
  corrupt[n / 2] ^= 0x55;
  std::vector<uint8_t> longer(good.begin(), good.begin() + n);
  // The stream itself is still complete; the one unread byte after it must be enough to reject the
  // block.
  longer.push_back(0);

  struct Case {
    const char* what;
    const uint8_t* src;
    int32_t length;
  } cases[] = {
      {"truncated", good.data(), int32_t(n - 1)},
      {"half", good.data(), int32_t(n / 2)},
      {"corrupt", corrupt.data(), int32_t(n)},
      {"trailing byte", longer.data(), int32_t(longer.size())},
      {"negative length", good.data(), -5},
      {"inflates short", small.data(), int32_t(ns)},
      {"inflates long", small.data() + ns, int32_t(nl)},
      {"empty", good.data(), 0},
  };
  // An 8-bit load writes multiples of 256, so 9 cannot come from a block and a write to a checked
  // pixel shows.
  const Px64 old{9, 9, 9, 9};
  for (const Case& c : cases) {
    FillLayer(old);
    CRV_SetLastError("clean");
    CRV_LoadRGBA32LayerCompressed(c.src, 0, c.length, kLayer);
    EXPECT_STREQ(CRV_GetLastError(), "LoadRGBA32LayerCompressed Excpt") << c.what;
    EXPECT_EQ(Get(0, 0), old) << c.what;
    EXPECT_EQ(Get(W - 1, H - 1), old) << c.what;
  }
  // The good block loads; an empty slot or a null block does nothing and records nothing.
  CRV_SetLastError("clean");
  CRV_LoadRGBA32LayerCompressed(good.data(), 0, int32_t(n), kLayer);
  EXPECT_EQ(Get(W - 1, H - 1), (Px64{256, 512, 768, 1024}));
  CRV_LoadRGBA32LayerCompressed(good.data(), 0, int32_t(n), 9);
  CRV_LoadRGBA32LayerCompressed(nullptr, 0, int32_t(n), kLayer);
  EXPECT_STREQ(CRV_GetLastError(), "clean");
}

}  // namespace
