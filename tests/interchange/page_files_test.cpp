// Page writers, thumbnails, web pictures and the import buffer's page load,
// read back with ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/layers.h"
#include "corvane.h"
#include "support/magick_files.h"

namespace {

namespace fs = std::filesystem;

using crv::test::MagickRGBA;
using crv::test::Shell;
using crv::test::TempDir;

constexpr int PW = 41, PH = 29;

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kRed{200, 16, 8}, kBlue{8, 24, 220}, kGreen{12, 180, 40};

// Base layer: top half (rows < 14) red, the rest blue, opaque. Layer 2, Normal
// at 100%: an opaque green square at x 5..14, y 3..9, transparent elsewhere.
// An opaque Normal layer replaces what is under it, so the page is the green
// square over the red and blue halves.
void MakePage() {
  CRV_CreateImage(nullptr, PW, PH, 16, 0);
  ASSERT_EQ(CRV_CreateLayer(1, PW, PH), 1);
  ASSERT_EQ(CRV_CreateLayer(2, PW, PH), 1);
  CRV_SetLayerOptions(1, 1, 0, 100, "Normal");
  CRV_SetLayerOptions(2, 1, 0, 100, "Normal");
  for (int y = 0; y < PH; ++y)
    for (int x = 0; x < PW; ++x) {
      uint16_t* b = crv::core::Slot(1)->pixels + (size_t(y) * PW + x) * 4;
      const Rgb c = y < 14 ? kRed : kBlue;
      b[0] = c.r << 8, b[1] = c.g << 8, b[2] = c.b << 8, b[3] = 65280;
      uint16_t* t = crv::core::Slot(2)->pixels + (size_t(y) * PW + x) * 4;
      const bool in = x >= 5 && x < 15 && y >= 3 && y < 10;
      t[0] = kGreen.r << 8, t[1] = kGreen.g << 8, t[2] = kGreen.b << 8, t[3] = in ? 65280 : 0;
    }
}

Rgb Expected(int x, int y) {
  if (x >= 5 && x < 15 && y >= 3 && y < 10) return kGreen;
  return y < 14 ? kRed : kBlue;
}

TEST(PageFiles, SavedPagesAreUprightInImageMagick) {
  TempDir dir("crv_page");
  MakePage();
  struct Case {
    const char* ext;
    bool alpha;
    int tolerance;  // JPEG q97 4:4:4 near the square's edges
    const char* format;
  } cases[] = {{".png", false, 0, "PNG"}, {".bmp", false, 0, "BMP3"}, {".jpg", false, 40, "JPEG"},
               {".png", true, 0, "PNG"},  {".tga", true, 0, "TGA"},   {".tif", true, 0, "TIFF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + (c.alpha ? " RGB32" : " RGB24"));
    const std::string file = dir / (std::string("page") + c.ext);
    EXPECT_EQ(c.alpha ? CRV_SavePageToFileRGB32(file.c_str(), c.ext, 300)
                      : CRV_SavePageToFileRGB24(file.c_str(), c.ext, 300),
              0);
    EXPECT_EQ(Shell("identify -format '%w %h %m' '" + file + "'"),
              std::to_string(PW) + " " + std::to_string(PH) + " " + c.format);
    const auto px = MagickRGBA(file, dir);
    ASSERT_EQ(px.size(), size_t(PW) * PH * 4);
    int worst = 0;
    for (int y = 0; y < PH; ++y)
      for (int x = 0; x < PW; ++x) {
        const Rgb e = Expected(x, y);
        const uint8_t* p = &px[(size_t(y) * PW + x) * 4];
        worst = std::max(
            {worst, std::abs(p[0] - e.r), std::abs(p[1] - e.g), std::abs(p[2] - e.b), 255 - p[3]});
      }
    EXPECT_LE(worst, c.tolerance);
    if (std::strcmp(c.ext, ".jpg") != 0 && std::strcmp(c.ext, ".tga") != 0)
      EXPECT_EQ(CRV_GetDPIFromFile(file.c_str()), 300);
  }
  // Other extensions leave an empty file.
  const std::string other = dir / "page.gif";
  EXPECT_EQ(CRV_SavePageToFileRGB24(other.c_str(), ".gif", 72), 0);
  EXPECT_EQ(fs::file_size(other), 0u);
  EXPECT_EQ(CRV_SavePageToFileRGB24("/nonexistent/d/p.png", ".png", 72), 0);
  EXPECT_STREQ(CRV_GetLastError(), "CRV_SavePageToFileRGB24 Excpt");
  CRV_DeleteImage();
}

// 40 x 20: the left half transparent black, the right half opaque red.
std::string HalfTransparent(const TempDir& dir) {
  std::vector<uint8_t> px(40 * 20 * 4, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x) {
      uint8_t* p = &px[(size_t(y) * 40 + x) * 4];
      p[0] = 255, p[3] = 255;
    }
  const std::string file = dir / "half.png";
  EXPECT_EQ(CRV_WriteToFileRGBA32(px.data(), 40, 20, file.c_str(), ".png", 0), 1);
  return file;
}

TEST(PageFiles, ThumbnailFlattensTransparencyToWhite) {
  TempDir dir("crv_page");
  const std::string src = HalfTransparent(dir), dst = dir / "thumb.bmp";
  EXPECT_EQ(CRV_MakeThumbnail(src.c_str(), dst.c_str(), 10), 0);
  // Longer side 40 -> 10, the other trunc(10 / 40 * 20) = 5. The halves meet
  // on an output pixel boundary (x = 20 -> 5), so averaging keeps them pure.
  EXPECT_EQ(Shell("identify -format '%w %h %m' '" + dst + "'"), "10 5 BMP3");
  const auto px = MagickRGBA(dst, dir);
  ASSERT_EQ(px.size(), 10u * 5 * 4);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 10; ++x) {
      const uint8_t* p = &px[(size_t(y) * 10 + x) * 4];
      EXPECT_EQ(p[0], 255);
      EXPECT_EQ(p[1], x < 5 ? 255 : 0);
    }
}

TEST(PageFiles, WebPicFitsTheBoxWithoutEnlarging) {
  TempDir dir("crv_page");
  const std::string src = HalfTransparent(dir), dst = dir / "web.jpg";
  // 40 x 20 in: 100 x 100 keeps it; 10 x 100 binds the width (10, trunc(20 * 10 / 40) = 5);
  // 100 x 4 binds the height (trunc(40 * 4 / 20) = 8, 4).
  struct Case {
    int mw, mh;
    const char* size;
  } cases[] = {{100, 100, "40 20"}, {10, 100, "10 5"}, {100, 4, "8 4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(CRV_MakeWebPic(src.c_str(), dst.c_str(), c.mw, c.mh), 0);
    EXPECT_EQ(Shell("identify -format '%w %h %m %Q' '" + dst + "'"),
              std::string(c.size) + " JPEG 75");
  }
  EXPECT_EQ(CRV_MakeWebPic((dir / "missing.png").c_str(), dst.c_str(), 10, 10), 0);
  EXPECT_STREQ(CRV_GetLastError(), "MakeWebPic Excpt");
}

TEST(PageFiles, ImportBufferLoadsIntoTheCurrentLayerAndResizes) {
  TempDir dir("crv_page");
  const std::string src = HalfTransparent(dir);
  CRV_CreateImage(nullptr, 40, 20, 16, 0);
  ASSERT_EQ(CRV_CreateLayer(2, 40, 20), 1);
  CRV_SetLayer(2);
  ASSERT_EQ(CRV_ReadFromFile(src.c_str()), 1);
  EXPECT_EQ(CRV_SetInNewRGBA(), 1);
  // Unmasked load: sA > 0 gives every channel byte << 8; sA = 0 gives (0, 0, 0, 0).
  const uint16_t* p = crv::core::Slot(2)->pixels;
  EXPECT_EQ(p[(3 * 40 + 30) * 4 + 0], 255 << 8);
  EXPECT_EQ(p[(3 * 40 + 30) * 4 + 3], 255 << 8);
  EXPECT_EQ(p[(3 * 40 + 2) * 4 + 3], 0);
  // A uniform opaque image resamples to itself with either method.
  std::vector<uint8_t> px(8 * 6 * 3);
  for (size_t i = 0; i < px.size(); i += 3) px[i] = 10, px[i + 1] = 200, px[i + 2] = 30;
  const std::string flat = dir / "flat.bmp";
  ASSERT_EQ(CRV_WriteToFileRGB24(px.data(), 8, 6, flat.c_str(), ".bmp", 0), 1);
  ASSERT_EQ(CRV_ReadFromFile(flat.c_str()), 1);
  for (int size : {3, 12}) {
    std::vector<uint8_t> out(size_t(size) * size * 3 + 3, 0xEE);
    CRV_GetResizedNewRGBA24(out.data(), size, size);
    for (size_t i = 0; i + 3 < out.size(); i += 3) {
      ASSERT_EQ(out[i], 10);
      ASSERT_EQ(out[i + 1], 200);
      ASSERT_EQ(out[i + 2], 30);
    }
    EXPECT_EQ(out.back(), 0xEE);  // nothing past width * height * 3
  }
  EXPECT_EQ(CRV_GetNewRGBAWidth(), 8);  // left as it was
  CRV_DeleteNewRGBA();
  EXPECT_EQ(CRV_SetInNewRGBA(), 0);
  CRV_DeleteImage();
}

TEST(PageFiles, MetafilesAreDrawnOnTheBrushColour) {
  TempDir dir("crv_page");
  std::vector<uint8_t> px(6 * 4 * 3, 0);
  for (size_t i = 0; i < px.size(); i += 3) px[i] = 250;
  const std::string file = dir / "quarter.emf";
  ASSERT_EQ(CRV_WriteToFileRGB24(px.data(), 6, 4, file.c_str(), ".emf", 0), 1);
  // Widen the header bounds to 12 x 8 so the picture covers the top-left quarter.
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  const uint8_t bounds[8] = {11, 0, 0, 0, 7, 0, 0, 0};
  f.seekp(16);
  f.write(reinterpret_cast<const char*>(bounds), 8);
  f.close();
  CRV_CreateImage(nullptr, 12, 8, 16, 0);
  CRV_SetColor(10, 20, 30);
  std::vector<uint8_t> out(12 * 8 * 3);
  ASSERT_EQ(CRV_ReadFromFileRGB24(out.data(), 12, 8, file.c_str()), 1);
  EXPECT_EQ(out[(1 * 12 + 2) * 3], 250);  // inside the picture
  EXPECT_EQ(out[(6 * 12 + 9) * 3], 10);   // background: the brush colour
  EXPECT_EQ(out[(6 * 12 + 9) * 3 + 2], 30);
  CRV_DeleteImage();
}

}  // namespace
