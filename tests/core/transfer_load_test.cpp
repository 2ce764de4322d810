#include "core/transfer_page.h"

namespace {

using crv::Engine;
using crv::test::Px64;

class Load : public crv::test::TransferPage {};

TEST_F(Load, PlainLoadClearsOnZeroAlphaUnlessLocked) {
  const Px64 old{1000, 2000, 3000, 4000};
  struct Case {
    uint8_t a;
    bool locked;
    Px64 want;
  } cases[] = {
      {0, false, {0, 0, 0, 0}},                // transparent source clears the pixel
      {0, true, {2560, 5120, 7680, 4000}},     // locked: colour only, old alpha
      {40, false, {2560, 5120, 7680, 10240}},  // every channel << 8
      {255, true, {2560, 5120, 7680, 4000}},
  };
  for (const Case& c : cases) {
    FillLayer(old);
    Lock(c.locked);
    auto img = Image32(10, 20, 30, c.a);
    CRV_LoadRGBA32(img.data(), W * 4, 0);
    EXPECT_EQ(Get(0, 0), c.want) << int(c.a) << " " << c.locked;
    EXPECT_EQ(Get(W - 1, H - 1), c.want);
  }
  // Asking for the selection with no mask enabled and no texture is a plain load.
  FillLayer(old);
  Lock(false);
  auto clear = Image32(10, 20, 30, 0);
  CRV_LoadRGBA32(clear.data(), W * 4, 1);
  EXPECT_EQ(Get(5, 5), (Px64{0, 0, 0, 0}));
}

TEST_F(Load, RectangleIsClippedToTheSlotAndHonoursTheStride) {
  // A 3 x 3 source with a 4-pixel stride, pixel (i, j) = (i, j, 7, 255), padding 99.
  std::vector<uint8_t> src(4 * 4 * 3, 99);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      uint8_t* p = &src[(j * 4 + i) * 4];
      p[0] = uint8_t(i), p[1] = uint8_t(j), p[2] = 7, p[3] = 255;
    }
  const Px64 old{1, 1, 1, 1};
  FillLayer(old);
  CRV_LoadRGBA32Layer(src.data(), 16, kLayer, -1, -1, 3, 3, 0);
  // Target (X, Y) takes source (X + 1, Y + 1).
  EXPECT_EQ(Get(0, 0), (Px64{256, 256, 1792, 65280}));
  EXPECT_EQ(Get(1, 1), (Px64{512, 512, 1792, 65280}));
  EXPECT_EQ(Get(2, 0), old);
  EXPECT_EQ(Get(0, 2), old);

  FillLayer(old);
  CRV_LoadRGBA32Layer(src.data(), 16, kLayer, W - 1, H - 2, 3, 3, 0);
  EXPECT_EQ(Get(W - 1, H - 2), (Px64{0, 0, 1792, 65280}));
  EXPECT_EQ(Get(W - 1, H - 1), (Px64{0, 256, 1792, 65280}));
  EXPECT_EQ(Get(W - 2, H - 1), old);

  // Empty slot, null source, rectangle wholly outside: nothing.
  CRV_LoadRGBA32Layer(src.data(), 16, 9, 0, 0, 3, 3, 0);
  CRV_LoadRGBA32Layer(nullptr, 16, kLayer, 0, 0, 3, 3, 0);
  CRV_LoadRGBA32Layer(src.data(), 16, kLayer, W, 0, 3, 3, 0);
  CRV_LoadRGBA32Layer(src.data(), 16, kLayer, -3, 0, 3, 3, 0);
  EXPECT_EQ(Get(0, 0), old);
}

TEST_F(Load, CoverageFromMaskAndTexture) {
  const Px64 white{65280, 65280, 65280, 65280};
  struct Case {
    const char* what;
    Px64 target;
    uint8_t src[4];
    uint16_t mask;    // 0 = no mask
    uint8_t texture;  // 0 = no texture
    bool locked;
    Px64 want;
  } cases[] = {
      // c = 32767: R = (65280 * 32768 >> 8) >> 8; A = (255 * 32767 + 8355840) >> 8
      {"half mask", white, {0, 0, 0, 255}, 0x7FFF, 0, false, {32640, 32640, 32640, 65279}},
      {"half mask locked", white, {0, 0, 0, 255}, 0x7FFF, 0, true, {32640, 32640, 32640, 65280}},
      {"full mask", white, {0, 0, 0, 255}, 0xFFFF, 0, false, {0, 0, 0, 65280}},
      {"protected", white, {0, 0, 0, 255}, 0x00FF, 0, false, white},  // high byte 0
      // empty target: colour << 8, A = (200 * 32767) >> 8
      {"empty target",
       {0, 0, 0, 0},
       {100, 50, 25, 200},
       0x7FFF,
       0,
       false,
       {25600, 12800, 6400, 25599}},
      // transparent source: A = (65280 * 32768) >> 16, colour kept
      {"clear source", white, {9, 9, 9, 0}, 0x7FFF, 0, false, {65280, 65280, 65280, 32640}},
      {"clear source locked", white, {9, 9, 9, 0}, 0x7FFF, 0, true, white},
      // texture 64 alone: c = 33023; R = (65280 * 32512 >> 8) >> 8 = 32385
      {"texture", white, {0, 0, 0, 255}, 0, 64, false, {32385, 32385, 32385, 65279}},
      {"texture passes", white, {0, 0, 0, 255}, 0, 128, false, {0, 0, 0, 65280}},
  };
  for (const Case& c : cases) {
    TearDown();  // fresh page: no texture, mask disabled
    SetUp();
    FillLayer(c.target);
    Lock(c.locked);
    if (c.mask != 0) MaskWith(3, 4, c.mask);
    if (c.texture != 0) TextureOf(c.texture);
    auto img = Image32(c.src[0], c.src[1], c.src[2], c.src[3]);
    CRV_LoadRGBA32Into(img.data(), W * 4, kLayer, 0, 0, W, H);
    EXPECT_EQ(Get(3, 4), c.want) << c.what;
  }
}

