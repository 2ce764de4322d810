// Internal to the text layer: the fontconfig configuration and the cache of
// FreeType faces (one per font file, face index, pixel size and synthetic
// bold) with their HarfBuzz fonts and rasterised glyphs.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/text/text.h"

namespace crv::platform::text {

// The configuration loaded on first use (FcInitLoadConfigAndFonts); null
// when fontconfig cannot load one.
FcConfig* Config();
void ResetConfig();

// One glyph's coverage: `left` from the pen, `top` above the baseline.
struct GlyphBitmap {
  int32_t left = 0, top = 0;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> alpha;  // width x height, 0..255
};

struct Face {
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;
  bool embolden = false;
  // Metrics in whole pixels.
  int32_t ascender = 0;
  int32_t lineHeight = 0;
  int32_t underlineOffset = 0;  // from the baseline down to the bar's top
  int32_t underlineThickness = 1;
  std::unordered_map<uint64_t, GlyphBitmap> glyphs;

  // The glyph's bitmap, rasterised on first use; null when FreeType cannot
  // load or render it.
  const GlyphBitmap* Glyph(uint32_t glyph, Render mode);
};

// The face for a matched font, opened and sized on first use; null when
// FreeType cannot open or size it.
Face* FaceFor(const MatchedFont& font);
// The face a request resolves to (match, then FaceFor).
Face* FaceFor(const FontRequest& request);
void ResetFaces();

}  // namespace crv::platform::text
