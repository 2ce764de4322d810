// Files we write are read back by ImageMagick (an independent reader) and
// compared pixel for pixel; files ImageMagick writes are read by us.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "support/magick_files.h"

namespace {

namespace fs = std::filesystem;

using crv::test::MagickRGBA;
using crv::test::ReadAll;
using crv::test::Shell;
using crv::test::TempDir;

// A test image whose channel values are all 8k + 4 with few colours, so a
// median cut on 5-bit cells reproduces it exactly and dithering adds nothing.
std::vector<uint8_t> Pattern(int w, int h, int channels) {
  std::vector<uint8_t> px(size_t(w) * h * channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * channels];
      p[0] = uint8_t(((x / 4) % 8) * 32 + 4);
      p[1] = uint8_t(((y / 3) % 4) * 64 + 4);
      p[2] = uint8_t((x + y) % 2 ? 196 : 36);
      if (channels == 4) p[3] = uint8_t((x * 7 + y) % 3 == 0 ? 0 : (x % 5) * 60 + 12);
    }
  return px;
}

int MaxDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int channels) {
  if (a.size() / channels * 4 != b.size()) return 999;
  int worst = 0;
  for (size_t i = 0; i < a.size() / channels; ++i)
    for (int c = 0; c < channels; ++c)
      worst = std::max(worst, std::abs(a[i * channels + c] - b[i * 4 + c]));
  return worst;
}

constexpr int W = 37, H = 23;  // odd sizes catch row padding and stride faults

TEST(ImageFiles, RGB24WritersReadBackInImageMagick) {
  TempDir dir("crv_files");
  const auto px = Pattern(W, H, 3);
  // tolerance: lossless formats exact; JPEG q97 4:4:4 within a few levels.
  struct Case {
    const char* ext;
    const char* format;
    int tolerance;
  } cases[] = {{".bmp", "BMP3", 0},  {".png", "PNG", 0}, {".PNG", "PNG", 0}, {".gif", "GIF", 0},
               {".jpg", "JPEG", 24}, {".pcx", "PCX", 0}, {".psd", "PSD", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    const std::string file = dir / (std::string("out") + c.ext);
    ASSERT_EQ(CRV_WriteToFileRGB24(px.data(), W, H, file.c_str(), c.ext, 300), 1);
    EXPECT_EQ(Shell("identify -format '%w %h %m' '" + file + "[0]'"),
              std::to_string(W) + " " + std::to_string(H) + " " + c.format);
    EXPECT_LE(MaxDiff(px, MagickRGBA(file, dir), 3), c.tolerance);
  }
}

TEST(ImageFiles, RGBA32WritersKeepAlphaInImageMagick) {
  TempDir dir("crv_files");
  const auto px = Pattern(W, H, 4);
  for (const char* ext : {".png", ".tga", ".tif", ".TIF"}) {
    SCOPED_TRACE(ext);
    const std::string file = dir / (std::string("out") + ext);
    ASSERT_EQ(CRV_WriteToFileRGBA32(px.data(), W, H, file.c_str(), ext, 300), 1);
    EXPECT_EQ(MaxDiff(px, MagickRGBA(file, dir), 4), 0);
  }
  EXPECT_EQ(CRV_WriteToFileRGBA32(px.data(), W, H, (dir / "x.bmp").c_str(), ".bmp", 72), 0);
  EXPECT_FALSE(fs::exists(dir / "x.bmp"));
}

TEST(ImageFiles, PngWeWriteIsValidAndCarriesResolution) {
  TempDir dir("crv_files");
  // Larger than one band (512 KiB of rows) so several bands are joined.
  const int w = 700, h = 400;
  std::vector<uint8_t> px(size_t(w) * h * 3);
  uint32_t s = 7;
  for (auto& v : px) v = uint8_t((s = s * 1664525u + 1013904223u) >> 27);
  const std::string file = dir / "big.png";
  ASSERT_EQ(CRV_WriteToFileRGB24(px.data(), w, h, file.c_str(), ".png", 300), 1);
  EXPECT_NE(Shell("pngcheck '" + file + "'").find("OK"), std::string::npos);
  EXPECT_EQ(MaxDiff(px, MagickRGBA(file, dir), 3), 0);
  // 300 dpi -> trunc(300 * 39.3700787) = 11811 per metre = 118.11 per cm.
  EXPECT_EQ(Shell("identify -format '%x %U' '" + file + "'").substr(0, 5), "118.1");
  EXPECT_EQ(CRV_GetDPIFromFile(file.c_str()), 300);
  EXPECT_EQ(CRV_GetWidthFromPNG(file.c_str()), w);
  EXPECT_EQ(CRV_GetHeightFromPNG(file.c_str()), h);
}

TEST(ImageFiles, ReadersMatchImageMagickDecode) {
  TempDir dir("crv_files");
  const auto px = Pattern(W, H, 4);
  const std::string raw = dir / "src.rgba";
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(px.data()), px.size());
  // Each file written by ImageMagick, then read by us into NewRGBA.
  // (ImageMagick's TGA writer marks top-down rows as bottom-up, so TGA is checked
  // by hand below; a PSD's merged image is matted, so PSD is checked opaque by
  // the writer test.)
  const char* outputs[] = {"a.png", "PNG8:b.png", "c.bmp", "BMP3:d.bmp",  "f.tif",
                           "h.gif", "i.pcx",      "j.jpg", "PNG48:k.png", "-interlace PNG l.png"};
  for (const char* o : outputs) {
    SCOPED_TRACE(o);
    std::string entry = o, opts;
    if (entry.rfind("-interlace", 0) == 0) opts = "-interlace PNG ", entry = "l.png";
    const size_t colon = entry.find(':');
    const std::string name = colon == std::string::npos ? entry : entry.substr(colon + 1);
    const std::string prefix = colon == std::string::npos ? "" : entry.substr(0, colon + 1);
    const std::string file = dir / name;
    Shell("convert -size " + std::to_string(W) + "x" + std::to_string(H) + " -depth 8 rgba:'" +
          raw + "' " + opts + prefix + "'" + file + "'");
    ASSERT_TRUE(fs::exists(file));
    ASSERT_EQ(CRV_ReadFromFile(file.c_str()), 1);
    ASSERT_EQ(CRV_GetNewRGBAWidth(), W);
    ASSERT_EQ(CRV_GetNewRGBAHeight(), H);
    std::vector<uint8_t> ours(size_t(W) * H * 4);
    CRV_GetNewRGBA32(ours.data());
    const auto theirs = MagickRGBA(file, dir);
    // ImageMagick's own decode is the reference; JPEG decoders may differ by a level.
    EXPECT_LE(MaxDiff(ours, theirs, 4), name == "j.jpg" ? 2 : 0);
    // The wand import path reads the same file to the same pixels.
    ASSERT_EQ(CRV_ImportFromFile(file.c_str()), 1);
    std::vector<uint8_t> wand(size_t(W) * H * 4);
    CRV_GetNewRGBA32(wand.data());
    EXPECT_LE(MaxDiff(wand, theirs, 4), 0);
  }
  CRV_DeleteNewRGBA();
}

