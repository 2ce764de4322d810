// Damaged, truncated and absurd files fail cleanly: 0, the export's text, and
// an import buffer left as it was. Run under ASan for the bounds.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "support/magick_files.h"

namespace {

TEST(BadFiles, EveryReaderFailsCleanly) {
  const std::filesystem::path dir = std::string(CORVANE_TEST_DATA_DIR) + "/bad";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string file = entry.path().string();
    SCOPED_TRACE(file);
    ++files;
    CRV_SetLastError("");
    EXPECT_EQ(CRV_ReadFromFile(file.c_str()), 0);
    EXPECT_STREQ(CRV_GetLastError(), "ReadFromFile Excpt");
    EXPECT_EQ(crv::Engine().interchange.NewRGBA, nullptr);
    EXPECT_EQ(CRV_ImportFromFile(file.c_str()), 0);
    EXPECT_STREQ(CRV_GetLastError(), "ReadFromFileRAW Excpt");
    EXPECT_EQ(crv::Engine().interchange.NewRGBA, nullptr);
    uint8_t px[64];
    EXPECT_EQ(CRV_ReadFromFileRGBA32(px, 4, 4, file.c_str()), 0);
    // Two PNGs are damaged after an intact header, which still answers.
    const std::string name = entry.path().filename().string();
    if (name != "truncated.png" && name != "bad_crc.png")
      EXPECT_EQ(CRV_GetWidthFromPNG(file.c_str()), 0);
    EXPECT_EQ(CRV_GetDPIFromFile(file.c_str()), 72);
  }
  EXPECT_GE(files, 15);
  EXPECT_EQ(CRV_ReadFromFile(nullptr), 0);
  EXPECT_EQ(CRV_ReadFromFile("/nonexistent/x.png"), 0);
  EXPECT_EQ(CRV_ImportFromFile("fd:0"), 0);
  EXPECT_EQ(CRV_ImportFromFile("-"), 0);
}

// Peak resident memory of this process since the last reset, in bytes.
int64_t PeakRss() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return -1;
}
int64_t CurrentRss() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return -1;
}
// Lowers the peak to the current resident size (Linux 4.0 and later).
bool ResetPeakRss() { return bool(std::ofstream("/proc/self/clear_refs") << "5"); }

void PutBE32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}
// A chunk whose length field says `claimed` while `data` is all it holds.
void PutChunk(std::vector<uint8_t>& v, const char* type, std::vector<uint8_t> data,
              uint32_t claimed) {
  PutBE32(v, claimed);
  const size_t at = v.size();
  v.insert(v.end(), type, type + 4);
  v.insert(v.end(), data.begin(), data.end());
  PutBE32(v, uint32_t(crc32(0, v.data() + at, uInt(v.size() - at))));
}

