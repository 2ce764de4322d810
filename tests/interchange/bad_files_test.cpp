// Damaged, truncated and absurd files fail cleanly: 0, the export's text, and
// an import buffer left as it was. Run under ASan for the bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/engine_state.h"
#include "corvane.h"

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
