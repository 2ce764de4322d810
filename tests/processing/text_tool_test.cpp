// The text tool and the text brush's clips under a test-owned fontconfig
// that lists only DejaVu.
#include "processing/text_tool.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "platform/text/text.h"
#include "support/dejavu_fonts.h"

namespace {

using crv::Engine;
namespace text = crv::platform::text;
namespace fs = std::filesystem;

// The page is 220 x 120 pixels, and layer 2 is created at the same size, so one pair of bounds
// serves for the page, the layer and the mask.
constexpr int32_t W = 220, H = 120;
// A layer value whose low bytes and alpha 254 expose any 8-bit or
// premultiplied round trip.
constexpr uint16_t kBack[4] = {0x1234, 0x5678, 0x9ABC, 0xFE12};

// Each test starts with layer 2 current and filled with kBack, so a pixel that drawing touched
// shows up as a difference from that value. The fonts are installed once for the whole suite,
// while the image and the font records are set up again per test.
class TextToolTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fonts_.Install(); }
  static void TearDownTestSuite() { fonts_.Remove(); }
  void SetUp() override {
    CRV_CreateImage(nullptr, W, H, 8, 0);
    ASSERT_EQ(CRV_CreateLayer(2, W, H), 1);
    CRV_SetLayer(2);
    Fill();
    // CRV_IPLText draws nothing without this buffer, as RefusalsDrawNothingAndSayWhy checks, so it
    // has to exist before any test draws.
    CRV_IPLAllocSrcBuffer32();
    ASSERT_EQ(CRV_SetTextFontPattern("DejaVu Sans:pixelsize=32"), 1);
    ASSERT_EQ(CRV_SetTextBrushFontPattern("DejaVu Sans:pixelsize=24"), 1);
  }
  // The mask switch and the text records live in the global engine, so they are reset here to keep
  // one test's selection or fonts out of the next.
  void TearDown() override {
    CRV_EnableMask(0);
    CRV_IPLFreeSrcBuffer32();
    CRV_DeleteImage();
    Engine().processing.text = {};
  }
  // Four 16-bit channels per pixel, with rows taken as exactly W pixels apart. There is no bounds
  // check, so callers stay within 0..W-1 and 0..H-1.
  static uint16_t* Px(int32_t x, int32_t y) {
    return Engine().core.layers[2].pixels + (int64_t(y) * W + x) * 4;
  }
  static void Fill() {
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) std::memcpy(Px(x, y), kBack, sizeof kBack);
  }
  static std::vector<uint16_t> Layer() {
    return std::vector<uint16_t>(Px(0, 0), Px(0, 0) + int64_t(W) * H * 4);
  }
  static bool Unchanged(int32_t x, int32_t y) { return std::memcmp(Px(x, y), kBack, 8) == 0; }
  // The coverage the text layer reports for the text tool's font.
  static text::Coverage Expected(const std::u32string& s, int32_t x, int32_t y, text::Render m) {
    // The box runs from the text origin to the page's right and bottom edges. EXPECT is used
    // because a gtest ASSERT cannot return from a function that has a result.
    text::Coverage cov;
    EXPECT_TRUE(
        text::RenderLines(Engine().processing.text.textFont, {s}, x, y, {x, y, W, H}, m, cov));
    return cov;
  }
  static uint8_t CoverageAt(const text::Coverage& c, int32_t x, int32_t y) {
    // The ink rectangle is half-open and alpha holds just that rectangle, row by row. With ink
    // left 22, right 30 and top 35, pixel (24, 36) reads index 1 * 8 + 2 = 10. Anything outside
    // counts as zero coverage.
    if (x < c.ink.left || x >= c.ink.right || y < c.ink.top || y >= c.ink.bottom) return 0;
    return c.alpha[size_t(y - c.ink.top) * size_t(c.ink.right - c.ink.left) + (x - c.ink.left)];
  }
  static crv_test::DejaVuFonts fonts_;
};
crv_test::DejaVuFonts TextToolTest::fonts_;

