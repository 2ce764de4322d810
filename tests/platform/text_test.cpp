// The text layer under a test-owned fontconfig that lists only DejaVu.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "support/dejavu_fonts.h"

namespace {

namespace text = crv::platform::text;

// Runs the text layer on a fixed font set and compares its parsing, matching, shaping and
// rendering with hand-worked values or with HarfBuzz called directly. The fonts go in once before
// the first test and come out after the last, so every test here relies on that suite setup. Most
// tests turn a fontconfig pattern into a request, then pass the request to matching, shaping,
// measuring or rendering. Rendered results are judged by their ink box and alpha bytes, not by
// stored images.
class TextLayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fonts_.Install(); }
  static void TearDownTestSuite() { fonts_.Remove(); }
  static text::FontRequest Font(const char* pattern) {
    text::FontRequest r;
    // EXPECT rather than ASSERT, because a gtest ASSERT can only return from a void function.
    // After a failed parse the caller still gets r and carries on.
    EXPECT_EQ(text::ParseFontPattern(pattern, r), text::ParseResult::kOk) << pattern;
    return r;
  }
  // Static because the suite-level hooks are static and the one instance is shared by all tests of
  // the fixture.
  static crv_test::DejaVuFonts fonts_;
};
crv_test::DejaVuFonts TextLayerTest::fonts_;

TEST_F(TextLayerTest, FamiliesAreTheTestsOwn) {
  const std::vector<std::string> families = text::ListFamilies();
  EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  for (const std::string& f : families) EXPECT_EQ(f.rfind("DejaVu", 0), 0u) << f;
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
}

TEST_F(TextLayerTest, PatternsGiveSizeStyleAndFile) {
  struct Case {
    const char* pattern;
    text::ParseResult result;
    int32_t pixels;
    bool bold, italic, underline;
    // Rows that expect a parse error leave this null; the loop skips them before reading it.
    const char* file;  // file name the match ends with
  };
  // The accepted rows show that a fractional size becomes whole pixels (12.4 gives 12) and that
  // 2000 is still allowed. The rejected rows show 2001, 0 and a non-numeric size all giving the
  // same result.
  const Case cases[] = {
      {"DejaVu Sans:bold:pixelsize=48", text::ParseResult::kOk, 48, true, false, false,
       "DejaVuSans-Bold.ttf"},
      {"DejaVu Serif:italic:pixelsize=20:underline", text::ParseResult::kOk, 20, false, true, true,
       "DejaVuSerif-Italic.ttf"},
      {"DejaVu Sans Mono:pixelsize=12.4:underline=false", text::ParseResult::kOk, 12, false, false,
       false, "DejaVuSansMono.ttf"},
      {"DejaVu Sans:pixelsize=2000", text::ParseResult::kOk, 2000, false, false, false,
       "DejaVuSans.ttf"},
      {"DejaVu Sans:pixelsize=2001", text::ParseResult::kSizeOutOfRange},
      {"DejaVu Sans:pixelsize=0", text::ParseResult::kSizeOutOfRange},
      {"DejaVu Sans:pixelsize=abc", text::ParseResult::kSizeOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    text::FontRequest r;
    ASSERT_EQ(text::ParseFontPattern(c.pattern, r), c.result);
    if (c.result != text::ParseResult::kOk) continue;
    EXPECT_EQ(r.pattern, c.pattern);
    EXPECT_EQ(r.pixelSize, c.pixels);
    EXPECT_EQ(r.bold, c.bold);
    EXPECT_EQ(r.italic, c.italic);
    EXPECT_EQ(r.underline, c.underline);
    text::MatchedFont m;
    ASSERT_TRUE(text::MatchFont(r, m));
    // The leading slash makes the comparison cover the whole file name, so a longer name with the
    // same ending does not pass. The size check below has to come first: with a shorter path the
    // subtraction would wrap and compare would throw.
    const std::string end = std::string("/") + c.file;
    EXPECT_TRUE(m.file.size() > end.size() &&
                m.file.compare(m.file.size() - end.size(), end.size(), end) == 0)
        << m.file;
  }
  text::FontRequest r;
  EXPECT_EQ(text::ParseFontPattern(std::string(1024, 'a'), r), text::ParseResult::kTooLong);
}

// HarfBuzz run directly on the matched file: glyphs and pen positions.
std::vector<text::ShapedGlyph> ShapeDirectly(const text::FontRequest& r, const std::u32string& s) {
  text::MatchedFont m;
  EXPECT_TRUE(text::MatchFont(r, m));
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  EXPECT_EQ(FT_New_Face(lib, m.file.c_str(), m.index, &face), 0);
  // A width of 0 means the same as the height. The size must be set before the HarfBuzz font is
  // created, since that font takes its scale from the face at creation.
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(r.pixelSize));
  hb_font_t* font = hb_ft_font_create_referenced(face);
  hb_buffer_t* buf = hb_buffer_create();
  // The whole string is added from offset 0, so each cluster value starts as the index of a code
  // point in s.
  hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(s.data()), int(s.size()), 0,
                      int(s.size()));
  // Shaping needs a direction and a script; both are derived from the text here, which makes
  // Hebrew and Arabic run right to left.
  hb_buffer_guess_segment_properties(buf);
  hb_shape(font, buf, nullptr, 0);
  unsigned n = 0;
  // Both arrays belong to the buffer, so their values are copied into out before the buffer is
  // destroyed.
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
  std::vector<text::ShapedGlyph> out;
  int32_t pen = 0;
  for (unsigned i = 0; i < n; ++i) {
    // The offset shifts only this glyph, while the advance moves the pen for the ones after it.
    // With zero offsets, advances of 10 and 12 put the third glyph at x = 22.
    out.push_back({info[i].codepoint, info[i].cluster, pen + pos[i].x_offset, pos[i].y_offset,
                   pos[i].x_advance});
    pen += pos[i].x_advance;
  }
  hb_buffer_destroy(buf);
  hb_font_destroy(font);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return out;
}

