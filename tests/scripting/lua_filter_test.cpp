// The filter-script host: globals, the pixel and colour functions with their
// clamping and off-page rules, single buffer, flush and merge, errors and the
// host callbacks.
#include <cmath>
#include <sstream>

#include "core/engine_state.h"
#include "scripting/lua_fixture.h"

namespace crv_test {
namespace {

using LuaFilter = LuaFixture;

// Address of pixel (x, y) in a tightly packed image of four bytes per pixel; the 8 is the page
// width W. No range check, so callers stay on the page.
const uint8_t* Px(const std::vector<uint8_t>& img, int x, int y) {
  return img.data() + (y * 8 + x) * 4;
}

// Shows how dialog values arrive in the script: slider 250 becomes 0.25, style 1 becomes 2, and a
// flag is judged by its low byte, so 0x101 is true and 0x100 is false. The bounds are inclusive,
// hence 7 and 5 on an 8 by 6 page.
TEST_F(LuaFilter, EmptyScriptLeavesTheLayerAndSeesTheDialogValues) {
  ASSERT_TRUE(
      Run("print(width, height, bound_x0, bound_y0, bound_x1, bound_y1, variantVal,"
          " sliderVal1, styleVal1, flagVal1, flagVal2, MERGE_NORMAL, MERGE_SOFT_LIGHT,"
          " MERGE_SILHOUETTE, MERGE_ALPHA_NORMAL)",
          /*variant*/ 3, /*slider1*/ 250, /*style1*/ 1, /*flag1*/ 0x101, /*flag2*/ 0x100));
  ASSERT_EQ(log_.debug.size(), 1u);
  EXPECT_EQ(log_.debug[0], "8\t6\t0\t0\t7\t5\t3\t0.25\t2\ttrue\tfalse\t0\t13\t30\tnil");
  EXPECT_EQ(Layer(), initial_);
}

// Colours are clamped to 0..1 and truncated to bytes, coordinates are truncated towards zero. So x
// = -0.5 is still column 0, while -1 is off the page and ignored.
TEST_F(LuaFilter, WritesClampColoursTruncateCoordinatesAndIgnoreTheOffPage) {
  ASSERT_TRUE(Run(R"(
    set_value(0, 0, 1.5)            -- 255
    set_value(1, 0, -0.2)           -- 0
    set_value(2, 0, 0.5)            -- trunc(127.5)
    set_rgb(3, 0, 0/0, 1/0, -1/0)   -- NaN and infinities
    set_rgba(4.9, 0.9, 0.2, 0.4, 0.6, 0.8)  -- pixel (4, 0)
    set_alpha(-0.5, 1, 0.1)         -- trunc(-0.5) = 0: pixel (0, 1)
    set_rgb(-1, 0, 1, 1, 1) set_rgb(8, 0, 1, 1, 1) set_rgb(0, 6, 1, 1, 1)
    set_rgb(1e300, 0, 1, 1, 1) set_rgb(0, -1e300, 1, 1, 1) set_rgb(0/0, 5, 1, 1, 1)
  )"));
  const std::vector<uint8_t> img = Layer();
  struct Row {
    int x, y;
    uint8_t r, g, b, a;
  } rows[] = {{0, 0, 255, 255, 255, 255}, {1, 0, 0, 0, 0, 255},      {2, 0, 127, 127, 127, 255},
              {3, 0, 0, 255, 0, 255},     {4, 0, 51, 102, 153, 204}, {0, 1, 227, 234, 241, 25}};
  // Pixel (0, 1) also proves that (8, 0) does not run on into the next row: its colour is still
  // the initial 227, 234, 241, and alpha is trunc(25.5) = 25.
  for (const Row& r : rows) {
    const uint8_t* p = Px(img, r.x, r.y);
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{r.r, r.g, r.b, r.a}))
        << r.x << "," << r.y;
  }
  // NaN coordinates count as 0: (0, 5) took the white; nothing else changed.
  const uint8_t* nanPixel = Px(img, 0, 5);
  EXPECT_EQ(std::vector<int>(nanPixel, nanPixel + 3), (std::vector<int>{255, 255, 255}));
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Lists the pixels the script may change; all the others are compared with the initial image
      // byte for byte.
      const bool touched = (y == 0 && x <= 4) || (y == 1 && x == 0) || (y == 5 && x == 0);
      if (!touched) EXPECT_EQ(0, std::memcmp(Px(img, x, y), Px(initial_, x, y), 4)) << x << y;
    }
}

