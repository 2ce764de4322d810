#include "processing/catalogue/script_tile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/effects/isl.h"

namespace {

namespace cat = crv::processing::catalogue;
namespace fx = crv::platform::effects;

class ScriptFile : public ::testing::Test {
 protected:
  // One file per test: ctest runs the tests of this suite side by side.
  std::string path = ::testing::TempDir() + "/catalogue_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".effects";
  void Write(const std::string& text) { std::ofstream(path) << text; }
  void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(ScriptFile, RendersAtTheHeaderSize) {
  Write("corvane-effects 1\nsize 5 3\nbackground 10 20 30 255\n");
  fx::IslSession isl;
  cat::ScriptImage image;
  ASSERT_TRUE(cat::RenderScript(isl, path.c_str(), image));
  EXPECT_TRUE(isl.initialized());  // the caller's further steps still have it
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 3);
  ASSERT_EQ(image.bgra.size(), 5u * 3 * 4);
  EXPECT_EQ(image.bgra[0], 30);  // B, G, R, A
  EXPECT_EQ(image.bgra[2], 10);
  isl.Finish();
  EXPECT_FALSE(isl.initialized());
}

TEST_F(ScriptFile, AnUnreadableScriptStopsTheRender) {
  fx::IslSession isl;
  cat::ScriptImage image;
  EXPECT_FALSE(cat::RenderScript(isl, "/no/such/file.effects", image));
  EXPECT_FALSE(cat::RenderScript(isl, nullptr, image));
  Write("corvane-effects 1\nsize 0 3\n");
  EXPECT_FALSE(cat::RenderScript(isl, path.c_str(), image));
  EXPECT_TRUE(image.bgra.empty());
  // The header read itself reports the failure.
  uint8_t header[fx::kHeaderBytes];
  ASSERT_TRUE(isl.Initialize());
  EXPECT_FALSE(isl.ReadScriptHeaderFromFile("/no/such/file.effects", header));
  Write("corvane-effects 1\nsize 7 9\n");
  ASSERT_TRUE(isl.ReadScriptHeaderFromFile(path.c_str(), header));
  EXPECT_EQ(fx::HeaderWidth(header), 7);
  EXPECT_EQ(fx::HeaderHeight(header), 9);
  // Without an Initialize nothing runs.
  fx::IslSession closed;
  EXPECT_FALSE(closed.AddEffect(51));
  EXPECT_FALSE(closed.ReadScriptHeaderFromFile(path.c_str(), header));
}

TEST(TileOverTest, TilesFromTheOffsetAcrossTheCanvas) {
  // A 2 x 1 tile (values 1, 2) over a 5 x 2 canvas with x offset 1: columns
  // read 2, 1, 2, 1, 2 on both rows.
  const uint8_t tile[8] = {1, 0, 0, 255, 2, 0, 0, 255};
  std::vector<uint8_t> canvas(5 * 2 * 4, 0);
  cat::TileOver(canvas.data(), 5, 2, tile, 2, 1, 1, 0);
  const int want[5] = {2, 1, 2, 1, 2};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(canvas[(y * 5 + x) * 4], want[x]) << x << "," << y;
  // Negative and oversized offsets wrap into the tile; an empty tile does nothing.
  std::vector<uint8_t> again(canvas.size(), 0);
  cat::TileOver(again.data(), 5, 2, tile, 2, 1, -5, 7);
  EXPECT_EQ(again, canvas);
  std::vector<uint8_t> untouched(canvas.size(), 9);
  cat::TileOver(untouched.data(), 5, 2, tile, 0, 1, 0, 0);
  cat::TileOver(untouched.data(), 5, 2, nullptr, 2, 1, 0, 0);
  EXPECT_EQ(untouched, std::vector<uint8_t>(canvas.size(), 9));
}

}  // namespace