TEST_F(TextToolTest, SmoothTextCompositesOnlyWhereItCovers) {
  const text::Coverage cov = Expected(U"Hello, Wj", 20, 30, text::Render::kSmooth);
  ASSERT_FALSE(cov.ink.Empty());
  CRV_IPLText(200, 10, 50, 20, 30, 0, 0, 0, 0, "Hello, Wj", 1);
  int full = 0, partial = 0;
  for (int32_t y = 0; y < H; ++y) {
    for (int32_t x = 0; x < W; ++x) {
      const uint8_t a = CoverageAt(cov, x, y);
      const uint16_t* p = Px(x, y);
      if (a == 0) {
        // Away from the ink every pixel keeps its 16-bit value, alpha 254 included.
        ASSERT_TRUE(Unchanged(x, y)) << x << "," << y;
      } else if (a == 255) {
        ++full;
        // A fully covered pixel takes the text colour with 8-bit values in the high bytes, so 200
        // is stored as 51200 and the low bytes of the old value are gone.
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                  (std::vector<int>{200 << 8, 10 << 8, 50 << 8, 255 << 8}));
      } else {
        // Straight-alpha over of (200, 10, 50) at a / 255 on (0x12, 0x56, 0x9A, 254).
        ++partial;
        // For a = 128, ca is about 0.502 and da about 0.996, so ra is 0.502 + 0.996 * 0.498 =
        // 0.998. Red becomes (200 * 0.502 + 18 * 0.996 * 0.498) / 0.998, about 109.5. The 0.51
        // tolerance leaves room for rounding to a whole 8-bit value.
        const double ca = a / 255.0, da = 254 / 255.0;
        const double ra = ca + da * (1 - ca);
        EXPECT_NEAR(p[3] >> 8, ra * 255, 0.51);
        EXPECT_NEAR(p[0] >> 8, (200 * ca + 0x12 * da * (1 - ca)) / ra, 0.51);
        EXPECT_NEAR(p[2] >> 8, (50 * ca + 0x9A * da * (1 - ca)) / ra, 0.51);
      }
    }
  }
  // Without these minimums the loop would also pass if little or nothing had been drawn.
  EXPECT_GT(full, 50);
  EXPECT_GT(partial, 50);
  // The ink lies inside the box (x, y) .. page.
  EXPECT_GE(cov.ink.left, 20);
  EXPECT_GE(cov.ink.top, 30);
}

TEST_F(TextToolTest, PlainTextIsAllOrNothing) {
  const text::Coverage cov = Expected(U"Plain 42", 5, 0, text::Render::kPlain);
  CRV_IPLText(0x10, 0x20, 0x30, 5, 0, 0, 0, 0, 0, "Plain 42", 0x100);  // low byte 0: plain
  int changed = 0;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const uint16_t* p = Px(x, y);
      // Drawn pixels end with alpha 0xFF00 and the background has 0xFE12, so an inked pixel can't
      // be mistaken for an untouched one. Coverage must then be exactly 0 or 255, with no values
      // between.
      if (Unchanged(x, y)) {
        EXPECT_EQ(CoverageAt(cov, x, y), 0);
        continue;
      }
      ++changed;
      EXPECT_EQ(CoverageAt(cov, x, y), 255);
      EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                (std::vector<int>{0x1000, 0x2000, 0x3000, 0xFF00}));
    }
  EXPECT_GT(changed, 100);
}

