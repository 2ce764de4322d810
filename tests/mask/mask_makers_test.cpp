// The selection makers and the marking value they write.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/rng.h"
#include "fence_buffer.h"
#include "mask_fixture.h"

namespace crv::test {
namespace {

using MaskMakersTest = MaskPageTest;

// Its low byte is non-zero, while a marking value is a level shifted left by 8 with a zero low
// byte, so no maker can write this value by chance.
constexpr uint16_t kUntouched = 0x1357;

// A packed page-sized RGBA32 image, every pixel (0, 0, 0, 0) but row 0.
struct Rgba32 {
  // Sized to the fixture's default page; a maker takes no stride, so the rows must be packed and
  // the page must still be kW by kH.
  FenceBuffer buf{size_t(MaskPageTest::kW) * MaskPageTest::kH * 4};
  Rgba32() { buf.Fill(0); }
  void Set(int32_t x, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    uint8_t* p = buf.data() + x * 4;
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  }
};

// Expected marks for row 0 of a maker run at level 0 (65280) on an untouched
// mask; the rest of the image is (0, 0, 0, 0) and must match `restSelected`.
void ExpectRow(MaskPageTest& t, const std::vector<bool>& selected, bool restSelected,
               const char* what) {
  // Only the listed columns are checked; a shorter vector leaves the rest of row 0 to the caller.
  for (size_t x = 0; x < selected.size(); ++x)
    EXPECT_EQ(t.M(int32_t(x), 0), selected[x] ? 65280 : kUntouched) << what << " x=" << x;
  // The last pixel of the page stands for all rows below row 0, and reading it takes the maker
  // right up to the fence.
  EXPECT_EQ(t.M(5, 3), restSelected ? 65280 : kUntouched) << what;
}

TEST_F(MaskMakersTest, ExactColourOnRgbaAndRgb24WritesTheLevel) {
  Rgba32 img;
  img.Set(0, 255, 0, 0);
  img.Set(1, 255, 0, 1);
  img.Set(2, 255, 0, 0, 0);  // alpha does not count
  FillMask(kUntouched);
  CRV_CreateMaskFromRGBAImageColor(img.buf.data(), 255, 0, 0, 0);
  ExpectRow(*this, {true, false, true}, false, "rgba");
  // The mask is not refilled first: pixel 0 goes from 65280 to 0, so a match overwrites an earlier
  // mark, while the unmatched pixel 1 keeps its value.
  CRV_CreateMaskFromRGBAImageColor(img.buf.data(), 255, 0, 0, 255);  // level 255 writes 0
  EXPECT_EQ(M(0, 0), 0);
  EXPECT_EQ(M(1, 0), kUntouched);

  FenceBuffer rgb(kW * kH * 3);
  rgb.Fill(0);
  rgb.data()[3] = 9, rgb.data()[4] = 8, rgb.data()[5] = 7;  // pixel 1
  FillMask(kUntouched);
  CRV_CreateMaskFromRGB24ImageColor(rgb.data(), 9, 8, 7, 128);  // 127 << 8
  EXPECT_EQ(M(1, 0), 32512);
  EXPECT_EQ(M(0, 0), kUntouched);
  // Black matches all pixels but pixel 1, including the last one, whose three bytes end at the
  // fence.
  CRV_CreateMaskFromRGB24ImageColor(rgb.data(), 0, 0, 0, 0);
  EXPECT_EQ(M(5, 3), 65280);
}

TEST_F(MaskMakersTest, FloodByteMustBeExactlyOne) {
  FenceBuffer flood(kW * kH);
  flood.Fill(0);
  // One byte per pixel. 2 and 255 are non-zero but must not select, so a plain test for non-zero
  // would fail here.
  flood.data()[0] = 1, flood.data()[1] = 2, flood.data()[2] = 255;
  FillMask(kUntouched);
  CRV_CreateMaskFromFloodMask(flood.data(), 0);
  ExpectRow(*this, {true, false, false}, false, "flood");
}

TEST_F(MaskMakersTest, RangesUseTruncatedPercentTolerance) {
  // 10 % gives tol = trunc(25.6) = 25; 2 % gives trunc(5.12) = 5.
  struct Case {
    const char* what;
    // Binds key, tolerance and level, so one loop can run makers whose parameters differ.
    std::function<void(const uint8_t*)> run;
    std::vector<uint8_t> pixels;  // r, g, b, a per pixel of row 0
    std::vector<bool> selected;
    bool rest;
  } cases[] = {
      {"colour",
       [](const uint8_t* b) { CRV_CreateMaskFromRGBAImageColorRange(b, 100, 100, 100, 10, 0); },
       {125, 75, 100, 255, 126, 100, 100, 255, 100, 74, 100, 255},
       {true, false, false},
       false},
      {"alpha",
       [](const uint8_t* b) { CRV_CreateMaskFromRGBAImageAlphaRange(b, 200, 10, 0); },
       {0, 0, 0, 175, 0, 0, 0, 225, 0, 0, 0, 174, 0, 0, 0, 226},
       {true, true, false, false},
       false},
      {"alpha zero",
       [](const uint8_t* b) { CRV_CreateMaskFromRGBAImageAlphaRange(b, 0, 0, 0); },
       {0, 0, 0, 1},
       {false},
       true},
      // Key mean 90; (0, 0, 255) has mean 85 (|5| <= 5), (0, 0, 254) mean 84.
      {"luminance",
       [](const uint8_t* b) { CRV_CreateMaskFromRGBAImageLuminanceRange(b, 90, 90, 90, 2, 0); },
       {0, 0, 255, 0, 0, 0, 254, 0, 95, 95, 95, 0},
       {true, false, true},
       false},
  };
  // The bounds are inclusive and each channel is tested by itself. For the colour key 100 with
  // tolerance 25, (125, 75, 100) is off by 25, 25 and 0 and passes; 126 and 74 are off by 26 and
  // fail on one channel alone. Alpha 200 likewise takes 175 to 225. In the "alpha zero" case the
  // zero-filled rest matches exactly, and alpha 1 does not.
  for (const Case& c : cases) {
    Rgba32 img;
    // The copy is unchecked, so a case may list at most a page of pixels. A new image for each
    // case keeps the pixels of the previous one out.
    std::copy(c.pixels.begin(), c.pixels.end(), img.buf.data());
    FillMask(kUntouched);
    c.run(img.buf.data());
    ExpectRow(*this, c.selected, c.rest, c.what);
  }
}

TEST_F(MaskMakersTest, HueRangeWrapsAroundRedAndTreatsGreyAsMinusOne) {
  // 10 % is t = 18 degrees around red (h0 = 0). HSV hue of (255, g, 0) is
  // 60 g / 255: g = 76 gives 17.88, g = 77 gives 18.12; (255, 0, b) gives
  // 360 - 60 b / 255: b = 76 gives 342.12, b = 77 gives 341.88. Grey is -1,
  // within 1 degree of 0.
  Rgba32 img;
  img.Set(0, 255, 76, 0);
  img.Set(1, 255, 77, 0);
  img.Set(2, 255, 0, 76);
  img.Set(3, 255, 0, 77);
  img.Set(4, 128, 128, 128);
  FillMask(kUntouched);
  CRV_CreateMaskFromRGBAImageHueRange(img.buf.data(), 255, 0, 0, 10, 0);
  // The rest is selected because (0, 0, 0, 0) is grey too: its hue of -1 lies 1 degree from the
  // key's 0, well within 18.
  ExpectRow(*this, {true, false, true, false, true}, true, "red key");

  // A grey key (h0 = -1) with 0 % matches only grey; 1 % (t = 1) adds pure red.
  Rgba32 img2;
  img2.Set(0, 50, 50, 50);
  img2.Set(1, 200, 0, 0);
  img2.Set(2, 0, 200, 0);
  FillMask(kUntouched);
  CRV_CreateMaskFromRGBAImageHueRange(img2.buf.data(), 90, 90, 90, 0, 0);
  ExpectRow(*this, {true, false, false}, true, "grey key, 0 %");
  // Runs on top of the marks from the 0 % call, so only pixel 1 is new: pure red has hue 0, and |0
  // - (-1)| = 1 just meets t = 1. Green at 120 degrees stays out.
  CRV_CreateMaskFromRGBAImageHueRange(img2.buf.data(), 90, 90, 90, 1, 0);
  ExpectRow(*this, {true, true, false}, true, "grey key, 1 %");
}

TEST_F(MaskMakersTest, HslRangeTestsHueSaturationAndLightness) {
  // Key red: H0 = 0, S0 = 1, L0 = 0.5. (255, 76, 0): H = 60 * 76 / 255 = 17.88,
  // S = 1, L = 0.5. (128, 0, 0): H = 0, S = 1, L = 128 / 510 = 0.25098.
  // (255, 128, 128): H = 0, L = 383 / 510 = 0.75098, S = (127/255) / (2 - 383/255) = 1.0.
  Rgba32 img;
  img.Set(0, 255, 76, 0);
  img.Set(1, 255, 77, 0);
  img.Set(2, 128, 0, 0);
  img.Set(3, 255, 128, 128);
  struct Case {
    // Fractions, not percentages: hue is a share of 180 degrees, saturation and lightness are
    // absolute distances on a 0 to 1 scale.
    double hue, sat, lum;
    std::vector<bool> selected;
  } cases[] = {
      {0.1, 0.001, 0.001, {true, false, false, false}},  // t = 18 degrees
      {0.1, 0.001, 0.25, {true, false, true, false}},    // |0.25098 - 0.5| = 0.24902
      {0.1, 0.001, 0.2, {true, false, false, false}},
      {0.0, 0.001, 0.3, {false, false, true, true}},  // hue 0 only
  };
  // All three distances must hold at once. With lightness 0.25, (128, 0, 0) passes at 0.24902, but
  // (255, 128, 128) is 0.25098 away and fails; 0.3 lets both in. In that last case hue 0 shuts out
  // (255, 76, 0), though its saturation and lightness equal the key's.
  for (const Case& c : cases) {
    FillMask(kUntouched);
    CRV_CreateMaskFromRGBAImageHSLRange(img.buf.data(), 255, 0, 0, c.hue, c.sat, c.lum, 0);
    // The black rest has lightness 0, which is 0.5 from the key and beyond even the widest
    // tolerance of 0.3, so it is never selected.
    ExpectRow(*this, c.selected, false, "hsl");
  }
}

TEST_F(MaskMakersTest, NullImagesDoNothing) {
  FillMask(kUntouched);
  CRV_CreateMaskFromRGBAImageColor(nullptr, 0, 0, 0, 0);
  CRV_CreateMaskFromRGB24ImageColor(nullptr, 0, 0, 0, 0);
  CRV_CreateMaskFromFloodMask(nullptr, 0);
  CRV_CreateMaskFromRGBAImageColorRange(nullptr, 0, 0, 0, 100, 0);
  CRV_CreateMaskFromRGBAImageAlphaRange(nullptr, 0, 100, 0);
  CRV_CreateMaskFromRGBAImageLuminanceRange(nullptr, 0, 0, 0, 100, 0);
  CRV_CreateMaskFromRGBAImageHueRange(nullptr, 0, 0, 0, 100, 0);
  CRV_CreateMaskFromRGBAImageHSLRange(nullptr, 0, 0, 0, 1, 1, 1, 0);
  // Checks the whole plane, since a stray write could land on any pixel.
  for (int32_t i = 0; i < kW * kH; ++i) ASSERT_EQ(Engine().mask.mask[i], kUntouched);
}

// Every pass splits its rows over the pool; one thread and many must agree.
TEST_F(MaskMakersTest, RowSplitDoesNotChangeResults) {
  // 97 rows do not divide evenly among 8 threads (8 * 12 + 1), so the split has to cope with a
  // remainder.
  constexpr int32_t w = 131, h = 97;
  NewPage(w, h);
  core::SeedRand(7);
  std::vector<uint8_t> rgba(w * h * 4), rgb(w * h * 3), other(w * h * 4);
  // Masking with 0xC0 leaves 0, 64, 128 or 192 per channel, the values the keys below are built
  // from.
  for (uint8_t& v : rgba) v = uint8_t(core::Rand() & 0xC0);  // few colours: many matches
  for (uint8_t& v : rgb) v = uint8_t(core::Rand() & 0xC0);
  for (uint8_t& v : other) v = uint8_t(core::Rand() & 0xC0);
  uint16_t* layer = Engine().core.currentLayer->pixels;
  for (int32_t i = 0; i < w * h * 4; ++i) layer[i] = uint16_t(core::Rand() * 2);
  std::vector<uint16_t> start(w * h);
  for (uint16_t& v : start) v = uint16_t(core::Rand() * 2);

  const std::function<void()> passes[] = {
      [] { CRV_InvertMask(); },
      [&] { CRV_CombineMask(rgb.data(), w * 3, 0, 0, "Add"); },
      [&] { CRV_CombineMask(rgb.data(), w * 3, 1, 40, "Replace"); },
      [&] { CRV_LoadMask(rgb.data(), w * 3, w, h); },
      [] { CRV_CreateMaskFromImage(); },
      [] { CRV_CreateMaskFromImageLuma(); },
      [&] { CRV_CreateMaskFromDiff_RGBA32(rgba.data(), other.data(), 99); },
      [&] { CRV_CreateMaskFromRGBAImageColorRange(rgba.data(), 64, 128, 0, 30, 3); },
      [&] { CRV_CreateMaskFromRGBAImageHueRange(rgba.data(), 192, 64, 0, 20, 5); },
      [&] { CRV_CreateMaskFromRGBAImageHSLRange(rgba.data(), 192, 64, 0, 0.2, 0.3, 0.3, 7); },
  };
  for (size_t i = 0; i < std::size(passes); ++i) {
    std::vector<uint16_t> results[2];
    for (int32_t threads : {1, 8}) {
      CRV_SetThreadCount(threads);
      // Reloaded before each run because inverting and combining build on the mask they find;
      // without it the second run would start from the first one's result.
      CRV_SetMaskData16(start.data());
      passes[i]();
      // Copied out at once, as the next run overwrites the plane.
      results[threads == 1 ? 0 : 1].assign(Engine().mask.mask, Engine().mask.mask + w * h);
    }
    EXPECT_EQ(results[0], results[1]) << "pass " << i;
    // Two runs that both returned early would also agree, so each pass must be seen to change the
    // mask.
    EXPECT_NE(results[0], start) << "pass " << i << " changed nothing";
  }
}

}  // namespace
}  // namespace crv::test