TEST_F(Load, TextureZeroAndMaskMultiply) {
  // texture 64 then mask high byte 127: c = (33023 * 128) >> 8 = 16511.
  // R = (0 + (65280 * (65535 - 16511) >> 8)) >> 8 = 48832
  FillLayer({65280, 65280, 65280, 65280});
  TextureOf(64);
  MaskWith(1, 1, 0x7F00);
  Engine().brush.texture[2] = 0;  // (2, 0): stopped by the texture
  auto img = Image32(0, 0, 0, 255);
  CRV_LoadRGBA32(img.data(), W * 4, 1);
  EXPECT_EQ(Get(1, 1)[0], 48832);
  EXPECT_EQ(Get(2, 0), (Px64{65280, 65280, 65280, 65280}));
}

TEST_F(Load, BGR24IntoTopLeftOpaque) {
  CRV_DeleteImage();
  CRV_CreateImage(nullptr, 100, 100, 8, 0);
  ASSERT_EQ(CRV_CreateLayer(kLayer, 100, 100), 1);
  CRV_SetLayer(kLayer);
  std::vector<uint8_t> bgr(50 * 50 * 3);
  for (size_t i = 0; i < bgr.size(); i += 3) bgr[i] = 1, bgr[i + 1] = 2, bgr[i + 2] = 3;
  CRV_Load(bgr.data(), 150, 50, 50);
  EXPECT_EQ(Get(0, 0), (Px64{768, 512, 256, 65535}));  // R from byte 2, alpha 65535
  EXPECT_EQ(Get(49, 49), (Px64{768, 512, 256, 65535}));
  EXPECT_EQ(Get(50, 49), (Px64{0, 0, 0, 0}));
  EXPECT_EQ(Get(49, 50), (Px64{0, 0, 0, 0}));
}

TEST_F(Load, RGB24IntoColour) {
  std::vector<uint8_t> rgb(W * H * 3, 0);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 50;
  FillLayer({0, 0, 0, 1234});
  CRV_LoadRGB24(rgb.data(), W * 3, 0);
  EXPECT_EQ(Get(7, 7), (Px64{51200, 25600, 12800, 1234}));  // alpha untouched

  FillLayer({0, 0, 0, 1234});
  MaskWith(2, 2, 0x7FFF);  // c = 32767: R = 200 * 32767 >> 8 >> 8 = 25599
  Engine().mask.mask[3] = 0;
  CRV_LoadRGB24(rgb.data(), W * 3, 1);
  EXPECT_EQ(Get(2, 2), (Px64{25599, 12799, 6399, 1234}));
  EXPECT_EQ(Get(3, 0), (Px64{0, 0, 0, 1234}));
  EXPECT_EQ(Get(0, 0), (Px64{51200, 25600, 12800, 1234}));
}

TEST_F(Load, RGB24ToAlpha) {
  std::vector<uint8_t> rgb(W * H * 3, 0);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 30, rgb[i + 1] = 60, rgb[i + 2] = 90;
  FillLayer({1, 2, 3, 65280});
  CRV_LoadRGB24ToAlpha(rgb.data(), W * 3, 0);
  EXPECT_EQ(Get(0, 0), (Px64{1, 2, 3, 15360}));  // (30 + 60 + 90) / 3 = 60

  // With the selection the first byte is written: full mask 30 << 8; mask 32768:
  // c = (32768 * 65535) >> 16 = 32767,
  // alpha = ((32768 * 65280) >> 8 + (7680 * 32767) >> 8) >> 8 = (8355840 + 983010) >> 8.
  FillLayer({1, 2, 3, 65280});
  MaskWith(1, 0, 32768);
  Engine().mask.mask[2] = 0;
  CRV_LoadRGB24ToAlpha(rgb.data(), W * 3, 1);
  EXPECT_EQ(Get(0, 0)[3], 7680);
  EXPECT_EQ(Get(1, 0)[3], 36479);
  EXPECT_EQ(Get(2, 0)[3], 65280);  // protected pixel keeps its alpha

  // Texture term: 2t * 65535 >> 8 for t = 64 is 32767.
  Engine().mask.maskEnabled = 0;
  TextureOf(64);
  FillLayer({1, 2, 3, 65280});
  CRV_LoadRGB24ToAlpha(rgb.data(), W * 3, 1);
  EXPECT_EQ(Get(5, 5)[3], 36479);
}

TEST_F(Load, ClearMaskedAlphaGoesThroughTheLoad) {
  // Locked layer, no mask: colour set, alpha kept.
  FillLayer({0, 0, 0, 4321});
  Lock(true);
  CRV_ClearMaskedAlpha(1, 2, 3, 4);
  EXPECT_EQ(Get(9, 9), (Px64{256, 512, 768, 4321}));
  // Neither mask nor lock: a plain clear.
  Lock(false);
  CRV_ClearMaskedAlpha(1, 2, 3, 4);
  EXPECT_EQ(Get(9, 9), (Px64{256, 512, 768, 1024}));
  // Mask: a protected pixel is left.
  MaskWith(4, 4, 0);
  CRV_ClearMaskedAlpha(5, 6, 7, 8);
  EXPECT_EQ(Get(4, 4), (Px64{256, 512, 768, 1024}));
  EXPECT_EQ(Get(5, 4), (Px64{1280, 1536, 1792, 2048}));
}

}  // namespace
