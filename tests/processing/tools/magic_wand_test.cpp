/*
 * Clicks the wand on a painted layer and checks which pixels of the selection mask it marks. The
 * mask starts at 65535 throughout; a call writes one lower value, derived from the level, where
 * pixels match the clicked one under the chosen mode. Tests reset the mask between calls that may
 * mark it, so one result can't be taken for the next. The dirty rectangle tells an off-page click,
 * which returns early, from a call that ran to its end.
 */
#include "processing/tools/magic_wand.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/alloc.h"
#include "processing/tools/tool_fixture.h"

namespace {

using crv::Engine;

// a grey (100, 100, 100); b 101 from a with hue 6 degrees; c like b with hue
// 0 and alpha 200; d black.
const std::vector<std::array<uint8_t, 4>> kPalette = {
    {100, 100, 100, 255}, {110, 101, 100, 255}, {110, 101, 101, 200}, {0, 0, 0, 255}};
// Letters a to d pick palette entries 0 to 3. Black d splits the a pixels into three separate
// areas, so connected and non-connected modes give different results.
const std::vector<std::string> kRows = {"aabbcdaa", "aabbcdaa", "ddddddaa",
                                        "aaaaddcc", "aaaaddcc", "aaaadddd"};

class MagicWandTest : public crv::test::ToolPageTest {
 protected:
  void SetUp() override {
    ToolPageTest::SetUp();
    Paint(2, kRows, kPalette);
  }
  static void ResetMask() { std::fill_n(Engine().mask.mask, W * H, uint16_t(65535)); }
};

TEST_F(MagicWandTest, EveryModeMarksItsPixels) {
  // For "Connected" and "Non-connected" the summed squared channel differences are held against
  // trunc(tolerance * 0.00002 * 195075). Tolerance 25 gives 97 and leaves out b at 101; 26 gives
  // 101 and takes it, so the limit is inclusive.
  struct Row {
    const char* mode;
    int32_t x, y, tolerance;
    const char* marked;
  } rows[] = {
      {"Connected", 0, 0, 25, "##......|##......|........|........|........|........|"},
      {"Connected", 0, 0, 26, "####....|####....|........|........|........|........|"},
      {"Non-connected", 0, 0, 26, "####..##|####..##|......##|####....|####....|####....|"},
      // Per channel within trunc((t div 500) * 2.56): 1500 -> 7, 2000 -> 10.
      {"Color Range", 0, 0, 1500, "##....##|##....##|......##|####....|####....|####....|"},
      {"Color Range", 0, 0, 2000, "#####.##|#####.##|......##|####..##|####..##|####....|"},
      // Means 100, 103, 104, 0; 500 -> 2, 1000 -> 5.
      {"Luminance Range", 0, 0, 500, "##....##|##....##|......##|####....|####....|####....|"},
      {"Luminance Range", 0, 0, 1000, "#####.##|#####.##|......##|####..##|####..##|####....|"},
      // A grey key (hue -1) within 1 degree: greys and hue 0, not hue 6.
      {"Hue Range", 0, 0, 500, "##..####|##..####|########|########|########|########|"},
      // t = tolerance * 0.00002: saturation of b and c is about 0.048.
      {"HSL Range", 0, 0, 1000, "##....##|##....##|......##|####....|####....|####....|"},
      {"HSL Range", 0, 0, 2500, "#####.##|#####.##|......##|####..##|####..##|####....|"},
      // Alpha 200 against 255: 3 * 55^2 = 9075; 2326 -> 9074, 2327 -> 9078.
      {"Alpha Connected", 0, 3, 2326, "####.###|####.###|########|######..|######..|########|"},
      {"Alpha Connected", 0, 3, 2327, "########|########|########|########|########|########|"},
      {"Alpha Non-connected", 6, 4, 10999,
       "....#...|....#...|........|......##|......##|........|"},
  };
  for (const Row& r : rows) {
    ResetMask();
    MarkDirtyRectSmall();
    CRV_IPLMaskWand(r.x, r.y, r.tolerance, 50, r.mode);
    // Level trunc(50 * 2.559) = 127 marks (255 - 127) << 8.
    EXPECT_EQ(MaskWhere(32768), r.marked) << r.mode << " " << r.tolerance;
    // Unmarked pixels must still hold exactly 65535, which rules out a third value. The first row
    // marks 4 of 48 pixels, leaving 44.
    EXPECT_EQ(std::count(Engine().mask.mask, Engine().mask.mask + W * H, 65535),
              W * H - int(std::count(r.marked, r.marked + std::strlen(r.marked), '#')))
        << r.mode;
    EXPECT_TRUE(DirtyRectIsWholePage());
  }
  EXPECT_EQ(Engine().processing.toolSource32.pixels, nullptr);
}

TEST_F(MagicWandTest, LevelsUnknownModesAndOffPagePoints) {
  CRV_IPLMaskWand(0, 0, 0, 100, "Connected");  // level 255 marks 0
  EXPECT_EQ(MaskWhere(0), "##......|##......|........|........|........|........|");
  ResetMask();
  CRV_IPLMaskWand(0, 0, 0, 0, "Connected");  // level 0 marks 65280
  EXPECT_EQ(MaskWhere(65280), "##......|##......|........|........|........|........|");
  for (const char* mode :
       {"connected", "Alpha Non-Connected", "", static_cast<const char*>(nullptr)}) {
    ResetMask();
    MarkDirtyRectSmall();
    // Tolerance 50000 spans the whole colour range (50000 * 0.00002 = 1), so a matched name would
    // mark pixels. Names must match exactly, case included.
    CRV_IPLMaskWand(0, 0, 50000, 50, mode);
    EXPECT_EQ(std::count(Engine().mask.mask, Engine().mask.mask + W * H, 65535), W * H);
    EXPECT_TRUE(DirtyRectIsWholePage());
  }
  // One step past each edge: valid x is 0 to W - 1 and valid y is 0 to H - 1.
  for (auto [x, y] : {std::pair{-1, 0}, {W, 0}, {0, -1}, {0, H}}) {
    MarkDirtyRectSmall();
    CRV_IPLMaskWand(x, y, 50000, 50, "Non-connected");
    EXPECT_EQ(std::count(Engine().mask.mask, Engine().mask.mask + W * H, 65535), W * H);
    EXPECT_FALSE(DirtyRectIsWholePage()) << x << "," << y;
  }
}

TEST_F(MagicWandTest, MissingScratchOnlyInvalidates) {
  // Fails requests of exactly W * H = 48 bytes, one byte per pixel, and lets other sizes through.
  // The hook is cleared before the checks so it can't affect later tests.
  crv::core::SetAllocFailHook([](size_t bytes) { return bytes == size_t(W * H); });
  MarkDirtyRectSmall();
  CRV_IPLMaskWand(0, 0, 50000, 50, "Connected");
  crv::core::SetAllocFailHook({});
  EXPECT_EQ(std::count(Engine().mask.mask, Engine().mask.mask + W * H, 65535), W * H);
  EXPECT_TRUE(DirtyRectIsWholePage());
}

}  // namespace
