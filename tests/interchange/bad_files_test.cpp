// Damaged, truncated and absurd files fail cleanly: 0, the export's text, and
// an import buffer left as it was. Run under ASan for the bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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