// Formats without a signature are known only by their name: the import takes
// the coder from an allowed extension and still trusts the content first.
TEST(ImageFiles, ImportTakesTheCoderOfSignaturelessFilesFromTheExtension) {
  TempDir dir("crv_files");
  const auto px = Pattern(W, H, 4);
  const std::string raw = dir / "src.rgba";
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(px.data()), px.size());
  auto convert = [&](const std::string& to) {
    Shell("convert -size " + std::to_string(W) + "x" + std::to_string(H) + " -depth 8 rgba:'" +
          raw + "' " + to);
  };
  for (const char* ext : {"tga", "TGA", "icb", "vda", "vst", "wbmp", "ico", "cur", "palm"}) {
    SCOPED_TRACE(ext);
    const std::string file = dir / (std::string("s.") + ext);
    convert("'" + file + "'");
    ASSERT_TRUE(fs::exists(file));
    const auto theirs = MagickRGBA(file, dir);
    ASSERT_EQ(theirs.size(), size_t(W) * H * 4);
    ASSERT_EQ(CRV_ImportFromFile(file.c_str()), 1) << CRV_GetLastError();
    ASSERT_EQ(CRV_GetNewRGBAWidth(), W);
    ASSERT_EQ(CRV_GetNewRGBAHeight(), H);
    std::vector<uint8_t> ours(size_t(W) * H * 4);
    CRV_GetNewRGBA32(ours.data());
    // A Palm bitmap's colours are not whole 8-bit levels: the two exports may round apart.
    EXPECT_LE(MaxDiff(ours, theirs, 4), std::string(ext) == "palm" ? 1 : 0);
  }
  // An extension that lies: a PNG named .tga reads by its content...
  const std::string png = dir / "p.png", lyingPng = dir / "png.tga";
  convert("'" + png + "'");
  fs::copy_file(png, lyingPng);
  ASSERT_EQ(CRV_ImportFromFile(lyingPng.c_str()), 1);
  std::vector<uint8_t> ours(size_t(W) * H * 4);
  CRV_GetNewRGBA32(ours.data());
  EXPECT_EQ(MaxDiff(ours, MagickRGBA(png, dir), 4), 0);
  // ...and a TGA named .png, or with no extension, fails cleanly.
  const std::string tga = dir / "t.tga";
  convert("'" + tga + "'");
  for (const char* name : {"tga.png", "tga", "tga.xyz"}) {
    SCOPED_TRACE(name);
    fs::copy_file(tga, dir / name);
    const uint8_t* before = crv::Engine().interchange.NewRGBA;
    CRV_SetLastError("");
    EXPECT_EQ(CRV_ImportFromFile((dir / name).c_str()), 0);
    EXPECT_STREQ(CRV_GetLastError(), "ReadFromFileRAW Excpt");
    EXPECT_EQ(crv::Engine().interchange.NewRGBA, before);
  }
  CRV_DeleteNewRGBA();
}