TEST_F(TextToolTest, TextFollowsTheSelectionAndTheAlphaLock) {
  // In the mask 65535 lets paint through and 0 protects. The edge falls at column 110, and the
  // long run of M starting at x = 0 is there to reach across it.
  std::vector<uint16_t> mask(size_t(W) * H, 65535);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W / 2; ++x) mask[size_t(y) * W + x] = 0;  // left half protected
  CRV_SetMaskData16(mask.data());
  CRV_EnableMask(1);
  CRV_SetLayerOptions(2, 1, 1, 100, "Normal");
  CRV_IPLText(255, 255, 255, 0, 10, 0, 0, 0, 0, "MMMMMMMMMMMMMMM", 0);
  int changed = 0;
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      if (x < W / 2) ASSERT_TRUE(Unchanged(x, y));
      EXPECT_EQ(Px(x, y)[3], kBack[3]);  // alpha locked
      changed += Unchanged(x, y) ? 0 : 1;
    }
  EXPECT_GT(changed, 100);
  CRV_SetLayerOptions(2, 1, 0, 100, "Normal");
}

TEST_F(TextToolTest, LineBreaksControlsAndLatin1Bytes) {
  struct Case {
    const char* a;
    const char* b;  // draws the same as a
  };
  // Carriage return plus line feed counts as one break, while the tab and the 0x7F byte vanish
  // without leaving a gap.
  const Case same[] = {
      {"AB\r\nCD", "AB\nCD"},
      {"A\tB\x7F", "AB"},
      {"caf\xE9", "caf\xC3\xA9"},            // an invalid byte is Latin-1
      {"\xC3\xA9\xC2", "\xC3\xA9\xC3\x82"},  // a cut sequence too
  };
  for (const Case& c : same) {
    SCOPED_TRACE(c.a);
    // The layer is refilled before both draws, so the comparison is between two single draws on
    // the same background and not one text over another.
    Fill();
    CRV_IPLText(0, 0, 0, 3, 3, 0, 0, 0, 0, c.a, 1);
    const std::vector<uint16_t> first = Layer();
    Fill();
    CRV_IPLText(0, 0, 0, 3, 3, 0, 0, 0, 0, c.b, 1);
    EXPECT_TRUE(first == Layer());
  }
  // A second line starts one line height below the first.
  int32_t lw = 0, lh = 0;
  ASSERT_TRUE(text::MeasureLines(Engine().processing.text.textFont, {U"I"}, lw, lh));
  Fill();
  CRV_IPLText(0, 0, 0, 3, 3, 0, 0, 0, 0, "\nI", 0);
  const std::vector<uint16_t> lower = Layer();
  Fill();
  CRV_IPLText(0, 0, 0, 3, 3 + lh, 0, 0, 0, 0, "I", 0);
  EXPECT_TRUE(lower == Layer());
}

TEST_F(TextToolTest, DecodingTable) {
  struct Case {
    const char* bytes;
    std::u32string chars;
  };
  // A valid sequence gives one character: C3 A9 is (3 << 6) + 0x29 = 0xE9. A sequence that is not
  // valid UTF-8 falls back byte by byte, so the three bytes of the surrogate case give three
  // characters.
  const Case cases[] = {
      {"A\xC3\xA9", U"A\u00E9"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC0\xAF", U"\u00C0\u00AF"},                      // overlong
      {"\xED\xA0\x80", U"\u00ED\u00A0\u0080"},            // surrogate
      {"\xE2\x82", U"\u00E2\u0082"},                      // cut short
      {"\xF4\x90\x80\x80", U"\u00F4\u0090\u0080\u0080"},  // above U+10FFFF
  };
  for (const Case& c : cases)
    EXPECT_TRUE(crv::processing::DecodeText(c.bytes) == c.chars) << c.bytes;
  const auto lines = crv::processing::SplitLines(U"a\r\nb\nc\td\u0085");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0] == U"a" && lines[1] == U"b" && lines[2] == U"cd");
}

