// FreeType faces with their HarfBuzz fonts and a per-face glyph cache.
#include "platform/text/faces.h"

#include FT_SYNTHESIS_H
#include <hb-ft.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace crv::platform::text {
namespace {

// Bounds of the caches: a host that cycles through many fonts or scripts
// starts again from empty rather than growing without end.
constexpr size_t kMaxFaces = 16;
constexpr size_t kMaxGlyphsPerFace = 8192;

// Created by the first OpenFace() and released by ResetFaces(); the cached faces depend on it.
FT_Library gLibrary = nullptr;

using FaceKey = std::tuple<std::string, int32_t, int32_t, bool, int32_t, int32_t, int32_t, int32_t>;

// Copes with half-built faces, since OpenFace() returns early on errors. The shaper goes first
// because it refers to the FreeType face.
struct FaceDeleter {
  void operator()(Face* f) const {
    if (f->shaper) hb_font_destroy(f->shaper);
    if (f->face) FT_Done_Face(f->face);
    delete f;
  }
};
std::map<FaceKey, std::unique_ptr<Face, FaceDeleter>> gFaces;

// Rounds 26.6 fixed point to whole pixels: 100, about 1.56 pixels, gives 132 >> 6 = 2.
int32_t Round26(FT_Pos v) { return int32_t((v + 32) >> 6); }

// A fresh face at the pixel size, or null.
std::unique_ptr<Face, FaceDeleter> OpenFace(const MatchedFont& font) {
  if (gLibrary == nullptr && FT_Init_FreeType(&gLibrary) != 0) {
    gLibrary = nullptr;
    return nullptr;
  }
  std::unique_ptr<Face, FaceDeleter> f(new Face);
  if (FT_New_Face(gLibrary, font.file.c_str(), font.index, &f->face) != 0) {
    f->face = nullptr;
    return nullptr;
  }
  if (FT_Set_Pixel_Sizes(f->face, 0, FT_UInt(font.pixelSize)) != 0) return nullptr;
  f->embolden = font.embolden;
  // Shapes and advances stay upright; only the outlines take the transform.
  FT_Matrix m{font.xx, font.xy, font.yx, font.yy};
  // 0x10000 is 1.0 in 16.16 fixed point, so an identity matrix sets no transform.
  if (m.xx != 0x10000 || m.xy != 0 || m.yx != 0 || m.yy != 0x10000)
    FT_Set_Transform(f->face, &m, nullptr);
  const FT_Size_Metrics& sm = f->face->size->metrics;
  f->ascender = Round26(sm.ascender);
  f->lineHeight = Round26(sm.height);
  if (f->lineHeight <= 0) f->lineHeight = std::max(1, Round26(sm.ascender - sm.descender));
  if (FT_IS_SCALABLE(f->face)) {
    const FT_Pos pos = FT_MulFix(f->face->underline_position, sm.y_scale);
    const FT_Pos thick = FT_MulFix(f->face->underline_thickness, sm.y_scale);
    f->underlineThickness = std::max(1, Round26(thick));
    // FreeType gives the middle of the line, negative below the baseline. Taking off half the
    // thickness yields the top edge: 3 pixels down and 2 thick gives 2.
    f->underlineOffset = Round26(-pos) - f->underlineThickness / 2;
  } else {
    f->underlineThickness = std::max(1, font.pixelSize / 14);
    f->underlineOffset = std::max(1, font.pixelSize / 10);
  }
  f->shaper = hb_ft_font_create_referenced(f->face);
  if (f->shaper == nullptr) return nullptr;
  return f;
}

// Copies FreeType's bitmap into 8-bit coverage (1-bit rows expanded to 0/255,
// colour glyphs by their alpha).
bool CopyBitmap(const FT_Bitmap& b, GlyphBitmap& out) {
  out.width = int32_t(b.width);
  out.height = int32_t(b.rows);
  out.alpha.assign(size_t(out.width) * size_t(out.height), 0);
  for (int32_t y = 0; y < out.height; ++y) {
    // Rows are stepped by the pitch, which may include padding beyond the width.
    const uint8_t* row = b.buffer + int64_t(y) * b.pitch;
    uint8_t* dst = out.alpha.data() + size_t(y) * size_t(out.width);
    for (int32_t x = 0; x < out.width; ++x) {
      switch (b.pixel_mode) {
        case FT_PIXEL_MODE_GRAY:
          dst[x] = row[x];
          break;
        case FT_PIXEL_MODE_MONO:
          // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
          dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          break;
        case FT_PIXEL_MODE_BGRA:
          dst[x] = row[x * 4 + 3];
          break;
        default:
          return false;
      }
    }
  }
  return true;
}

}  // namespace

// Looks in the cache first and renders on a miss. A failure returns null and stores nothing, so
// the next call tries again. Don't keep the pointer across later calls, because a full cache is
// emptied as a whole.
const GlyphBitmap* Face::Glyph(uint32_t glyph, Render mode) {
  // Bit 32 lies above the glyph number, so the plain and smooth forms of a glyph are cached
  // separately.
  const uint64_t key = uint64_t(glyph) | (mode == Render::kPlain ? uint64_t(1) << 32 : 0);
  auto found = glyphs.find(key);
  if (found != glyphs.end()) return &found->second;
  if (glyphs.size() >= kMaxGlyphsPerFace) glyphs.clear();
  const bool smooth = mode == Render::kSmooth;
  FT_Int32 flags = FT_LOAD_DEFAULT | (smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  if (FT_HAS_COLOR(face)) flags |= FT_LOAD_COLOR;
  if (FT_Load_Glyph(face, glyph, flags) != 0) return nullptr;
  // Must happen between loading and rendering, as it changes the loaded glyph that is then drawn.
  if (embolden) FT_GlyphSlot_Embolden(face->glyph);
  if (FT_Render_Glyph(face->glyph, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
    return nullptr;
  GlyphBitmap g;
  g.left = face->glyph->bitmap_left;
  g.top = face->glyph->bitmap_top;
  if (!CopyBitmap(face->glyph->bitmap, g)) return nullptr;
  return &glyphs.emplace(key, std::move(g)).first->second;
}

// The key covers the font properties that OpenFace() uses, so differing sizes or transforms get
// faces of their own. The cache keeps ownership, and a miss on a full cache destroys the faces
// handed out before.
Face* FaceFor(const MatchedFont& font) {
  FaceKey key{font.file, font.index, font.pixelSize, font.embolden,
              font.xx,   font.xy,    font.yx,        font.yy};
  auto found = gFaces.find(key);
  if (found != gFaces.end()) return found->second.get();
  if (gFaces.size() >= kMaxFaces) gFaces.clear();
  auto face = OpenFace(font);
  if (!face) return nullptr;
  return gFaces.emplace(std::move(key), std::move(face)).first->second.get();
}

// Sizes out of range are refused before any matching is done.
Face* FaceFor(const FontRequest& request) {
  if (request.pixelSize < 1 || request.pixelSize > kMaxPixelSize) return nullptr;
  MatchedFont font;
  if (!MatchFont(request, font)) return nullptr;
  return FaceFor(font);
}

// Faces must go before the library, since closing it frees its remaining faces and the deleter
// would then free them again. The null lets the next OpenFace() start afresh.
void ResetFaces() {
  gFaces.clear();
  if (gLibrary != nullptr) FT_Done_FreeType(gLibrary);
  gLibrary = nullptr;
}

}  // namespace crv::platform::text
