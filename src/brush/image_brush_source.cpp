// Where the image brush comes from: RGBA32 memory, a frame of the strip, a
// flat colour or the current blend buffer.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "brush/blend_buffers.h"
#include "brush/image_brush.h"
#include "brush/image_brush_store.h"
#include "brush/tool_settings.h"
#include "core/transfer.h"

namespace crv::brush {
namespace {

// An 8-bit value on the full 16-bit scale: v * 257 (255 -> 65535).
uint16_t Full16(int32_t v) { return uint16_t(std::clamp(v, 0, 255) * 257); }

// A tipSize square, or false when there is no usable tip size.
bool TipSquare(int32_t& side) {
  side = ClampedTipSize();
  return side >= 1;
}

}  // namespace

bool LoadImageBrushFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height) {
  if (pixels == nullptr || !BrushSideAllowed(width) || !BrushSideAllowed(height)) return false;
  Block16 image = NewImage64(width, height);
  core::ExpandRGBA32ToRGBA64(pixels, image.get(), width, height);
  ReplaceImageBrush(std::move(image), width, height);
  return true;
}

bool LoadImageBrushStripFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height) {
  // A strip narrower than it is tall holds no whole frame.
  if (pixels == nullptr || !BrushSideAllowed(height) || width < height) return false;
  Block16 strip = NewImage64(width, height);
  Block16 frame = NewImage64(height, height);
  core::ExpandRGBA32ToRGBA64(pixels, strip.get(), width, height);
  // Painting before a frame is chosen paints nothing rather than stale memory.
  std::fill_n(frame.get(), int64_t(height) * height * 4, uint16_t(0));
  ImageBrushState& ib = IB();
  Replace(ib.imageBrushStrip, ib.stripWidth, ib.stripHeight, std::move(strip), width, height);
  ib.stripFrames = width / height;
  ReplaceImageBrush(std::move(frame), height, height);
  return true;
}

void CopyFromImageBrushArray(float position) {
  ImageBrushState& ib = IB();
  if (ib.ImageBrush == nullptr || ib.imageBrushStrip == nullptr || ib.stripFrames < 1) return;
  const int32_t side = ib.stripHeight;
  // The image brush may have been replaced since the strip came: the frame
  // needs a side x side picture.
  if (ib.imageBrushWidth != side || ib.imageBrushHeight != side)
    ReplaceImageBrush(NewImage64(side, side), side, side);
  const float at = std::isnan(position) ? 0.0f : std::clamp(position, 0.0f, 1.0f);
  const int32_t frame =
      std::clamp(int32_t(std::trunc(float(ib.stripFrames) * at)), 0, ib.stripFrames - 1);
  for (int32_t y = 0; y < side; ++y)
    std::memcpy(ib.ImageBrush + int64_t(y) * side * 4,
                ib.imageBrushStrip + (int64_t(y) * ib.stripWidth + int64_t(frame) * side) * 4,
                size_t(side) * 8);
}

void FillImageBrush(int32_t red, int32_t green, int32_t blue) {
  int32_t side;
  if (!TipSquare(side)) return;
  Block16 image = NewImage64(side, side);
  const uint16_t px[4] = {Full16(red), Full16(green), Full16(blue), 65535};
  for (int64_t i = 0; i < int64_t(side) * side; ++i) std::memcpy(image.get() + i * 4, px, 8);
  ReplaceImageBrush(std::move(image), side, side);
}

void ColorImageBrush(int32_t red, int32_t green, int32_t blue) {
  ImageBrushState& ib = IB();
  if (ib.ImageBrush == nullptr) {
    FillImageBrush(255, 255, 255);
    if (ib.ImageBrush == nullptr) return;
  }
  const uint16_t rgb[3] = {Full16(red), Full16(green), Full16(blue)};
  const int64_t n = int64_t(ib.imageBrushWidth) * ib.imageBrushHeight;
  for (int64_t i = 0; i < n; ++i) std::memcpy(ib.ImageBrush + i * 4, rgb, 6);
}

void CopyToImageBrush() {
  int32_t side;
  const uint16_t* blend = CurrentBlendPixels();
  if (blend == nullptr || !TipSquare(side)) return;
  const int32_t stride = Engine().core.brushRowStride;
  Block16 image = NewImage64(side, side);
  for (int32_t y = 0; y < side; ++y)
    std::memcpy(image.get() + int64_t(y) * side * 4, blend + int64_t(y) * stride, size_t(side) * 8);
  ReplaceImageBrush(std::move(image), side, side);
}

void FreeImageBrushes() {
  ImageBrushState& ib = IB();
  core::FreeBlock(ib.ImageBrush);
  core::FreeBlock(ib.sizedImageBrush);
  core::FreeBlock(ib.sizedImageBrush32);
  core::FreeBlock(ib.rotatedImageBrush32);
  core::FreeBlock(ib.imageBrushStrip);
  ib = ImageBrushState{};
}

}  // namespace crv::brush