TEST_F(TextToolTest, RefusalsDrawNothingAndSayWhy) {
  const std::vector<uint16_t> before = Layer();
  // One byte over the limit of 65536, so the text is refused whole instead of being cut.
  const std::string tooLong(65537, 'x');
  CRV_IPLText(0, 0, 0, 0, 0, 0, 0, 0, 0, tooLong.c_str(), 1);
  EXPECT_STREQ(CRV_GetLastError(), "IPLText: text longer than 65536 bytes");
  EXPECT_TRUE(before == Layer());
  // The font records keep their pattern when one is refused.
  EXPECT_EQ(CRV_SetTextFontPattern("DejaVu Sans:pixelsize=2001"), 0);
  EXPECT_STREQ(CRV_GetLastError(), "SetTextFontPattern: pixel size outside 1..2000");
  EXPECT_EQ(CRV_SetTextBrushFontPattern(nullptr), 0);
  EXPECT_STREQ(CRV_GetLastError(), "SetTextBrushFontPattern: font pattern not understood");
  EXPECT_STREQ(CRV_GetTextFontPattern(), "DejaVu Sans:pixelsize=32");
  EXPECT_STREQ(CRV_GetTextBrushFontPattern(), "DejaVu Sans:pixelsize=24");
  // No dialog: cancelled, records and last error untouched.
  CRV_SetLastError("before");
  EXPECT_EQ(CRV_ChooseFont(), 0);
  EXPECT_EQ(CRV_ChooseTextBrushFont(), 0);
  EXPECT_STREQ(CRV_GetLastError(), "before");
  EXPECT_STREQ(CRV_GetTextFontPattern(), "DejaVu Sans:pixelsize=32");
  // Without the source buffer nothing is drawn.
  CRV_IPLFreeSrcBuffer32();
  CRV_IPLText(0, 0, 0, 0, 0, 0, 0, 0, 0, "Hi", 1);
  EXPECT_TRUE(before == Layer());
}

TEST_F(TextToolTest, FamilyListThroughTheExports) {
  // Valid indices run from 0 to n - 1. Both neighbours of that range give null.
  const int32_t n = CRV_GetFontFamilyCount();
  bool found = false;
  for (int32_t i = 0; i < n; ++i)
    found = found || std::strcmp(CRV_GetFontFamilyName(i), "DejaVu Sans") == 0;
  EXPECT_TRUE(found);
  EXPECT_EQ(CRV_GetFontFamilyName(n), nullptr);
  EXPECT_EQ(CRV_GetFontFamilyName(-1), nullptr);
}

// ---- Clips ------------------------------------------------------------------

struct Png {
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0;
  // libpng leaves these three untouched when the file has no pHYs chunk, so a unit of -1 after
  // reading means that no resolution was stored.
  png_uint_32 resX = 0, resY = 0;
  int unit = -1;
  std::vector<uint8_t> pixels;
};

// Reads the rows without any conversion into four bytes per pixel, which is the layout of 8-bit
// RGBA. Depth and colour type are returned so the caller can check that this layout applies.
bool ReadPng(const fs::path& file, Png& out) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  // libpng reports errors by jumping back here with a nonzero value. The block is then skipped, ok
  // stays false, and the cleanup below still runs.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.depth = png_get_bit_depth(png, info);
    out.colour = png_get_color_type(png, info);
    png_get_pHYs(png, info, &out.resX, &out.resY, &out.unit);
    out.pixels.resize(size_t(out.width) * out.height * 4);
    std::vector<png_bytep> rows(out.height);
    for (png_uint_32 y = 0; y < out.height; ++y) rows[y] = out.pixels.data() + y * out.width * 4;
    png_read_image(png, rows.data());
    ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return ok;
}

