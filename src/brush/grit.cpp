#include "brush/grit.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "brush/tip_image.h"
#include "brush/tool_settings.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "core/rng.h"
#include "platform/effects/effects.h"
#include "platform/imaging/overlay.h"

namespace crv::brush {
namespace {

bool PatternsExist() {
  for (uint8_t* p : Engine().brush.gritPatterns)
    if (p == nullptr) return false;
  return true;
}

int64_t PatternBytes() {
  const int64_t side = int64_t(Engine().core.maxBrushSize) + kGritMargin;
  return side * side;
}

// The script path: the script tiled over 600 x 600 and made grey. `loaded`
// tells whether the script loaded (then the image path is not tried).
Block ScriptGrey(const char* source, bool& loaded) {
  namespace fx = platform::effects;
  fx::EffectScript script;
  loaded = fx::LoadEffectScript(source, script);
  if (!loaded) return nullptr;
  uint8_t header[fx::kHeaderBytes];
  fx::WriteScriptHeader(script, header);
  int32_t w, h;
  std::memcpy(&w, header + fx::kHeaderWidthOffset, 4);
  std::memcpy(&h, header + fx::kHeaderHeightOffset, 4);
  const int32_t side = kGritTextureSide;
  Block image(core::x_NewCharUndoReduce(int64_t(w) * h * 4));
  Block tile(core::x_NewCharUndoReduce(int64_t(side) * side * 4));
  if (!image || !tile) return nullptr;
  if (!fx::RenderEffectScript(script, image.get())) return nullptr;
  SwapRedBlue(image.get(), int64_t(w) * h);
  std::memset(tile.get(), 0, size_t(side) * side * 4);
  for (int32_t x = 0; x < side; x += w)
    for (int32_t y = 0; y < side; y += h)
      platform::imaging::OverlayImage(tile.get(), side, side, 4, side * 4, image.get(), w, h,
                                      int64_t(w) * 4, x, y, 1.0);
  Block grey(core::x_NewCharUndoReduce(int64_t(side) * side));
  if (!grey) return nullptr;
  GreyFromRGBA32(tile.get(), int64_t(side) * side, grey.get());
  return grey;
}

}  // namespace

void BuildRandomGrit() {
  BrushState& b = Engine().brush;
  const core::CoreState& c = Engine().core;
  const core::RandArrayByte& tableA = c.table255;
  const core::RandArrayByte& tableB = c.table254;
  if (!PatternsExist() || tableA.data == nullptr || tableB.data == nullptr || tableA.length < 1 ||
      tableB.length < 1)
    return;
  const ToolSettings& t = b.tool;
  const int32_t W = c.maxBrushSize;
  const int32_t L = ClampedTipSize() + kGritMargin;
  // A cell larger than the pattern is the whole pattern; a negative one is one pixel.
  const int32_t n = std::clamp(t.gritCellSize, 1, L);
  const uint32_t N = uint32_t(tableA.length);
  const uint32_t stepA = N > uint32_t(2 * n) ? (N - 2 * uint32_t(n)) / 32767 : 0;
  const uint32_t stepB = N > uint32_t(n) ? (N - uint32_t(n)) / 32767 : 0;
  // Locals, so the byte stores below cannot make the compiler reload them.
  const int32_t cellThreshold = t.gritCellThreshold, dotThreshold = t.gritDotThreshold;
  for (int32_t p = 0; p < kGritPatterns; ++p) {
    b.gritCursor = {p, 0};
    uint8_t* pattern = b.gritPatterns[p];
    std::memset(pattern, 255, size_t(PatternBytes()));
    for (int32_t row0 = 0; row0 < L; row0 += n) {
      const uint32_t offsetA = uint32_t(core::Rand()) * stepA;
      const uint32_t offsetB = uint32_t(core::Rand()) * stepB;
      TableReader a{tableA.data, N, offsetA % N};
      TableReader bb{tableB.data, uint32_t(tableB.length), offsetB % uint32_t(tableB.length)};
      for (int32_t col0 = 0; col0 < L; col0 += n) {
        if (!(int32_t(a.Next()) < cellThreshold)) continue;
        const uint8_t v = bb.Next();
        const int32_t rows = std::min(n, L - row0), cols = std::min(n, L - col0);
        for (int32_t i = 0; i < rows; ++i) {
          uint8_t* out = pattern + int64_t(row0 + i) * W + col0;
          for (int32_t j = 0; j < cols; ++j) {
            // Select without a branch: u is random, so a branch would mispredict often.
            const uint8_t keep = uint8_t(-int32_t(!(int32_t(a.Next()) < dotThreshold)));
            out[j] = uint8_t((out[j] & keep) | (v & ~keep));
          }
        }
      }
    }
  }
  b.gritCountdown = t.drawingLength;
}

bool BuildTexturedGrit(const char* source) {
  BrushState& b = Engine().brush;
  if (!PatternsExist()) return false;
  bool scriptLoaded = false;
  int32_t w = kGritTextureSide, h = kGritTextureSide;
  Block grey = ScriptGrey(source, scriptLoaded);
  if (!scriptLoaded) {
    // The image path: the file's grey levels at its own size.
    RGBA32Image image;
    if (!ReadImageFileRGBA32(source, image)) return false;
    w = image.width;
    h = image.height;
    grey.reset(core::x_NewCharUndoReduce(int64_t(w) * h));
    if (!grey) return false;
    GreyFromRGBA32(image.pixels.get(), int64_t(w) * h, grey.get());
  }
  if (!grey) return false;
  const int32_t W = Engine().core.maxBrushSize;
  const int32_t L = ClampedTipSize() + kGritMargin;
  for (int32_t p = 0; p < kGritPatterns; ++p) {
    b.gritCursor = {p, 0};
    uint8_t* pattern = b.gritPatterns[p];
    std::memset(pattern, 255, size_t(PatternBytes()));
    const int32_t ox = w - L > 0 ? core::Rand() % (w - L) : 0;
    const int32_t oy = h - L > 0 ? core::Rand() % (h - L) : 0;
    // The L x L window at (ox, oy), clipped to the W x W pattern and to the texture.
    const int32_t rows = std::min({L, W, h - oy}), cols = std::min({L, W, w - ox});
    for (int32_t y = 0; y < rows; ++y)
      std::memcpy(pattern + int64_t(y) * W, grey.get() + int64_t(oy + y) * w + ox, size_t(cols));
  }
  b.gritCountdown = b.tool.drawingLength;
  return true;
}

}  // namespace crv::brush
