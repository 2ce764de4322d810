/*
 * Pixel helpers for tip building: a file is decoded into an owned engine block, and RGBA pixels
 * are reduced to grey.
 */
#include "brush/tip_image.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/imaging/file_image.h"

namespace crv::brush {

void SwapRedBlue(uint8_t* pixels, int64_t count) {
  for (int64_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

void GreyFromRGBA32(const uint8_t* rgba, int64_t count, uint8_t* grey) {
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba + i * 4;
    // The weights sum to 256, so white stays 255; at alpha 128 it then becomes 255 * 128 / 255 =
    // 128.
    const uint32_t luma = (77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8;
    grey[i] = uint8_t(luma * p[3] / 255);
  }
}

bool ReadImageFileRGBA32(const char* path, RGBA32Image& out) {
  namespace im = platform::imaging;
  im::Source source;
  if (path == nullptr || !im::OpenSource(path, source)) return false;
  im::Image image;
  if (!im::ReadImage(source, 4, image) || image.channels != 4) return false;
  // A failed read leaves out untouched, but from here its old block is gone even if allocation
  // fails.
  out.pixels.reset(core::x_NewCharUndoReduce(int64_t(image.Bytes())));
  if (!out.pixels) return false;
  std::memcpy(out.pixels.get(), image.pixels.get(), image.Bytes());
  out.width = image.width;
  out.height = image.height;
  return true;
}

}  // namespace crv::brush