class ClipsTest : public TextToolTest {
 protected:
  void SetUp() override {
    TextToolTest::SetUp();
    // The process id keeps test processes running side by side out of each other's folders.
    // Removing the folder first clears leftovers from a run that had the same id.
    dir_ = fs::temp_directory_path() / ("corvane-clips-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    TextToolTest::TearDown();
  }
  fs::path dir_;
};

TEST_F(ClipsTest, OneRgbaFilePerCharacterAsTallAsW) {
  int32_t wWidth = 0, wHeight = 0, emWidth = 0, unused = 0;
  const text::FontRequest& font = Engine().processing.text.textBrushFont;
  ASSERT_TRUE(text::MeasureLines(font, {U"W"}, wWidth, wHeight));
  ASSERT_TRUE(text::MeasureLines(font, {U"\u2031"}, emWidth, unused));  // per ten thousand sign
  // A symlink where a clip goes is replaced, its target left alone.
  std::ofstream(dir_ / "victim") << "keep";
  fs::create_symlink(dir_ / "victim", dir_ / "clip0.png");
  const std::string folder = dir_.string() + "/";  // a trailing separator is not doubled
  CRV_SetLastError("");
  CRV_BuildTextBrushClips(10, 200, 30, "a\xC3\xA9 W", folder.c_str());
  EXPECT_STREQ(CRV_GetLastError(), "");
  std::ifstream victim(dir_ / "victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
  EXPECT_FALSE(fs::is_symlink(dir_ / "clip0.png"));
  int files = 0;
  // The symlink's target is left out of the count, so a leftover temporary file would raise the
  // total above four.
  for (const auto& e : fs::directory_iterator(dir_)) files += e.path().filename() != "victim";
  EXPECT_EQ(files, 4);  // four characters, no temporaries left
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Png png;
    ASSERT_TRUE(ReadPng(dir_ / ("clip" + std::to_string(i) + ".png"), png));
    // A tile is one and a half times the width of W, with integer division: a W of 23 pixels gives
    // 23 + 11 = 34.
    EXPECT_EQ(png.width, png_uint_32(wWidth + wWidth / 2));
    EXPECT_EQ(png.height, png_uint_32(wHeight));
    EXPECT_EQ(png.depth, 8);
    EXPECT_EQ(png.colour, PNG_COLOR_TYPE_RGBA);
    // 3937 pixels per metre is 100 dots per inch, since 3937 * 0.0254 is just under 100.
    EXPECT_EQ(png.resX, 3937u);
    EXPECT_EQ(png.resY, 3937u);
    EXPECT_EQ(png.unit, PNG_RESOLUTION_METER);
    int ink = 0;
    for (size_t p = 0; p < png.pixels.size(); p += 4) {
      if (png.pixels[p + 3] == 0) continue;
      ++ink;
      EXPECT_EQ((std::vector<int>{png.pixels[p], png.pixels[p + 1], png.pixels[p + 2]}),
                (std::vector<int>{10, 200, 30}));
    }
    EXPECT_EQ(ink == 0, i == 2);  // the space is a blank, valid tile
  }
  // A character wider than 1.5 W widens its own tile.
  ASSERT_GT(emWidth, wWidth + wWidth / 2);
  CRV_BuildTextBrushClips(0, 0, 0, "\xE2\x80\xB1", dir_.c_str());
  Png wide;
  ASSERT_TRUE(ReadPng(dir_ / "clip0.png", wide));
  EXPECT_EQ(wide.width, png_uint_32(emWidth));
}

TEST_F(ClipsTest, LimitsAndFailuresStopWithAReason) {
  std::string many;
  // Two-byte characters show that the limit counts characters and not bytes. 4097 is one over, and
  // the folder must stay empty, so the refusal comes before any clip is written.
  for (int i = 0; i < 4097; ++i) many += "\xC3\xA9";  // 4097 characters, 8194 bytes
  CRV_BuildTextBrushClips(0, 0, 0, many.c_str(), dir_.c_str());
  EXPECT_STREQ(CRV_GetLastError(), "BuildTextBrushClips: more than 4096 characters");
  EXPECT_TRUE(fs::is_empty(dir_));
  CRV_BuildTextBrushClips(0, 0, 0, "ab", (dir_ / "missing").c_str());
  EXPECT_STREQ(CRV_GetLastError(), "BuildTextBrushClips: clip file not written");
  CRV_SetLastError("");
  // Empty text is not an error: no clip is written and the last error stays empty.
  CRV_BuildTextBrushClips(0, 0, 0, "", dir_.c_str());
  EXPECT_STREQ(CRV_GetLastError(), "");
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
