// Image brushes: loads and their refusals, the frame strip, fill, colour,
// pick-up from the blend buffer, sizing, turning, the copies into the blend
// buffer with their percent weights, saving, failure texts, and a dab that
// paints the picture. A 64 x 48 page with maxBrushSize 128 and tipSize 16
// unless a test says otherwise; expected values follow the formulas in the
// comments.
#include "brush/image_brush.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "corvane.h"
#include "platform/imaging/file_image.h"

namespace {

using crv::Engine;
using crv::brush::ImageBrushState;

constexpr int kW = 64, kH = 48, kMaxBrush = 128, kTip = 16;

const ImageBrushState& IB() { return Engine().brush.imageBrush; }

struct Px {
  int r, g, b, a;
  bool operator==(const Px&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Px& p) {
  return o << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

Px At(const uint16_t* image, int width, int x, int y) {
  const uint16_t* p = image + (size_t(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}
Px At32(const uint8_t* image, int width, int x, int y) {
  const uint8_t* p = image + (size_t(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}
Px Brush(int x, int y) { return At(IB().ImageBrush, IB().imageBrushWidth, x, y); }
uint16_t* Blend() { return Engine().brush.blendBuffers[0].pixels; }
Px BlendAt(int x, int y) { return At(Blend(), kMaxBrush, x, y); }
void SetBlend(int x, int y, Px p) {
  uint16_t* q = Blend() + (size_t(y) * kMaxBrush + x) * 4;
  q[0] = uint16_t(p.r), q[1] = uint16_t(p.g), q[2] = uint16_t(p.b), q[3] = uint16_t(p.a);
}

using Rgba = std::array<uint8_t, 4>;
std::vector<uint8_t> Picture(int w, int h, const std::function<Rgba(int, int)>& f) {
  std::vector<uint8_t> out(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba c = f(x, y);
      for (int k = 0; k < 4; ++k) out[(size_t(y) * w + x) * 4 + k] = c[k];
    }
  return out;
}
std::vector<uint8_t> Flat(int w, int h, Rgba c) {
  return Picture(w, h, [&](int, int) { return c; });
}

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "/" + name; }
std::string WritePng(const std::string& name, const std::vector<uint8_t>& px, int w, int h) {
  const std::string path = TempPath(name);
  EXPECT_EQ(CRV_WriteToFileRGBA32(px.data(), w, h, path.c_str(), ".png", 72), 1);
  return path;
}

class ImageBrushes : public ::testing::Test {
 protected:
  void SetUp() override {
    CRV_SetRandomSeed(1234);
    CRV_CreateImage(nullptr, kW, kH, kMaxBrush, 0);
    CRV_CreateLayer(2, kW, kH);
    CRV_SetLayer(2);
    CRV_SetSize(kTip);
    CRV_SetLastError("");
  }
  void TearDown() override {
    crv::core::SetAllocFailHook({});
    crv::brush::FreeImageBrushes();
    CRV_DeleteImage();
    Engine().brush.tool = crv::brush::ToolSettings{};
  }
  void Load(const std::vector<uint8_t>& px, int w, int h) {
    CRV_LoadImageBrushFromRGBA32(px.data(), w, h);
  }
};

TEST_F(ImageBrushes, LoadFromRGBA32WidensBytesAndRefusesBadSides) {
  const auto px = Picture(3, 2, [](int x, int y) {
    return Rgba{uint8_t(x * 100), uint8_t(y), 7, 255};
  });
  Load(px, 3, 2);
  ASSERT_EQ(IB().imageBrushWidth, 3);
  ASSERT_EQ(IB().imageBrushHeight, 2);
  EXPECT_EQ(Brush(2, 1), (Px{200 << 8, 1 << 8, 7 << 8, 65280}));  // v << 8: 255 -> 65280
  const uint16_t* before = IB().ImageBrush;
  const auto big = Flat(kMaxBrush + 1, 2, {1, 2, 3, 4});
  struct Case {
    const uint8_t* pixels;
    int w, h;
  } refused[] = {{nullptr, 3, 2},
                 {px.data(), 0, 2},
                 {px.data(), 3, -1},
                 {big.data(), kMaxBrush + 1, 2},
                 {big.data(), 2, kMaxBrush + 1}};
  for (const Case& c : refused) {
    CRV_LoadImageBrushFromRGBA32(c.pixels, c.w, c.h);
    EXPECT_EQ(IB().ImageBrush, before) << c.w << " x " << c.h;
    EXPECT_EQ(IB().imageBrushWidth, 3);
  }
  EXPECT_STREQ(CRV_GetLastError(), "");
}

TEST_F(ImageBrushes, LoadFromFileTakesSidesUpToMaxBrushSize) {
  const auto wide = Flat(kMaxBrush + 1, 4, {10, 20, 30, 255});
  const auto fits = Flat(kMaxBrush, 4, {10, 20, 30, 128});
  CRV_LoadImageBrush(WritePng("ib_wide.png", wide, kMaxBrush + 1, 4).c_str());
  EXPECT_EQ(IB().ImageBrush, nullptr);  // one pixel too wide: unchanged
  CRV_LoadImageBrush(WritePng("ib_fits.png", fits, kMaxBrush, 4).c_str());
  ASSERT_EQ(IB().imageBrushWidth, kMaxBrush);
  EXPECT_EQ(Brush(kMaxBrush - 1, 3), (Px{10 << 8, 20 << 8, 30 << 8, 128 << 8}));
  CRV_LoadImageBrush(TempPath("ib_missing.png").c_str());  // unreadable: unchanged
  CRV_LoadImageBrush(nullptr);
  EXPECT_EQ(IB().imageBrushWidth, kMaxBrush);
}

// Frame f of the test strip is a flat colour with red 10 + 40 f.
std::vector<uint8_t> Strip(int frames, int side) {
  return Picture(frames * side, side, [side](int x, int) {
    return Rgba{uint8_t(10 + 40 * (x / side)), 50, 60, 255};
  });
}

TEST_F(ImageBrushes, StripFramesOfA400By100Strip) {
  CRV_LoadImageBrushArray(WritePng("ib_strip.png", Strip(4, 100), 400, 100).c_str());
  ASSERT_EQ(IB().stripFrames, 4);
  ASSERT_EQ(IB().imageBrushWidth, 100);
  EXPECT_EQ(Brush(50, 50), (Px{0, 0, 0, 0}));  // the frame is cleared until one is chosen
  struct Case {
    float position;
    int frame;
  } cases[] = {{0.0f, 0},
               {0.5f, 2},
               {0.25f, 1},
               {0.99f, 3},
               {1.0f, 3},
               {7.0f, 3},
               {-0.5f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 3}};
  for (const Case& c : cases) {
    CRV_CopyFromImageBrushArray(c.position);
    const Px expected{(10 + 40 * c.frame) << 8, 50 << 8, 60 << 8, 65280};
    EXPECT_EQ(Brush(0, 0), expected) << c.position;
    EXPECT_EQ(Brush(99, 99), expected) << c.position;
  }
}

TEST_F(ImageBrushes, StripsWithoutWholeFramesAreRefused) {
  CRV_LoadImageBrushArray(WritePng("ib_narrow.png", Strip(1, 100), 90, 100).c_str());  // 0 frames
  CRV_LoadImageBrushArray(WritePng("ib_tall.png", Strip(1, 130), 130, 130).c_str());   // > 128
  const auto strip = Strip(2, 10);
  EXPECT_FALSE(crv::brush::LoadImageBrushStripFromRGBA32(strip.data(), 20, 0));
  EXPECT_FALSE(crv::brush::LoadImageBrushStripFromRGBA32(strip.data(), 9, 10));
  EXPECT_EQ(IB().imageBrushStrip, nullptr);
  EXPECT_EQ(IB().ImageBrush, nullptr);
  CRV_CopyFromImageBrushArray(0.5f);  // no strip: nothing
  EXPECT_EQ(IB().ImageBrush, nullptr);
}

TEST_F(ImageBrushes, StripFrameReplacesAnImageBrushOfAnotherSize) {
  const auto strip = Strip(3, 20);
  ASSERT_TRUE(crv::brush::LoadImageBrushStripFromRGBA32(strip.data(), 60, 20));
  Load(Flat(5, 40, {1, 1, 1, 1}), 5, 40);  // a later picture of another shape
  CRV_CopyFromImageBrushArray(0.9f);
  ASSERT_EQ(IB().imageBrushWidth, 20);
  ASSERT_EQ(IB().imageBrushHeight, 20);
  EXPECT_EQ(Brush(19, 19), (Px{90 << 8, 50 << 8, 60 << 8, 65280}));
}

TEST_F(ImageBrushes, FillAndColour) {
  CRV_FillImageBrush(255, 0, 0);  // each value * 257
  ASSERT_EQ(IB().imageBrushWidth, kTip);
  EXPECT_EQ(Brush(kTip - 1, kTip - 1), (Px{65535, 0, 0, 65535}));
  CRV_FillImageBrush(300, -4, 1);  // 8-bit values held to 0..255
  EXPECT_EQ(Brush(3, 3), (Px{65535, 0, 257, 65535}));

  Load(Picture(2, 1, [](int x, int) { return Rgba{9, 9, 9, uint8_t(x == 0 ? 0 : 100)}; }), 2, 1);
  CRV_ColorImageBrush(0, 128, 255);  // colour * 257, alpha kept
  EXPECT_EQ(Brush(0, 0), (Px{0, 128 * 257, 65535, 0}));
  EXPECT_EQ(Brush(1, 0), (Px{0, 128 * 257, 65535, 100 << 8}));

  crv::brush::FreeImageBrushes();
  CRV_ColorImageBrush(1, 2, 3);  // no brush: an opaque white tipSize square, coloured
  ASSERT_EQ(IB().imageBrushWidth, kTip);
  EXPECT_EQ(Brush(5, 7), (Px{257, 514, 771, 65535}));

  crv::brush::FreeImageBrushes();
  CRV_SetSize(0);  // no tip: nothing to fill
  CRV_FillImageBrush(1, 2, 3);
  CRV_ColorImageBrush(1, 2, 3);
  EXPECT_EQ(IB().ImageBrush, nullptr);
}

TEST_F(ImageBrushes, CopyToImageBrushTakesTheTopLeftTipSquareOfTheBlendBuffer) {
  for (int y = 0; y < kMaxBrush; ++y)
    for (int x = 0; x < kMaxBrush; ++x) SetBlend(x, y, {x, y, x + y, 1000 + x});
  CRV_CopyToImageBrush();
  ASSERT_EQ(IB().imageBrushWidth, kTip);
  ASSERT_EQ(IB().imageBrushHeight, kTip);
  EXPECT_EQ(Brush(0, 0), (Px{0, 0, 0, 1000}));
  EXPECT_EQ(Brush(15, 9), (Px{15, 9, 24, 1015}));
  CRV_SetBlendBufferCount(0);  // no buffer: nothing
  crv::brush::FreeImageBrushes();
  CRV_CopyToImageBrush();
  EXPECT_EQ(IB().ImageBrush, nullptr);
}

TEST_F(ImageBrushes, SizingCopiesASquareOfTheTipSizeAndResamplesEveryOtherShape) {
  const auto square = Picture(kTip, kTip, [](int x, int y) {
    return Rgba{uint8_t(x), uint8_t(y), 3, 200};
  });
  Load(square, kTip, kTip);
  CRV_SizeImageBrush();
  ASSERT_EQ(IB().sizedWidth, kTip);
  for (int i = 0; i < kTip * kTip * 4; ++i) ASSERT_EQ(IB().sizedImageBrush[i], IB().ImageBrush[i]);

  // Width equal to the tip size, twice as tall: resampled on both sides into
  // the square (top half red, bottom half blue).
  Load(Picture(kTip, 2 * kTip,
               [](int, int y) {
                 return y < kTip ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
               }),
       kTip, 2 * kTip);
  CRV_SizeImageBrush();
  ASSERT_EQ(IB().sizedWidth, kTip);
  ASSERT_EQ(IB().sizedHeight, kTip);
  const Px top = At(IB().sizedImageBrush, kTip, 8, 0),
           bottom = At(IB().sizedImageBrush, kTip, 8, kTip - 1);
  EXPECT_EQ(top, (Px{65280, 0, 0, 65280}));
  EXPECT_EQ(bottom, (Px{0, 0, 65280, 65280}));

  // The sized copy follows the tip size at the next sizing.
  CRV_SetSize(40);
  CRV_SizeImageBrush();
  EXPECT_EQ(IB().sizedWidth, 40);
  EXPECT_EQ(IB().sizedHeight, 40);
}

TEST_F(ImageBrushes, CopyFromImageBrushWeightsByPercent) {
  // Picture 1000 on every channel (written in 16 bits), blend buffer 40000.
  std::vector<uint16_t> picture(size_t(kTip) * kTip * 4, 1000);
  struct Case {
    int percent, expected;
  } cases[] = {
      {0, 1000},     // b = 0: the picture
      {-5, 1000},    // held to 0
      {50, 20343},   // b = 127: (127 * 40000 + 128 * 1000) >> 8 = 5208000 >> 8
      {100, 39843},  // b = 255: (255 * 40000) >> 8, 255/256 of the buffer
      {150, 39843},  // held to 100
  };
  for (const Case& c : cases) {
    crv::brush::FreeImageBrushes();
    Load(Flat(kTip, kTip, {0, 0, 0, 0}), kTip, kTip);
    std::copy(picture.begin(), picture.end(), Engine().brush.imageBrush.ImageBrush);
    for (int y = 0; y < kMaxBrush; ++y)
      for (int x = 0; x < kMaxBrush; ++x) SetBlend(x, y, {40000, 40000, 40000, 40000});
    CRV_CopyFromImageBrush(c.percent);
    EXPECT_EQ(BlendAt(kTip - 1, kTip - 1), (Px{c.expected, c.expected, c.expected, c.expected}))
        << c.percent;
    EXPECT_EQ(BlendAt(kTip, 0), (Px{40000, 40000, 40000, 40000}));  // outside the square
  }
}

// The sized picture reduced to RGBA32 and turned a quarter anticlockwise:
// result (x, y) = source (n - 1 - y, x).
TEST_F(ImageBrushes, RotationByZeroAnd360IsIdentityAnd90IsAQuarterTurn) {
  const auto px = Picture(kTip, kTip, [](int x, int y) {
    return Rgba{uint8_t(x * 15), uint8_t(y * 15), uint8_t(x == 3 && y == 2 ? 255 : 0),
                uint8_t(x < 12 ? 255 : 90)};
  });
  Load(px, kTip, kTip);
  CRV_SizeImageBrush();
  for (int degrees : {0, 360, -360}) {
    CRV_RotateImageBrush(degrees);
    ASSERT_EQ(IB().rotationReady, 1);
    for (int i = 0; i < kTip * kTip * 4; ++i)
      ASSERT_EQ(IB().rotatedImageBrush32[i], px[i]) << degrees << " at " << i;
  }
  CRV_RotateImageBrush(90);
  int worst = 0;
  for (int y = 0; y < kTip; ++y)
    for (int x = 0; x < kTip; ++x) {
      const Px got = At32(IB().rotatedImageBrush32, kTip, x, y);
      const Px want = At32(px.data(), kTip, kTip - 1 - y, x);
      worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g),
                        std::abs(got.b - want.b), std::abs(got.a - want.a)});
    }
  EXPECT_LE(worst, 1);
  // 450 turns as 90 does.
  std::vector<uint8_t> quarter(IB().rotatedImageBrush32,
                               IB().rotatedImageBrush32 + kTip * kTip * 4);
  CRV_RotateImageBrush(450);
  EXPECT_TRUE(std::equal(quarter.begin(), quarter.end(), IB().rotatedImageBrush32));
}

TEST_F(ImageBrushes, CopyFromImageBrushRotateKeepsThe255And256Weights) {
  Load(Flat(kTip, kTip, {200, 0, 255, 100}), kTip, kTip);
  CRV_SizeImageBrush();
  CRV_CopyFromImageBrushRotate(0);  // not turned yet: nothing
  EXPECT_EQ(BlendAt(0, 0), (Px{0, 0, 0, 0}));
  CRV_RotateImageBrush(0);
  struct Case {
    int percent;
    Px expected;  // blend buffer 1000 on every channel before the copy
  } cases[] = {
      // r = 0: p * 256.
      {0, {51200, 0, 65280, 25600}},
      // r = 127: (255 - 127) p + ((127 * 1000) >> 8) = 128 p + 496.
      {50, {26096, 496, 33136, 13296}},
      // r = 255: 0 * p + ((255 * 1000) >> 8) = 996.
      {100, {996, 996, 996, 996}},
      {101, {996, 996, 996, 996}},
  };
  for (const Case& c : cases) {
    for (int y = 0; y < kMaxBrush; ++y)
      for (int x = 0; x < kMaxBrush; ++x) SetBlend(x, y, {1000, 1000, 1000, 1000});
    CRV_CopyFromImageBrushRotate(c.percent);
    EXPECT_EQ(BlendAt(kTip - 1, 0), c.expected) << c.percent;
    EXPECT_EQ(BlendAt(0, kTip), (Px{1000, 1000, 1000, 1000}));
  }
  CRV_SizeImageBrush();  // a new sized picture: the turned one is stale
  EXPECT_EQ(IB().rotationReady, 0);
  SetBlend(0, 0, {7, 7, 7, 7});
  CRV_CopyFromImageBrushRotate(0);
  EXPECT_EQ(BlendAt(0, 0), (Px{7, 7, 7, 7}));
}

// After a page with a smaller brush size the blend buffers are smaller than
// the pictures made before: the copies stay inside the buffer.
TEST_F(ImageBrushes, CopiesAreClippedToASmallerBlendBuffer) {
  CRV_SetSize(100);
  CRV_FillImageBrush(10, 20, 30);
  CRV_SizeImageBrush();
  CRV_RotateImageBrush(30);
  ASSERT_EQ(IB().rotatedWidth, 100);
  CRV_DeleteImage();
  CRV_CreateImage(nullptr, kW, kH, 32, 0);
  uint16_t* blend = Engine().brush.blendBuffers[0].pixels;
  CRV_CopyFromImageBrushRotate(0);  // 100 x 100 into 32 x 32
  const uint16_t* corner = blend + (31 * 32 + 31) * 4;
  EXPECT_EQ(corner[0], 10 * 256);
  CRV_CopyFromImageBrush(0);  // sizes to the clamped tip size, 32
  ASSERT_EQ(IB().sizedWidth, 32);
  EXPECT_EQ(corner[0], IB().sizedImageBrush[(31 * 32 + 31) * 4]);
}

TEST_F(ImageBrushes, SaveWritesAPngOnlyWithABrushAndReplacesTheFileWhole) {
  const std::string dir = TempPath("ib_save");
  ::mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/brush.png";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("old brush", f);
    std::fclose(f);
  }
  CRV_SaveImageBrush(path.c_str());  // no brush: the old file stays as it was
  namespace im = crv::platform::imaging;
  im::Source source;
  ASSERT_TRUE(im::OpenSource(path.c_str(), source));
  EXPECT_EQ(std::string(source.data.begin(), source.data.end()), "old brush");

  const auto px = Picture(5, 3, [](int x, int y) {
    return Rgba{uint8_t(x * 50), uint8_t(y), 9, uint8_t(x * 60)};
  });
  Load(px, 5, 3);
  CRV_SaveImageBrush(path.c_str());
  ASSERT_TRUE(im::OpenSource(path.c_str(), source));
  EXPECT_EQ(source.type, im::kTypePng);
  im::Header header;
  ASSERT_TRUE(im::ReadHeader(source, header));
  EXPECT_EQ(header.resolution, 2834u);  // 72 dpi in pixels per metre
  EXPECT_EQ(header.unit, 1);
  im::Image image;
  ASSERT_TRUE(im::ReadImage(source, 4, image));
  ASSERT_EQ(image.width, 5);
  EXPECT_TRUE(std::equal(px.begin(), px.end(), image.pixels.get()));

  CRV_SaveImageBrush((dir + "/missing/brush.png").c_str());  // cannot be written: nothing
  int entries = 0;  // no temporary file is left beside the brush
  DIR* d = ::opendir(dir.c_str());
  while (dirent* e = ::readdir(d)) entries += e->d_name[0] != '.';
  ::closedir(d);
  EXPECT_EQ(entries, 1);
  std::remove(path.c_str());
  ::rmdir(dir.c_str());
}

TEST_F(ImageBrushes, FailedAllocationsRecordTheirTextAndKeepTheState) {
  CRV_FillImageBrush(1, 2, 3);
  CRV_SizeImageBrush();
  const uint16_t* brush = IB().ImageBrush;
  const auto px = Flat(4, 4, {1, 2, 3, 4});
  const std::string png = WritePng("ib_fail.png", px, 4, 4);
  struct Case {
    const char* text;
    std::function<void()> call;
  } cases[] = {
      {"LoadImageBrush Excpt", [&] { CRV_LoadImageBrush(png.c_str()); }},
      {"LoadImageBrushFromRGBA32 Excpt", [&] { CRV_LoadImageBrushFromRGBA32(px.data(), 4, 4); }},
      {"LoadImageBrushArray Excpt", [&] { CRV_LoadImageBrushArray(png.c_str()); }},
      {"FillImageBrush Excpt", [] { CRV_FillImageBrush(1, 2, 3); }},
      {"CopyToImageBrush Excpt", [] { CRV_CopyToImageBrush(); }},
      {"RotateImageBrush Excpt", [] { CRV_RotateImageBrush(10); }},
      {"SaveImageBrush Excpt", [] { CRV_SaveImageBrush(TempPath("ib_fail_out.png").c_str()); }},
  };
  crv::core::SetAllocFailHook([](size_t) { return true; });
  for (const Case& c : cases) {
    CRV_SetLastError("");
    c.call();
    EXPECT_STREQ(CRV_GetLastError(), c.text);
    EXPECT_EQ(IB().ImageBrush, brush) << c.text;
  }
  CRV_SetSize(20);  // the sized copy must be made again
  CRV_SetLastError("");
  CRV_SizeImageBrush();
  EXPECT_STREQ(CRV_GetLastError(), "SizeImageBrush Excpt");
  EXPECT_EQ(IB().sizedWidth, kTip);
  crv::core::SetAllocFailHook({});
}

// The picture through the blend buffer and a dab: where the picture is
// opaque the dab paints its colour, where its alpha is a half the image-brush
// mode halves the coverage (without it the paint would cover fully).
TEST_F(ImageBrushes, ADabPaintsThePictureWithItsAlphaAsCoverage) {
  std::vector<uint16_t> white(size_t(kW) * kH * 4, 65280);
  const auto px = Picture(kTip, kTip, [](int x, int) {
    return x < kTip / 2 ? Rgba{255, 0, 0, 255} : Rgba{255, 0, 0, 128};
  });
  // Image mode, opaque side: a = (65535 * 65280) >> 16 = 65279, then the
  // normal blending mix G = ((65536 - a) 65280 >> 8 + a 0 >> 8) >> 8 = 255;
  // half side: a = (65535 * 32768) >> 16 = 32767, G = (32769 * 65280 >> 8) >> 8
  // = 32640. Without the mode a = 65535 on both sides and G = 65280 >> 16 = 0.
  struct Case {
    int mode;
    int opaqueGreen, halfGreen;
  } cases[] = {{1, 255, 32640}, {0, 0, 0}};
  for (const Case& c : cases) {
    CRV_SetLayerData(white.data(), 2);
    CRV_SetTool(1.0f, 0, 0, 0, 0, 0, 8, 256, 0, 0, 0, 0, 0, "", "", 0);  // blending, no remix
    CRV_SetSize(kTip);
    Load(px, kTip, kTip);
    CRV_CopyFromImageBrush(0);
    CRV_SetImageBrushMode(c.mode);
    CRV_DrawDabGrit(32, 24, 0, 0, 0);  // the square covers columns 24..39
    std::vector<uint16_t> out(white.size());
    CRV_GetLayerData(out.data(), 2);
    const Px opaque = At(out.data(), kW, 27, 24), half = At(out.data(), kW, 36, 24);
    EXPECT_EQ(opaque.r, 65280) << c.mode;
    EXPECT_EQ(opaque.g, c.opaqueGreen) << c.mode;
    EXPECT_EQ(half.g, c.halfGreen) << c.mode;
    EXPECT_EQ(At(out.data(), kW, 20, 24), (Px{65280, 65280, 65280, 65280}));  // outside the dab
  }
  CRV_SetImageBrushMode(0);
}

}  // namespace