// Reads off the page return fixed values instead of raising an error. Most are zeros, but get_hsv
// gives hue -1 and get_cmyk gives full black, k = 1.
TEST_F(LuaFilter, ReadsGiveByteFractionsAndZerosOffThePage) {
  // Pixel (1, 0) holds bytes 31, 38, 45, 255.
  ASSERT_TRUE(Run(R"(
    print(get_rgba(1, 0))
    print(get_value(1, 0) == (31 + 38 + 45) / 255 / 3)
    print(get_rgb(-1, 0)) print(get_alpha(0, 6)) print(get_value(8, 0))
    print(get_hsv(-1, -1)) print(get_hsl(99, 0)) print(get_lab(0, 99)) print(get_cmyk(-5, 2))
    print(get_mask(-1, 0), get_mask(0, 0))
  )"));
  // The long fractions are the bytes over 255 in Lua's 14-digit number format: 31 / 255 prints as
  // 0.12156862745098.
  const std::vector<std::string> expected = {
      "0.12156862745098\t0.14901960784314\t0.17647058823529\t1",
      "true",
      "0\t0\t0",
      "0",
      "0",
      "-1\t0\t0",
      "0\t0\t0",
      "0\t0\t0",
      "0\t0\t0\t1",
      "0\t1"};
  EXPECT_EQ(log_.debug, expected);
}

// Single buffer mode is needed so that each get_rgb sees the colour set just before it. The loop
// sends the colours of row 3 through three models and stores the results in row 4 (Lab), row 5
// (CMYK) and row 2 (HSL).
TEST_F(LuaFilter, ColourModelsClampAndRoundTrip) {
  ASSERT_TRUE(Run(R"(
    single_buffer(true)
    set_hsv(0, 0, 30, 0.5, 1)    print(get_rgb(0, 0))   -- 255, 191, 127
    set_hsv(1, 0, 400, 1, 1)     print(get_rgb(1, 0))   -- h kept to 359
    set_hsv(2, 0, -30, 2, 1)     print(get_rgb(2, 0))   -- h 0, s 1
    set_hsl(3, 0, 0, 0, 1)       print(get_rgb(3, 0))
    for x = 0, 7 do
      local r, g, b = get_rgb(x, 3)
      local L, A, B = get_lab(x, 3) set_lab(x, 4, L, A, B)
      local c, m, y, k = get_cmyk(x, 3) set_cmyk(x, 5, c, m, y, k)
      local h, s, l = get_hsl(x, 3) set_hsl(x, 2, h, s, l)
    end
  )"));
  // Turns the debug line with index i back into byte values. Rounding absorbs the digits lost when
  // the fractions were printed.
  auto bytes = [&](int i) {
    std::vector<int> v;
    std::istringstream in(log_.debug[i]);
    for (double d; in >> d;) v.push_back(int(std::lround(d * 255)));
    return v;
  };
  // Hue 30 at half saturation gives green 0.75 and blue 0.5, that is 191.25 and 127.5, both
  // truncated.
  EXPECT_EQ(bytes(0), (std::vector<int>{255, 191, 127}));
  // Hue 400 is clamped to 359 and not wrapped to 40: blue is 1/60 of 255, truncated to 4, where
  // hue 40 would give a blue of 0.
  EXPECT_EQ(bytes(1), (std::vector<int>{255, 0, 4}));
  EXPECT_EQ(bytes(2), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(bytes(3), (std::vector<int>{255, 255, 255}));
  const std::vector<uint8_t> img = Layer();
  // One step of difference is allowed, as the conversions go through fractions and end in bytes.
  for (int x = 0; x < W; ++x)
    for (int row : {2, 4, 5})
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(Px(img, x, row)[c], Px(initial_, x, 3)[c], 1) << "row " << row << " x " << x;
}

// Mask values are 16-bit, so 0.5 becomes trunc(32767.5) = 32767, and NaN counts as 0. The final
// print shows that mask writes can be read back in the same run without single buffer mode.
TEST_F(LuaFilter, MaskSettersClampToTheUnitRange) {
  uint16_t* mask = crv::Engine().mask.mask;
  ASSERT_TRUE(
      Run("set_mask(0, 0, -0.1) set_mask(1, 0, 1.5) set_mask(2, 0, 0.5)"
          " set_mask(3, 0, 0/0) set_mask(-1, 0, 0) print(get_mask(0, 0), get_mask(1, 0))"));
  EXPECT_EQ(mask[0], 0);
  EXPECT_EQ(mask[1], 65535);
  EXPECT_EQ(mask[2], 32767);
  EXPECT_EQ(mask[3], 0);
  // No call touched this pixel, so it keeps the full selection the page started with.
  EXPECT_EQ(mask[4], 65535);
  EXPECT_EQ(log_.debug[0], "0\t1");
}

// Arguments are truncated and reduced to 32 bits, so 4294967295 acts as -1 and 2^40 + 3 as 3; NaN
// and infinity act as 0. Shift counts use their low five bits: 33 shifts by 1, and -1 shifts by
// 31. Right shifts keep the sign.
TEST_F(LuaFilter, BitFunctionsWorkOnSigned32BitIntegers) {
  ASSERT_TRUE(Run(R"(
    print(bit_shfr(-8, 1), bit_shfl(1, 33), bit_shfl(1, 31), bit_shfr(-1, 31), bit_shfr(4, -1))
    print(bit_not(0), bit_not(0/0), bit_and(4294967295, 5), bit_and(2^40 + 3, 7))
    print(bit_or(-1, 0), bit_xor(5, 3), bit_and(-2.9, 7), bit_or(1/0, 2))
  )"));
  // The 6 from bit_and(-2.9, 7) depends on truncation to -2; rounding down to -3 would give 5.
  const std::vector<std::string> expected = {"-4\t2\t-2147483648\t-1\t0", "-1\t-1\t5\t3",
                                             "-1\t6\t6\t2"};
  EXPECT_EQ(log_.debug, expected);
}

// The colour 255, 51, 0 reads as 1, 0.2, 0. The twelve bank values are four colours of three
// channels, so the last one, 102, is the blue of get_color4: 102 / 255 = 0.4.
TEST_F(LuaFilter, ToolColoursAreTheHighBytesOverTwoFiftyFive) {
  CRV_SetColor(255, 51, 0);
  CRV_SetColorBanks(1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 102);
  ASSERT_TRUE(Run("print(get_color()) print(get_color1()) print(get_color4())"));
  const std::vector<std::string> expected = {
      "1\t0.2\t0", "0.0039215686274510\t0.0078431372549020\t0.011764705882353", "0\t0\t0.4"};
  ASSERT_EQ(log_.debug.size(), 3u);
  EXPECT_EQ(log_.debug[0], expected[0]);
  EXPECT_EQ(log_.debug[2], expected[2]);
  // The fixture's TearDown has no call for the tool colours, so the test sets them back to zero
  // itself.
  CRV_SetColor(0, 0, 0);
  CRV_SetColorBanks(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Writes go to the destination and reads come from the source, so the first get_rgb still returns
// the initial 3, 10, 17 over 255. Switching to single buffer copies the earlier write across, and
// the second read sees it.
TEST_F(LuaFilter, SingleBufferReadsTheOwnWritesAndCopiesThemToTheSource) {
  ASSERT_TRUE(
      Run("set_rgb(0, 0, 1, 0, 0) print(get_rgb(0, 0))"
          " single_buffer(true) print(get_rgb(0, 0))"));
  EXPECT_EQ(log_.debug[0], "0.011764705882353\t0.03921568627451\t0.066666666666667");
  EXPECT_EQ(log_.debug[1], "1\t0\t0");
  // After the run both buffers hold the same page.
  EXPECT_EQ(0, std::memcmp(Source(), Destination(), W * H * 4));
  EXPECT_EQ(Px(Layer(), 0, 0)[0], 255);
}

// The cases share one page, so each also relies on the one before having left it unchanged. The
// second case writes in single buffer mode, where the source needs restoring too. In the third the
// script's __tostring is not consulted for the message.
TEST_F(LuaFilter, ErrorsChangeNothingAndReachTheHostOnce) {
  struct Case {
    const char* script;
    const char* text;
  } cases[] = {
      {"set_rgb(0, 0, 1, 1, 1) x = = 1", "unexpected symbol near '='"},      // syntax
      {"single_buffer(true) set_rgb(0, 0, 1, 1, 1) error('boom')", "boom"},  // run time
      {"error(setmetatable({}, {__tostring = function() return 'hidden' end}))",
       "(error object is a table value)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_FALSE(Run(c.script));
    EXPECT_NE(LastErrorText().find(c.text), std::string::npos) << LastErrorText();
    // rfind with position 0 tests for a prefix: the last error carries the caption in front, while
    // the message box receives it separately.
    EXPECT_EQ(std::string(CRV_GetLastError()).rfind("Lua Script Error: ", 0), 0u);
    EXPECT_EQ(Layer(), initial_);
    EXPECT_EQ(0, std::memcmp(Source(), initial_.data(), W * H * 4));  // no partial output
  }
  EXPECT_FALSE(RunFile(dir_ + "/missing.lua"));
  EXPECT_NE(LastErrorText().find("cannot open"), std::string::npos);
  // A directory is turned down with its own message, before it could be read as a script.
  EXPECT_FALSE(RunFile(dir_));
  EXPECT_NE(LastErrorText().find("not a regular file"), std::string::npos);
}

TEST_F(LuaFilter, AFirstHashLineIsSkippedAndLineNumbersStay) {
  EXPECT_FALSE(Run("#!/usr/bin/env lua\nset_rgb(0, 0, 1, 1, 1)\nerror('third')"));
  EXPECT_NE(LastErrorText().find("script.lua:3: third"), std::string::npos) << LastErrorText();
}

// flush() commits what was written so far. The later error then discards just the writes made
// after it: pixel (0, 0) stays white and (1, 0) returns to its initial colour.
TEST_F(LuaFilter, FlushWritesStayAfterALaterError) {
  EXPECT_FALSE(Run("set_rgb(0, 0, 1, 1, 1) flush() set_rgb(1, 0, 1, 1, 1) error('late')"));
  const std::vector<uint8_t> img = Layer();
  EXPECT_EQ(Px(img, 0, 0)[0], 255);
  EXPECT_EQ(0, std::memcmp(Px(img, 1, 0), Px(initial_, 1, 0), 4));
  EXPECT_EQ(0, std::memcmp(Source(), img.data(), W * H * 4));  // flush refreshed the source
}

// Runs the same merge twice, once ended by an error and once normally, and expects the same layer
// from both.
TEST_F(LuaFilter, MergedResultStandsAfterTheRun) {
  // Half-opacity Normal merge of white over the layer: the merged pixel lies
  // between the two; the run's final load must not replace it by plain white.
  const char* merge = "for x = 0, 7 do set_rgb(x, 0, 1, 1, 1) end merge(MERGE_NORMAL, 0.5)";
  EXPECT_FALSE(Run(std::string(merge) + " error('stop')"));
  const std::vector<uint8_t> merged = Layer();
  // Puts the original pixels back and allocates the source again, so that the second merge does
  // not start from the merged result.
  CRV_LoadRGBA32(initial_.data(), W * 4, 0);
  CRV_IPLAllocSrcBuffer32();
  EXPECT_TRUE(Run(merge));
  const std::vector<uint8_t> img = Layer();
  EXPECT_EQ(img, merged);
  for (int x = 0; x < W; ++x) {
    // Strict bounds are possible because the red values in row 0 run from 3 to 199, so none is
    // white already.
    EXPECT_GT(Px(img, x, 0)[0], Px(initial_, x, 0)[0]);
    EXPECT_LT(Px(img, x, 0)[0], 255);
  }
  // Elsewhere the buffer held the layer itself: merged over itself it stays
  // within the blend's rounding.
  for (int i = W * 4; i < W * H * 4; ++i) EXPECT_NEAR(img[i], initial_[i], 1) << i;
}

// Numbers are converted to text, a missing caption becomes an empty string, and print joins its
// arguments with tabs into one debug line.
TEST_F(LuaFilter, HostCallbacksGetMessagesAndDebugText) {
  ASSERT_TRUE(
      Run("message_box('text', 'caption') message_box(12) output_debug_string('dbg')"
          " print('a', 1, nil)"));
  ASSERT_EQ(log_.messages.size(), 2u);
  EXPECT_EQ(log_.messages[0], (std::pair<std::string, std::string>{"text", "caption"}));
  EXPECT_EQ(log_.messages[1], (std::pair<std::string, std::string>{"12", ""}));
  EXPECT_EQ(log_.debug, (std::vector<std::string>{"dbg", "a\t1\tnil"}));
}

// A press made before a run is kept for it, and reading it clears it: the first call returns 1,
// the second 0.
TEST_F(LuaFilter, IsEscapeReportsEachPressOnce) {
  ASSERT_TRUE(Run("print(is_escape())"));
  CRV_PressEscape();
  ASSERT_TRUE(Run("print(is_escape(), is_escape())"));
  EXPECT_EQ(log_.debug, (std::vector<std::string>{"0", "1\t0"}));
}

// The callback runs while the outer script is active. The nested call is refused before its path
// matters and sets the last error without a message box, so Run still counts no error and the
// outer script goes on to write its pixel.
TEST_F(LuaFilter, ACallbackCannotStartAnotherRun) {
  log_.onDebug = [] {
    CRV_LuaFilterRun("/nonexistent.lua", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  };
  ASSERT_TRUE(Run("output_debug_string('x') set_rgb(0, 0, 0, 0, 0)"));
  EXPECT_STREQ(CRV_GetLastError(), "Lua Script Error: a script is already running");
  EXPECT_EQ(Layer()[0], 0);
}

// The script would raise an error at once if it were started, so an empty message list shows that
// it never ran.
TEST_F(LuaFilter, MissingBuffersDoNothing) {
  CRV_IPLFreeDstBuffer32();
  CRV_LuaFilterRun(WriteFile("s.lua", "error('x')").c_str(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                   0, 0);
  EXPECT_TRUE(log_.messages.empty());
  EXPECT_EQ(Layer(), initial_);
}

}  // namespace
}  // namespace crv_test
