// The text tool. The text is drawn on IPLSrcBuffer32 (refreshed from the
// current layer) and only the pixels it covers are written back through the
// selection: the coverage is composited in straight alpha, so no other pixel
// of the layer goes through an 8-bit or premultiplied round trip.
#include "processing/text_tool.h"

#include <algorithm>

#include "core/engine_state.h"
#include "core/errors.h"
#include "core/transfer.h"
#include "history/undo.h"
#include "processing/buffers.h"

namespace crv::processing {
namespace {

namespace text = platform::text;

// Draws the text into the source buffer; the covered pixels go to the layer.
void DrawText(uint8_t* src, const uint8_t rgb[3], int32_t x, int32_t y, const char* utf8,
              bool smooth) {
  const core::CoreState& core = Engine().core;
  const int32_t w = core.pageWidth, h = core.pageHeight;
  const std::string_view bytes(utf8);
  if (bytes.size() > kMaxTextBytes) {
    core::SetLastError("IPLText: text longer than 65536 bytes");
    return;
  }
  text::FontRequest font;
  if (!ResolveFont(Engine().processing.text.textFont, font)) {
    core::SetLastError("IPLText: no font for the text tool's pattern");
    return;
  }
  UpdateSrcBuffer32();
  const text::Rect box{std::max(x, 0), std::max(y, 0), w, h};
  text::Coverage cov;
  if (!text::RenderLines(font, SplitLines(DecodeText(bytes)), x, y, box,
                         smooth ? text::Render::kSmooth : text::Render::kPlain, cov)) {
    core::SetLastError("IPLText: no font for the text tool's pattern");
    return;
  }
  if (cov.ink.Empty()) return;
  const int32_t cw = cov.ink.right - cov.ink.left;
  const int64_t stride = int64_t(w) * 4;
  uint8_t* origin = src + int64_t(cov.ink.top) * stride + int64_t(cov.ink.left) * 4;
  for (int32_t row = 0; row < cov.ink.bottom - cov.ink.top; ++row) {
    uint8_t* p = origin + row * stride;
    const uint8_t* a = cov.alpha.data() + int64_t(row) * cw;
    for (int32_t i = 0; i < cw; ++i, p += 4)
      if (a[i] != 0) CompositeCoverage(p, rgb, a[i]);
  }
  core::LoadRGBA32LayerWhere(origin, int32_t(stride), cov.alpha.data(), cw, core.currentLayerIndex,
                             cov.ink.left, cov.ink.top, cw, cov.ink.bottom - cov.ink.top, true);
}

}  // namespace

void CompositeCoverage(uint8_t* p, const uint8_t rgb[3], uint32_t a) {
  if (a >= 255) {
    p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = 255;
    return;
  }
  // Weights on the 255 * 255 scale: the text's a * 255, what shows through of
  // the pixel dA * (255 - a); their sum is the result alpha.
  const uint32_t keep = uint32_t(p[3]) * (255 - a);
  const uint32_t total = a * 255 + keep;
  if (total == 0) return;
  for (int k = 0; k < 3; ++k) p[k] = uint8_t((rgb[k] * a * 255 + p[k] * keep + total / 2) / total);
  p[3] = uint8_t((total + 127) / 255);
}

void IPLText(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, const char* text, bool smooth) {
  uint8_t* src = PageBuffer(Engine().processing.source32, 4);
  if (src != nullptr && text != nullptr) {
    const uint8_t rgb[3] = {uint8_t(r), uint8_t(g), uint8_t(b)};
    DrawText(src, rgb, x, y, text, smooth);
  }
  history::InvalidateDirtyUndoCanvas();
}

}  // namespace crv::processing