TEST_F(TextLayerTest, LinesShapeAsHarfBuzzSays) {
  const text::FontRequest font = Font("DejaVu Sans:pixelsize=40");
  struct Case {
    const char* what;
    std::u32string s;
  };
  const Case cases[] = {
      {"Hebrew, right to left", U"\u05E9\u05DC\u05D5\u05DD"},
      {"Arabic, joined forms", U"\u0633\u0644\u0627\u0645"},
      {"combining acute on e", U"e\u0301"},
      {"kerning pair", U"AVA"},
      {"ligature", U"ffi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<text::ShapedGlyph> ours;
    ASSERT_TRUE(text::ShapeLine(font, c.s, ours));
    const std::vector<text::ShapedGlyph> direct = ShapeDirectly(font, c.s);
    // Must stop the test on a mismatch, because the loop below indexes both vectors with the same
    // i.
    ASSERT_EQ(ours.size(), direct.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_EQ(ours[i].glyph, direct[i].glyph) << i;
      EXPECT_EQ(ours[i].cluster, direct[i].cluster) << i;
      EXPECT_EQ(ours[i].x, direct[i].x) << i;
      EXPECT_EQ(ours[i].y, direct[i].y) << i;
    }
  }
  // What HarfBuzz says, spelled out: the Hebrew line comes out in visual
  // order (last character first) and the mark composes with its base.
  std::vector<text::ShapedGlyph> g;
  ASSERT_TRUE(text::ShapeLine(font, U"\u05E9\u05DC\u05D5\u05DD", g));
  // The clusters are input indexes, so 3 is the last of the four letters and 0 the first.
  EXPECT_EQ(g.front().cluster, 3u);
  EXPECT_EQ(g.back().cluster, 0u);
  ASSERT_TRUE(text::ShapeLine(font, U"e\u0301", g));
  std::vector<text::ShapedGlyph> precomposed;
  ASSERT_TRUE(text::ShapeLine(font, U"\u00E9", precomposed));
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].glyph, precomposed[0].glyph);
}

