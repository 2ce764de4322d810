// From the cached tip image to tipBuffer: optional shape blur, resampling
// to S x S, grey levels scaled by 256 * tipScale.
#include <algorithm>
#include <cstring>

#include "brush/brush_shape.h"
#include "brush/tip_image.h"
#include "brush/tool_settings.h"
#include "core/alloc.h"
#include "core/engine_state.h"
#include "platform/imaging/resample.h"
#include "processing/native_filters/native_filters.h"

namespace crv::brush {
namespace {

namespace im = platform::imaging;

// The resampling method: area average when shrinking, Lanczos3 otherwise; the
// older builder uses Lanczos3 unless a side is below 5 pixels, then bicubic.
int32_t Method(int32_t w, int32_t h, int32_t S, bool original) {
  if (original) return (w >= 5 && h >= 5 && S >= 5) ? im::kResampleLanczos3 : im::kResampleBicubic;
  return S < w ? im::kResampleAreaAverage : im::kResampleLanczos3;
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
  const int32_t w = b.tipCacheWidth, h = b.tipCacheHeight;
  bool done;
  if (b.shapeBlur > 0 && !original) {
    // A blurred copy: "Value Blur" in place with s2 = (100 - shapeBlur) * 10, then
    // a box reduction when shrinking or a bicubic enlargement.
    Block blurred(core::x_NewCharUndoReduce(int64_t(w) * h * 4));
    if (!blurred) return false;
    std::memcpy(blurred.get(), b.tipCacheImage, size_t(w) * h * 4);
    processing::native::NativeArgs args;
    args.inPlace = 1;
    args.s[1] = (100 - b.shapeBlur) * 10;
    processing::native::SetNativeFilterParams(b.tipCacheImage, blurred.get(), w, h, "Value Blur",
                                              args);
    done = im::ResizeRGBA32(blurred.get(), w, h, int64_t(w) * 4, resized.get(), S, S,
                            int64_t(S) * 4, S < w ? im::kResampleBox : im::kResampleBicubic);
  } else {
    done = im::ResizeRGBA32(b.tipCacheImage, w, h, int64_t(w) * 4, resized.get(), S, S,
                            int64_t(S) * 4, Method(w, h, S, original));
  }
  b.gritCountdown = b.tool.drawingLength;
  if (!done) return false;
  GreyFromRGBA32(resized.get(), pixels, grey.get());
  const double scale = 256.0 * double(b.tool.tipScale);
  for (int32_t y = 0; y < S; ++y)
    for (int32_t x = 0; x < S; ++x) {
      const double v = double(grey.get()[int64_t(y) * S + x]) * scale;
      b.tipBuffer[int64_t(y) * W + x] = static_cast<uint16_t>(static_cast<int64_t>(v) & 0xFFFF);
    }
  return true;
}

}  // namespace crv::brush