int64_t StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key))) * 1024;
  return -1;
}

// The reader decodes into the block that becomes the import buffer: the read
// touches one image's worth of memory, not a decoded copy and then the buffer.
// (37.7 MB: above the heap's largest mmap threshold, so every block is fresh.)
TEST(ImageFiles, ReadFromFileDecodesStraightIntoTheImportBuffer) {
  TempDir dir("crv_files");
  constexpr int w = 4096, h = 2304;
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i / 4 % w) >> 4 ^ (i & 3) * 60);
  const std::string file = dir / "big.png";
  ASSERT_EQ(CRV_WriteToFileRGBA32(px.data(), w, h, file.c_str(), ".png", 0), 1);
  CRV_DeleteNewRGBA();
  ASSERT_TRUE(bool(std::ofstream("/proc/self/clear_refs") << "5"));  // peak := current
  const int64_t before = StatusBytes("VmRSS:");
  ASSERT_EQ(CRV_ReadFromFile(file.c_str()), 1);
  const int64_t grown = StatusBytes("VmHWM:") - before;
  EXPECT_LT(grown, int64_t(px.size()) * 3 / 2);
  std::vector<uint8_t> out(px.size());
  CRV_GetNewRGBA32(out.data());
  EXPECT_TRUE(out == px);
  CRV_DeleteNewRGBA();
}

TEST(ImageFiles, ResolutionIsSnapped) {
  TempDir dir("crv_files");
  // 72, 1200 and 98 dpi give 72; 299 gives 300; 150 and 96 stay.
  struct Case {
    int density;
    int expected;
  } cases[] = {{72, 72}, {1200, 72}, {98, 72}, {299, 300}, {150, 150}, {96, 96}};
  for (const char* ext : {"png", "jpg", "tif", "bmp"}) {
    const bool metres = ext[0] == 'p' || ext[0] == 'b';
    for (const Case& c : cases) {
      // Per-metre files round 98 and 299 dpi to 3858 and 11771 per metre, which
      // read back as trunc(97.99) = 97 -> 96 and trunc(298.98) = 298 -> 72.
      if (metres && (c.density == 98 || c.density == 299)) continue;
      SCOPED_TRACE(std::string(ext) + " " + std::to_string(c.density));
      const std::string file = dir / (std::string("r.") + ext);
      Shell("convert -size 4x4 xc:red -units PixelsPerInch -density " + std::to_string(c.density) +
            " '" + file + "'");
      EXPECT_EQ(CRV_GetDPIFromFile(file.c_str()), c.expected);
    }
  }
  EXPECT_EQ(CRV_GetDPIFromFile((dir / "missing.png").c_str()), 72);
}

TEST(ImageFiles, HostReadersCopyOnlyAtTheFileSize) {
  TempDir dir("crv_files");
  const auto px = Pattern(W, H, 3);
  const std::string file = dir / "h.bmp";
  ASSERT_EQ(CRV_WriteToFileRGB24(px.data(), W, H, file.c_str(), ".bmp", 96), 1);
  std::vector<uint8_t> rgb(size_t(W + 1) * (H + 1) * 4, 0xAA);
  EXPECT_EQ(CRV_ReadFromFileRGB24(rgb.data(), W + 1, H, file.c_str()), 0);
  EXPECT_EQ(rgb[0], 0xAA);
  ASSERT_EQ(CRV_ReadFromFileRGB24(rgb.data(), W, H, file.c_str()), 1);
  EXPECT_TRUE(std::equal(px.begin(), px.end(), rgb.begin()));
  ASSERT_EQ(CRV_ReadFromFileRGBA32(rgb.data(), W, H, file.c_str()), 1);
  EXPECT_EQ(rgb[3], 255);  // alpha of a 24-bit file
  EXPECT_EQ(rgb[4 * (W * H - 1) + 2], px[3 * (W * H - 1) + 2]);
}

