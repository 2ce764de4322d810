// Shaping (HarfBuzz) and the coverage of laid-out lines.
#include <algorithm>
#include <memory>

#include "platform/text/faces.h"

namespace crv::platform::text {
namespace {

// 1/64 pixel to whole pixels, halves upwards: 31 gives 0, 32 gives 1, -32 gives 0 and -33 gives
// -1.
int64_t Round26(int64_t v) { return (v + 32) >> 6; }

bool Neutral(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Runs of one script: neutral characters (spaces, digits, punctuation,
// combining marks) join the run they sit in, or the first run when they lead.
struct Run {
  size_t start, end;
  hb_script_t script;
};
// A run is closed only when a different real script appears. For '1', 'a', space and two Hebrew
// letters, the digit waits for 'a' and the space stays with it, giving Latin 0..3 and Hebrew 3..5.
std::vector<Run> ScriptRuns(std::u32string_view line) {
  std::vector<Run> runs;
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  hb_script_t current = HB_SCRIPT_INVALID;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const hb_script_t s = hb_unicode_script(uf, hb_codepoint_t(line[i]));
    if (Neutral(s) || s == current) continue;
    if (current != HB_SCRIPT_INVALID) {
      runs.push_back({start, i, current});
      start = i;
    }
    current = s;
  }
  // A line of neutral characters alone becomes one run that still carries HB_SCRIPT_INVALID; Shape
  // turns that into HB_SCRIPT_COMMON.
  if (!line.empty()) runs.push_back({start, line.size(), current});
  return runs;
}

struct BufferDeleter {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

// One buffer serves the runs in turn, while the pen carries on from run to run, so positions count
// from the line's origin.
void Shape(Face& face, std::u32string_view line, std::vector<ShapedGlyph>& out) {
  out.clear();
  if (line.empty()) return;
  std::unique_ptr<hb_buffer_t, BufferDeleter> buf(hb_buffer_create());
  const auto* text = reinterpret_cast<const uint32_t*>(line.data());
  int64_t penX = 0, penY = 0;
  for (const Run& run : ScriptRuns(line)) {
    // Clearing also resets script, direction and language, so they are set again for each run
    // below.
    hb_buffer_clear_contents(buf.get());
    // The whole line is passed with the run as a range in it: HarfBuzz then sees the neighbouring
    // characters as context, and clusters index the line, not the run.
    hb_buffer_add_utf32(buf.get(), text, int(line.size()), unsigned(run.start),
                        int(run.end - run.start));
    const hb_script_t script = run.script == HB_SCRIPT_INVALID ? HB_SCRIPT_COMMON : run.script;
    hb_direction_t dir = hb_script_get_horizontal_direction(script);
    // HarfBuzz gives no horizontal direction for scripts written either way, yet shaping needs a
    // valid one.
    if (dir == HB_DIRECTION_INVALID) dir = HB_DIRECTION_LTR;
    hb_buffer_set_script(buf.get(), script);
    hb_buffer_set_direction(buf.get(), dir);
    hb_buffer_set_language(buf.get(), hb_language_get_default());
    hb_shape(face.shaper, buf.get(), nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), nullptr);
    for (unsigned i = 0; i < n; ++i) {
      ShapedGlyph g;
      g.glyph = info[i].codepoint;
      g.cluster = info[i].cluster;
      // The offset shifts this glyph alone; the pen moves by the advance. Right-to-left runs need
      // no special case, since HarfBuzz returns their glyphs in visual order.
      g.x = int32_t(penX + pos[i].x_offset);
      g.y = int32_t(penY + pos[i].y_offset);
      g.advanceX = pos[i].x_advance;
      out.push_back(g);
      penX += pos[i].x_advance;
      penY += pos[i].y_advance;
    }
  }
}

int64_t PenEnd(const std::vector<ShapedGlyph>& glyphs) {
  return glyphs.empty() ? 0 : int64_t(glyphs.back().x) + glyphs.back().advanceX;
}

// A glyph bitmap or bar placed in target coordinates.
struct Placed {
  const GlyphBitmap* bitmap;  // null: a solid bar
  int64_t left, top, right, bottom;
};

// a over b for coverages: a + b - a * b / 255.
inline uint8_t Over(uint8_t a, uint8_t b) { return uint8_t(a + b - (a * b + 127) / 255); }

}  // namespace

bool ShapeLine(const FontRequest& request, std::u32string_view line,
               std::vector<ShapedGlyph>& out) {
  Face* face = FaceFor(request);
  if (face == nullptr) return false;
  Shape(*face, line, out);
  return true;
}

// Works in three steps: place glyphs and bars, find the box they cover inside the clip, then blend
// into a plane of just that size.
bool RenderLines(const FontRequest& request, const std::vector<std::u32string>& lines, int32_t x,
                 int32_t y, const Rect& clip, Render mode, Coverage& out) {
  out = Coverage{};
  Face* face = FaceFor(request);
  if (face == nullptr) return false;
  // Holds pointers into the face's glyph map while later Glyph calls may add to it. An
  // unordered_map keeps its values in place when it grows, but removing entries during this call
  // would leave them dangling.
  std::vector<Placed> placed;
  std::vector<ShapedGlyph> glyphs;
  // Starts inside out, with left at the clip's right edge and so on, so it stays empty if nothing
  // is placed.
  int64_t inkL = clip.right, inkT = clip.bottom, inkR = clip.left, inkB = clip.top;
  // Generous room for ink hanging below a line: with ascender 15, line height 19 and size 16 it is
  // 19 + 32 = 51 pixels from the line's top.
  const int64_t maxBelow = std::max(face->ascender, face->lineHeight) + 2 * request.pixelSize;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int64_t top = int64_t(y) + int64_t(i) * face->lineHeight;
    // Lines run downwards, so the rest can be dropped too; one pixel size is allowed for ink
    // rising above the line's top.
    if (top - request.pixelSize >= clip.bottom) break;
    if (top + maxBelow < clip.top) continue;  // wholly above the clip
    const int64_t baseline = top + face->ascender;
    Shape(*face, lines[i], glyphs);
    for (const ShapedGlyph& g : glyphs) {
      const GlyphBitmap* b = face->Glyph(g.glyph, mode);
      if (b == nullptr || b->width == 0 || b->height == 0) continue;
      // HarfBuzz's y and the bitmap's top grow upwards while target rows grow downwards, so both
      // are subtracted: baseline 115, y 128 (2 pixels) and top 10 give row 103.
      const int64_t l = x + Round26(g.x) + b->left, t = baseline - Round26(g.y) - b->top;
      placed.push_back({b, l, t, l + b->width, t + b->height});
    }
    if (request.underline && !glyphs.empty()) {
      const int64_t t = baseline + face->underlineOffset;
      placed.push_back({nullptr, x, t, x + Round26(PenEnd(glyphs)), t + face->underlineThickness});
    }
  }
  for (const Placed& p : placed) {
    // Edges beyond the clip count as the clip's own: with a clip of 0..100, a glyph at -5..8
    // contributes 0..8.
    inkL = std::min(inkL, std::max<int64_t>(p.left, clip.left));
    inkT = std::min(inkT, std::max<int64_t>(p.top, clip.top));
    inkR = std::max(inkR, std::min<int64_t>(p.right, clip.right));
    inkB = std::max(inkB, std::min<int64_t>(p.bottom, clip.bottom));
  }
  // Nothing visible still counts as success, with an empty coverage.
  if (inkR <= inkL || inkB <= inkT) return true;
  out.ink = {int32_t(inkL), int32_t(inkT), int32_t(inkR), int32_t(inkB)};
  const int64_t w = inkR - inkL;
  out.alpha.assign(size_t(w * (inkB - inkT)), 0);
  for (const Placed& p : placed) {
    const int64_t x0 = std::max(p.left, inkL), x1 = std::min(p.right, inkR);
    const int64_t y0 = std::max(p.top, inkT), y1 = std::min(p.bottom, inkB);
    for (int64_t yy = y0; yy < y1; ++yy) {
      uint8_t* dst = out.alpha.data() + (yy - inkT) * w + (x0 - inkL);
      if (p.bitmap == nullptr) {
        std::fill(dst, dst + (x1 - x0), uint8_t(255));
        continue;
      }
      // Skips the rows and columns cut off by the ink box: a glyph at -5 with the box starting at
      // 0 is read from its column 5.
      const uint8_t* src = p.bitmap->alpha.data() + (yy - p.top) * p.bitmap->width + (x0 - p.left);
      for (int64_t k = 0; k < x1 - x0; ++k)
        if (src[k] != 0) dst[k] = Over(src[k], dst[k]);
    }
  }
  return true;
}

bool MeasureLines(const FontRequest& request, const std::vector<std::u32string>& lines,
                  int32_t& width, int32_t& height) {
  width = height = 0;
  Face* face = FaceFor(request);
  if (face == nullptr) return false;
  std::vector<ShapedGlyph> glyphs;
  int64_t widest = 0;
  for (const std::u32string& line : lines) {
    Shape(*face, line, glyphs);
    int64_t right = Round26(PenEnd(glyphs));
    for (const ShapedGlyph& g : glyphs) {
      const GlyphBitmap* b = face->Glyph(g.glyph, Render::kSmooth);
      // Ink can reach past the advance, as with slanted letters, while trailing spaces have
      // advance but no ink, so the larger counts. Measuring uses smooth bitmaps whatever mode is
      // drawn later.
      if (b != nullptr && b->width > 0) right = std::max(right, Round26(g.x) + b->left + b->width);
    }
    widest = std::max(widest, right);
  }
  width = int32_t(std::min<int64_t>(widest, INT32_MAX));
  height = int32_t(std::min<int64_t>(int64_t(face->lineHeight) * int64_t(lines.size()), INT32_MAX));
  return true;
}

}  // namespace crv::platform::text
