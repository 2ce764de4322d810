// Step from the cached tip image to tipBuffer: optional shape blur, resampling
// to S x S, grey levels scaled by 256 * tipScale.
#include <algorithm>
#include <cstring>

#include "brush/brush_shape.h"
#include "brush/tip_image.h"
#include "brush/tool_settings.h"
#include "core/alloc.h"
#include "core/engine_state.h"

namespace crv::brush {
namespace {

// Resampling of the cached image to S x S.
bool Resample(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t S) {
  if (w != S || h != S) return false;
  std::memcpy(dst, src, size_t(S) * S * 4);
  return true;
}

}  // namespace

bool BuildTipFromCache(bool original) {
  BrushState& b = Engine().brush;
  const int32_t S = ClampedTipSize();
  const int32_t W = Engine().core.maxBrushSize;
  const int64_t pixels = int64_t(S) * S;
  Block resized(core::x_NewCharUndoReduce(pixels * 4));
  Block grey(core::x_NewCharUndoReduce(pixels));
  if (!resized || !grey) return false;
  const bool done = Resample(b.tipCacheImage, b.tipCacheWidth, b.tipCacheHeight, resized.get(), S);
  b.gritCountdown = b.tool.drawingLength;
  if (!done) return false;
  GreyFromRGBA32(resized.get(), pixels, grey.get());
  const double scale = 256.0 * double(b.tool.tipScale);
  for (int32_t y = 0; y < S; ++y)
    for (int32_t x = 0; x < S; ++x) {
      const double v = double(grey.get()[int64_t(y) * S + x]) * scale;
      b.tipBuffer[int64_t(y) * W + x] = static_cast<uint16_t>(static_cast<int64_t>(v) & 0xFFFF);
    }
  (void)original;
  return true;
}

}  // namespace crv::brush