// Tiny files that claim far more than they hold: a 1 x 1 PNG whose text chunk
// claims 2 GiB, a GIF of one pixel on a 16384 x 16384 screen, a raw PSD of
// 16384 x 16384 with no pixel data, a baseline JPEG of 16384 x 16384 holding
// one block. Every reader fails without reserving
// anything near the claimed size.
TEST(BadFiles, FilesClaimingMoreThanTheyHoldFailBeforeAllocating) {
  const crv::test::TempDir dir("crv_bad_claims");
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0}, 13);
  PutChunk(png, "zTXt", {'a', 0, 0}, 0x7FFFFFFF);
  const std::vector<uint8_t> gif = {
      'G',  'I', 'F',  '8',  '9', 'a', 0,   0x40, 0,   0x40,
      0x80, 0,   0,    0,    0,   0,   255, 255,  255,     // two colours
      0x2C, 0,   0,    0,    0,   1,   0,   1,    0,   0,  // a 1 x 1 frame
      2,    2,   0x44, 0x01, 0,   0x3B};                   // clear, 0, end
  const std::vector<uint8_t> psd = {
      '8', 'B', 'P',  'S', 0, 1, 0,    0, 0, 0, 0, 0, 0, 3,
      0,   0,   0x40, 0,   0, 0, 0x40, 0, 0, 8, 0, 3,         // 16384 x 16384 RGB
      0,   0,   0,    0,   0, 0, 0,    0, 0, 0, 0, 0, 0, 0};  // raw, no data
  // An 8 x 8 baseline JPEG whose frame header is made to say 16384 x 16384.
  const std::string small = dir / "small.jpg";
  uint8_t grey[8 * 8 * 3] = {};
  ASSERT_EQ(CRV_WriteToFileRGB24(grey, 8, 8, small.c_str(), ".jpg", 0), 1);
  std::vector<uint8_t> jpeg = crv::test::ReadAll(small);
  bool patched = false;
  for (size_t i = 0; i + 9 < jpeg.size() && !patched; ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
      jpeg[i + 5] = jpeg[i + 7] = 0x40;
      jpeg[i + 6] = jpeg[i + 8] = 0;
      patched = true;
    }
  ASSERT_TRUE(patched);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"claims.png", png}, {"screen.gif", gif}, {"planes.psd", psd}, {"frame.jpg", jpeg}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir / c.name;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    ASSERT_TRUE(ResetPeakRss());
    const int64_t before = CurrentRss();
    EXPECT_EQ(CRV_ReadFromFile(file.c_str()), 0);
    EXPECT_STREQ(CRV_GetLastError(), "ReadFromFile Excpt");
    CRV_ImportFromFile(file.c_str());  // ImageMagick may read the GIF as its one pixel
    CRV_DeleteNewRGBA();
    EXPECT_EQ(CRV_GetWidthFromPNG(file.c_str()), 0);
    uint8_t px[4];
    EXPECT_EQ(CRV_ReadFromFileRGBA32(px, 1, 1, file.c_str()), 0);
    EXPECT_LT(PeakRss() - before, int64_t(64) << 20);
  }
}

TEST(BadFiles, ImportNeverParsesTheFileName) {
  const crv::test::TempDir dir("crv_bad_names");
  // A plain PNG whose name would select a coder if ImageMagick parsed it.
  uint8_t px[2 * 2 * 3] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 20};
  const std::string tricky = dir / "msl:x.png";
  ASSERT_EQ(CRV_WriteToFileRGB24(px, 2, 2, tricky.c_str(), ".png", 0), 1);
  ASSERT_EQ(CRV_ImportFromFile(tricky.c_str()), 1);
  uint8_t out[16];
  CRV_GetNewRGBA32(out);
  EXPECT_EQ(out[4], 6);
  EXPECT_EQ(out[15], 255);
  // Vector and script formats are outside the allow-list.
  const std::string svg = dir / "a.svg";
  std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>";
  const uint8_t* before = crv::Engine().interchange.NewRGBA;
  EXPECT_EQ(CRV_ImportFromFile(svg.c_str()), 0);
  EXPECT_EQ(crv::Engine().interchange.NewRGBA, before);  // a failed read leaves the buffer
  // Not a camera RAW file: neither the developed image nor a preview.
  EXPECT_EQ(CRV_ReadFromFileRAW_OLD(tricky.c_str()), 0);
  EXPECT_STREQ(CRV_GetLastError(), "ReadFromFileRAW_OLD Excpt");
  CRV_DeleteNewRGBA();
}

TEST(BadFiles, WritersRefuseUnwritablePaths) {
  uint8_t px[4 * 4 * 4] = {};
  for (const char* ext : {".bmp", ".png", ".gif", ".jpg", ".pcx", ".psd", ".emf", ".xyz"}) {
    SCOPED_TRACE(ext);
    CRV_SetLastError("");
    EXPECT_EQ(CRV_WriteToFileRGB24(px, 4, 4, "/nonexistent/dir/f", ext, 72), 0);
    EXPECT_STREQ(CRV_GetLastError(), "WriteToFileRGB24 Excpt");
  }
  for (const char* ext : {".png", ".tga", ".tif"}) {
    SCOPED_TRACE(ext);
    EXPECT_EQ(CRV_WriteToFileRGBA32(px, 4, 4, "/nonexistent/dir/f", ext, 72), 0);
    EXPECT_STREQ(CRV_GetLastError(), "WriteToFileRGBA32 Excpt");
  }
  EXPECT_EQ(CRV_WriteToFileRGB24(nullptr, 4, 4, "/tmp/x.png", ".png", 72), 0);
  EXPECT_EQ(CRV_WriteToFileRGB24(px, 40000, 4, "/tmp/x.png", ".png", 72), 0);
}

}  // namespace