TEST(ImageFiles, NewRGBAAccessors) {
  TempDir dir("crv_files");
  const auto px = Pattern(W, H, 4);
  const std::string file = dir / "t.png";
  ASSERT_EQ(CRV_WriteToFileRGBA32(px.data(), W, H, file.c_str(), ".png", 0), 1);
  ASSERT_EQ(CRV_ReadFromFile(file.c_str()), 1);
  EXPECT_EQ(CRV_IsNewRGBA32Transparent(), 1);
  std::vector<uint8_t> rgb(size_t(W) * H * 3), bgr(size_t(W + 3) * 3 * H);
  CRV_GetNewRGBA24(rgb.data());
  CRV_GetNewBGR24(bgr.data(), (W + 3) * 3);
  // Pixel (5, 2): RGB24 at 3 * (2 * W + 5); BGR24 at row 2 * stride + 15.
  const uint8_t* p = &px[4 * (2 * W + 5)];
  EXPECT_EQ(rgb[3 * (2 * W + 5)], p[0]);
  EXPECT_EQ(bgr[2 * (W + 3) * 3 + 15], p[2]);
  EXPECT_EQ(bgr[2 * (W + 3) * 3 + 17], p[0]);
  EXPECT_EQ(CRV_DeleteNewRGBA(), 1);
  EXPECT_EQ(crv::Engine().interchange.NewRGBA, nullptr);
  EXPECT_EQ(CRV_GetNewRGBAWidth(), W);  // the size survives the release
  EXPECT_EQ(CRV_IsNewRGBA32Transparent(), 0);
  const auto opaque = Pattern(W, H, 3);
  ASSERT_EQ(CRV_WriteToFileRGB24(opaque.data(), W, H, file.c_str(), ".png", 0), 1);
  ASSERT_EQ(CRV_ReadFromFile(file.c_str()), 1);
  EXPECT_EQ(CRV_IsNewRGBA32Transparent(), 0);
  CRV_DeleteNewRGBA();
}

TEST(ImageFiles, EmfPictureRecordRendersAtThePageSize) {
  TempDir dir("crv_files");
  const auto px = Pattern(W, H, 3);
  const std::string file = dir / "p.wmf";  // capitals and .wmf both write EMF
  ASSERT_EQ(CRV_WriteToFileRGB24(px.data(), W, H, file.c_str(), ".WMF", 0), 1);
  const auto bytes = ReadAll(file);
  ASSERT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.begin() + 40, bytes.begin() + 44), " EMF");
  // Header nBytes (offset 48) equals the file size; 3 records.
  EXPECT_EQ(bytes[48] | bytes[49] << 8 | bytes[50] << 16 | bytes[51] << 24, int(bytes.size()));
  CRV_CreateImage(nullptr, W * 2, H * 2, 16, 0);
  ASSERT_EQ(CRV_ReadFromFile(file.c_str()), 1);
  EXPECT_EQ(CRV_GetNewRGBAWidth(), W * 2);
  std::vector<uint8_t> out(size_t(W) * H * 16);
  CRV_GetNewRGBA32(out.data());
  // Doubling by nearest sampling: output (2x+1, 2y) comes from source (x, y).
  for (int y = 0; y < H; y += 5)
    for (int x = 0; x < W; x += 3)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(out[4 * (size_t(2 * y) * 2 * W + 2 * x + 1) + c], px[3 * (y * W + x) + c]);
  EXPECT_EQ(out[3], 255);
  CRV_DeleteNewRGBA();
  CRV_DeleteImage();
}

TEST(ImageFiles, TgaOriginAndRunLength) {
  TempDir dir("crv_files");
  // 2 x 2, run-length (type 10), bottom-left origin: the file's first row is
  // the image's bottom row. One run of two blue pixels, then two raw pixels.
  const uint8_t tga[] = {0,    0, 10, 0,   0,   0, 0,    0,   0,  0, 0,   0,
                         2,    0, 2,  0,   32,  8, 0x81, 255, 0,  0, 255,  // 2 x blue
                         0x01, 0, 0,  255, 255, 0, 255,  0,   128};        // red, green a=128
  const std::string file = dir / "rle.tga";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(tga), sizeof tga);
  ASSERT_EQ(CRV_ReadFromFile(file.c_str()), 1);
  std::vector<uint8_t> out(16);
  CRV_GetNewRGBA32(out.data());
  const std::vector<uint8_t> expected = {255, 0, 0,   255, 0, 255, 0,   128,  // top row
                                         0,   0, 255, 255, 0, 0,   255, 255};
  EXPECT_EQ(out, expected);
  CRV_DeleteNewRGBA();
}

TEST(ImageFiles, RenameFile) {
  TempDir dir("crv_files");
  std::ofstream(dir / "a") << "x";
  EXPECT_EQ(CRV_RenameFile((dir / "a").c_str(), (dir / "b").c_str()), 1);
  EXPECT_TRUE(fs::exists(dir / "b"));
  EXPECT_EQ(CRV_RenameFile((dir / "a").c_str(), (dir / "c").c_str()), 0);
  EXPECT_STREQ(CRV_GetLastError(), "RenameFile Excpt");
}

}  // namespace
