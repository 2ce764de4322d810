// The image brush at the tip's size: resampling, turning, and the copies of
// the sized and turned pictures into the current blend buffer.
#include <algorithm>
#include <cstring>
#include <new>

#include "brush/blend_buffers.h"
#include "brush/image_brush.h"
#include "brush/image_brush_store.h"
#include "brush/tool_settings.h"
#include "core/transfer.h"
#include "platform/effects/effects.h"
#include "platform/effects/rotate.h"
#include "platform/imaging/resample.h"

namespace crv::brush {
namespace {

namespace im = platform::imaging;

// A percent as a 0..255 level: trunc(percent * 2.559), percent held to 0..100
// (beyond it 255 - level turns negative and wraps the channels).
uint32_t Level(int32_t percent) { return uint32_t(std::clamp(percent, 0, 100) * 2.559); }

// The part of a w x h picture at the top left of the current blend buffer
// that lies inside it: the buffer is maxBrushSize square, the picture may be
// from a larger brush size of an earlier page.
struct BufferCopy {
  uint16_t* blend = nullptr;
  int64_t stride = 0;  // 16-bit units
  int32_t width = 0, height = 0;
};
BufferCopy ClipToBlendBuffer(int32_t w, int32_t h) {
  const core::CoreState& c = Engine().core;
  BufferCopy copy{CurrentBlendPixels(), c.brushRowStride, std::min(w, c.maxBrushSize),
                  std::min(h, c.maxBrushSize)};
  if (copy.width < 1 || copy.height < 1) copy.blend = nullptr;
  return copy;
}

// Effect 51 turns clockwise on screen: 360 - degrees turns anticlockwise.
int32_t ClockwiseAngle(int32_t degrees) { return int32_t((360 - int64_t(degrees)) % 360); }

}  // namespace

void SizeImageBrush() {
  ImageBrushState& ib = IB();
  const int32_t S = ClampedTipSize();
  if (ib.ImageBrush == nullptr || S < 1) return;
  if (ib.sizedImageBrush == nullptr || ib.sizedWidth != S || ib.sizedHeight != S)
    Replace(ib.sizedImageBrush, ib.sizedWidth, ib.sizedHeight, NewImage64(S, S), S, S);
  const int32_t w = ib.imageBrushWidth, h = ib.imageBrushHeight;
  // Only a picture already S x S is copied as it is; any other shape is
  // resampled on both sides into the square.
  if (w == S && h == S) {
    std::memcpy(ib.sizedImageBrush, ib.ImageBrush, size_t(S) * S * 8);
  } else {
    const int32_t method = S < w ? im::kResampleAreaAverage : im::kResampleLanczos3;
    if (!im::ResizeRGBA64(ib.ImageBrush, w, h, int64_t(w) * 8, ib.sizedImageBrush, S, S,
                          int64_t(S) * 8, method))
      std::fill_n(ib.sizedImageBrush, int64_t(S) * S * 4, uint16_t(0));
  }
  ib.rotationReady = 0;
}

// b = 0: the buffer becomes the picture; else each channel becomes
// (b blend + (255 - b) brush) >> 8, so larger percents keep more of the buffer.
void CopyFromImageBrush(int32_t percent) {
  SizeImageBrush();
  const ImageBrushState& ib = IB();
  if (ib.sizedImageBrush == nullptr) return;
  const BufferCopy copy = ClipToBlendBuffer(ib.sizedWidth, ib.sizedHeight);
  if (copy.blend == nullptr) return;
  const uint32_t b = Level(percent);
  for (int32_t y = 0; y < copy.height; ++y) {
    uint16_t* d = copy.blend + y * copy.stride;
    const uint16_t* s = ib.sizedImageBrush + int64_t(y) * ib.sizedWidth * 4;
    for (int32_t i = 0; i < copy.width * 4; ++i)
      d[i] = b == 0 ? s[i] : uint16_t((b * d[i] + (255 - b) * s[i]) >> 8);
  }
}

void RotateImageBrush(int32_t degrees) {
  ImageBrushState& ib = IB();
  if (ib.sizedImageBrush == nullptr) return;
  const int32_t w = ib.sizedWidth, h = ib.sizedHeight;
  const bool ready = ib.rotationReady != 0 && ib.sizedImageBrush32 != nullptr &&
                     ib.rotatedImageBrush32 != nullptr && ib.rotatedWidth == w &&
                     ib.rotatedHeight == h;
  if (!ready) {
    Block sized32 = NewImage32(w, h), rotated32 = NewImage32(w, h);
    core::ReduceRGBA64ToRGBA32(ib.sizedImageBrush, sized32.get(), w, h);
    core::FreeBlock(ib.sizedImageBrush32);
    core::FreeBlock(ib.rotatedImageBrush32);
    ib.sizedImageBrush32 = sized32.release();
    ib.rotatedImageBrush32 = rotated32.release();
    ib.rotatedWidth = w, ib.rotatedHeight = h;
    ib.rotationReady = 1;
  }
  // Effect 51's turn on premultiplied colour turns the alpha with it, so one
  // pass over the RGBA copy gives the turned colour and the turned alpha.
  std::memcpy(ib.rotatedImageBrush32, ib.sizedImageBrush32, size_t(w) * h * 4);
  namespace fx = platform::effects;
  if (!fx::IsImageSizeAllowed(w, h)) return;
  try {
    fx::RotateImage(ib.rotatedImageBrush32, w, h, ClockwiseAngle(degrees), 100,
                    fx::RotateSampling::kPremultiplied);
  } catch (const std::bad_alloc&) {
    // The copy stays unturned, as a failed effect run left it.
  }
}

// r = 0: each channel becomes p * 256 (the 8-bit pixel on the 65280 scale);
// else (255 - r) p + ((r blend) >> 8). The weights are 255 and 256 apart on
// purpose: r = 255 keeps 255/256 of the buffer and adds nothing.
void CopyFromImageBrushRotate(int32_t percent) {
  const ImageBrushState& ib = IB();
  if (ib.rotatedImageBrush32 == nullptr || ib.rotationReady == 0) return;
  const BufferCopy copy = ClipToBlendBuffer(ib.rotatedWidth, ib.rotatedHeight);
  if (copy.blend == nullptr) return;
  const uint32_t r = Level(percent);
  for (int32_t y = 0; y < copy.height; ++y) {
    uint16_t* d = copy.blend + y * copy.stride;
    const uint8_t* p = ib.rotatedImageBrush32 + int64_t(y) * ib.rotatedWidth * 4;
    for (int32_t i = 0; i < copy.width * 4; ++i)
      d[i] = r == 0 ? uint16_t(p[i] * 256) : uint16_t((255 - r) * p[i] + ((r * d[i]) >> 8));
  }
}

}  // namespace crv::brush