TEST_F(TextLayerTest, CoverageStaysInItsInkBoxAndTheClip) {
  const text::FontRequest font = Font("DejaVu Sans:pixelsize=30:underline");
  const std::vector<std::u32string> lines = {U"Wjg\u00C5", U"fiq"};
  // The first clip has room for both lines, the second cuts into them, and the third ends at y =
  // 3, above the text's top at y = 15, so it may leave no ink at all.
  const text::Rect clips[] = {{0, 0, 400, 400}, {12, 20, 50, 60}, {-5, -5, 3, 3}};
  for (const text::Rect& clip : clips) {
    for (text::Render mode : {text::Render::kSmooth, text::Render::kPlain}) {
      text::Coverage cov;
      ASSERT_TRUE(text::RenderLines(font, lines, 10, 15, clip, mode, cov));
      if (cov.ink.Empty()) continue;
      // Allows a glyph to overhang the origin x = 10 by up to one 30 px size, down to -20. All
      // three clips start to the right of that, so clip.left is the bound that applies.
      EXPECT_GE(cov.ink.left, std::max(clip.left, 10 - 30));
      EXPECT_GE(cov.ink.top, clip.top);
      EXPECT_LE(cov.ink.right, clip.right);
      EXPECT_LE(cov.ink.bottom, clip.bottom);
      // Right and bottom are exclusive, and alpha holds one byte per pixel of the ink box with no
      // row padding.
      ASSERT_EQ(cov.alpha.size(),
                size_t(cov.ink.right - cov.ink.left) * size_t(cov.ink.bottom - cov.ink.top));
      bool partial = false;
      for (uint8_t a : cov.alpha) {
        partial = partial || (a != 0 && a != 255);
        if (mode == text::Render::kPlain) EXPECT_TRUE(a == 0 || a == 255) << int(a);
      }
      // Intermediate alpha is demanded only with the widest clip; a small one need not contain a
      // softened edge.
      if (mode == text::Render::kSmooth && clip.right == 400) EXPECT_TRUE(partial);
    }
  }
  // The first line's top sits at y: nothing above it (the ascender covers
  // Latin capitals), and two lines take twice the line height.
  text::Coverage cov;
  ASSERT_TRUE(
      text::RenderLines(font, {U"HIj"}, 0, 15, {0, 0, 400, 400}, text::Render::kPlain, cov));
  EXPECT_GE(cov.ink.top, 15);
  int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  ASSERT_TRUE(text::MeasureLines(font, {U"HIj"}, w1, h1));
  ASSERT_TRUE(text::MeasureLines(font, {U"HIj", U"H"}, w2, h2));
  EXPECT_EQ(h2, 2 * h1);
  // The width is that of the widest line, so adding the narrower "H" leaves it unchanged.
  EXPECT_EQ(w2, w1);
  EXPECT_LE(cov.ink.bottom, 15 + h1);
  EXPECT_LE(cov.ink.right, w1);
}

// fontconfig's transform (synthetic oblique) leans the outlines only: the
// shaping and the advances stay those of the upright font.
TEST_F(TextLayerTest, TransformLeansGlyphsNotAdvances) {
  const text::FontRequest upright = Font("DejaVu Sans:pixelsize=40");
  const text::FontRequest leaning = Font("DejaVu Sans:pixelsize=40:matrix=1 0.4 0 1");
  text::MatchedFont m;
  ASSERT_TRUE(text::MatchFont(leaning, m));
  // 0.4 * 65536 = 26214.4, which is stored as 26214.
  EXPECT_EQ(m.xy, 26214);  // 0.4 in 16.16
  std::vector<text::ShapedGlyph> a, b;
  ASSERT_TRUE(text::ShapeLine(upright, U"lll", a));
  ASSERT_TRUE(text::ShapeLine(leaning, U"lll", b));
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].x, b[i].x);
  // The stem of "l": leftmost ink of its top row against its bottom row.
  const auto lean = [](const text::FontRequest& f) {
    text::Coverage cov;
    // Starting at x = 20 keeps the glyph away from the clip's left edge, which could otherwise cut
    // off ink and falsify the lean.
    EXPECT_TRUE(text::RenderLines(f, {U"l"}, 20, 0, {0, 0, 200, 200}, text::Render::kPlain, cov));
    const int32_t w = cov.ink.right - cov.ink.left, h = cov.ink.bottom - cov.ink.top;
    // Gives the first inked column of a row of the ink box, or w when the row has none.
    const auto left = [&](int32_t row) {
      for (int32_t x = 0; x < w; ++x)
        if (cov.alpha[size_t(row) * w + x] != 0) return x;
      return w;
    };
    // Positive when the top of the stem lies to the right of its foot.
    return left(0) - left(h - 1);
  };
  EXPECT_EQ(lean(upright), 0);
  // 0.4 * 29 is about 11.6 px, so a bound of 8 leaves room for rounding to whole pixels.
  EXPECT_GT(lean(leaning), 8);  // 0.4 of a stem about 29 px tall
}

TEST_F(TextLayerTest, SyntheticBoldWidensTheInk) {
  const auto ink = [](const char* pattern) {
    text::Coverage cov;
    EXPECT_TRUE(text::RenderLines(Font(pattern), {U"llll"}, 0, 0, {0, 0, 300, 100},
                                  text::Render::kPlain, cov));
    int n = 0;
    // Counts inked pixels, so thicker stems raise the figure even where the ink box barely grows.
    for (uint8_t a : cov.alpha) n += a != 0;
    return n;
  };
  text::MatchedFont m;
  ASSERT_TRUE(text::MatchFont(Font("DejaVu Sans:pixelsize=40:embolden=true"), m));
  EXPECT_TRUE(m.embolden);
  // Asks for more than a tenth of extra ink: if the regular text had 500 inked pixels, the
  // emboldened one would need over 550.
  EXPECT_GT(ink("DejaVu Sans:pixelsize=40:embolden=true"),
            ink("DejaVu Sans:pixelsize=40") * 11 / 10);
}

}  // namespace
