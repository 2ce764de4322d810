// Copies a rectangle of whole pixels between two images of any pixel size.
#pragma once

#include <cstdint>
#include <cstring>

namespace crv::core {

// Copies w x h pixels of bpp bytes from src (row bytes srcStride) at
// (srcX, srcY) to dst (row bytes dstStride) at (dstX, dstY). No clipping: the
// caller keeps the rectangle inside both images.
inline void CopyRect(void* dst, int64_t dstStride, int32_t dstX, int32_t dstY, const void* src,
                     int64_t srcStride, int32_t srcX, int32_t srcY, int32_t w, int32_t h,
                     int32_t bpp) {
  if (w <= 0 || h <= 0) return;
  auto* d = static_cast<uint8_t*>(dst) + dstY * dstStride + int64_t(dstX) * bpp;
  auto* s = static_cast<const uint8_t*>(src) + srcY * srcStride + int64_t(srcX) * bpp;
  size_t rowBytes = size_t(w) * size_t(bpp);
  for (int32_t y = 0; y < h; ++y) std::memcpy(d + y * dstStride, s + y * srcStride, rowBytes);
}

}  // namespace crv::core
