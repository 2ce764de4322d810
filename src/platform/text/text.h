// The text layer: fonts matched by fontconfig, shaped by HarfBuzz, rasterised
// by FreeType into a coverage plane the engine composites itself. The host
// chooses the font as a fontconfig pattern; nothing here reads the
// environment (fontconfig itself honours FONTCONFIG_FILE when it loads).
// Faces, shaping fonts and glyph bitmaps are cached per font file and pixel
// size for the life of the process. Nothing here throws except std::bad_alloc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crv::platform::text {

constexpr int32_t kMaxPixelSize = 2000;
constexpr size_t kMaxPatternLength = 1023;

// What a paint host's font choice carries: a fontconfig pattern (family,
// style, size, ...) plus the derived pixel size and style flags. `underline`
// is ours: fontconfig has no such property, so ":underline" is taken out of
// the pattern before fontconfig parses it.
struct FontRequest {
  std::string pattern;
  int32_t pixelSize = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

enum class ParseResult { kOk, kNotUnderstood, kTooLong, kSizeOutOfRange, kNoFont };

// Reads a pattern such as "DejaVu Sans:bold:pixelsize=48" into a request:
// the pixel size is fontconfig's after its default substitutions (a pattern
// without a size gets fontconfig's default), bold means weight >= bold,
// italic any slant other than roman.
ParseResult ParseFontPattern(std::string_view text, FontRequest& out);

// The font file a request resolves to.
struct MatchedFont {
  std::string file;
  int32_t index = 0;
  std::string family;
  int32_t pixelSize = 0;
  bool embolden = false;  // fontconfig asks for synthetic bold
  // fontconfig's glyph transform (synthetic oblique), 16.16 fixed point;
  // the identity when it gives none.
  int32_t xx = 0x10000, xy = 0, yx = 0, yy = 0x10000;
};
bool MatchFont(const FontRequest& request, MatchedFont& out);

// Every installed family name (first name of each font), sorted, no repeats.
std::vector<std::string> ListFamilies();

// One shaped glyph: the font's glyph index, the character it starts at (index
// into the line), and its pen position in 1/64 pixel from the line's origin
// (y grows upwards, as HarfBuzz gives it).
struct ShapedGlyph {
  uint32_t glyph = 0;
  uint32_t cluster = 0;
  int32_t x = 0, y = 0;
  int32_t advanceX = 0;
};
// Shapes one line (no line breaks inside): runs of one script each, each in
// its script's direction, placed left to right in text order. False when the
// font cannot be loaded.
bool ShapeLine(const FontRequest& request, std::u32string_view line, std::vector<ShapedGlyph>& out);

enum class Render { kSmooth, kPlain };

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool Empty() const { return right <= left || bottom <= top; }
};

// Coverage of drawn text: `ink` is the part of the target it covers (inside
// the clip), alpha holds ink.width x ink.height bytes, 0..255 (plain: 0 or 255).
struct Coverage {
  Rect ink;
  std::vector<uint8_t> alpha;
};

// Lays the lines out with the first line's top at (x, y) (its ascender below
// it), left-aligned at x, lines the font's line height apart, and rasterises
// them clipped to `clip`. An underlined request draws a bar under each line.
// False when the font cannot be loaded (coverage empty).
bool RenderLines(const FontRequest& request, const std::vector<std::u32string>& lines, int32_t x,
                 int32_t y, const Rect& clip, Render mode, Coverage& out);

// Size of the lines' layout: width is the widest line's advance or ink
// extent, whichever is larger; height is the line height times the lines.
bool MeasureLines(const FontRequest& request, const std::vector<std::u32string>& lines,
                  int32_t& width, int32_t& height);

// Drops the fontconfig configuration and every cache, so the next call loads
// the configuration afresh (used by tests that point fontconfig elsewhere).
void Reset();

}  // namespace crv::platform::text
