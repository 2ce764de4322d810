/*
 * Crops, turns and mirrors packed-pixel images by moving whole pixels of bpp bytes, without
 * interpreting their channels. The functions are independent and share no state; each works on
 * buffers the caller owns and returns false before writing when its argument checks fail. Cropping
 * and turning copy from a source to a separate destination, while the two flips swap pixels or
 * rows in place. Buffer lengths are not passed in, so the caller must make them large enough.
 */
#include "platform/imaging/geometry.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/row_pool.h"

namespace crv::platform::imaging {

bool CropImage(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst,
               int64_t dstStride, CropRect r, int32_t bpp) {
  if (src == nullptr || dst == nullptr || bpp < 1) return false;
  // Right and bottom are exclusive: left 10 and right 14 copy 4 pixels, or 12 bytes at bpp 3.
  if (r.left < 0 || r.top < 0 || r.right > w || r.bottom > h) return false;
  if (r.right <= r.left || r.bottom <= r.top) return false;
  const size_t rowBytes = size_t(r.right - r.left) * bpp;
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::memcpy(dst + (y - r.top) * dstStride, src + y * srcStride + int64_t(r.left) * bpp,
                rowBytes);
  return true;
}

bool QuickRotateImage(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst,
                      int64_t dstStride, int32_t direction, int32_t bpp) {
  if (src == nullptr || dst == nullptr || w < 1 || h < 1 || bpp < 1) return false;
  if (direction != 0 && direction != 1 && direction != 2) return false;
  // Direction 1 is the half turn and keeps the sides; the quarter turns 0 and 2 swap them, so
  // dstStride must hold h pixels.
  const int32_t outH = direction == 1 ? h : w;
  const int32_t outW = direction == 1 ? w : h;
  // Writes result rows y0..y1-1; each reads one source column (or row).
  core::ParallelRows(outH, 32, [&](int32_t y0, int32_t y1) {
    // Bands cover separate result rows and only read the source, so they need no locking.
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* d = dst + y * dstStride;
      for (int32_t x = 0; x < outW; ++x) {
        // Clockwise: result (x, y) = source (y, h - 1 - x).
        // Anticlockwise: result (x, y) = source (w - 1 - y, x).
        int32_t sx, sy;
        // With w = 3 and h = 2, result (0, 0) comes from source (0, 1), the bottom left pixel.
        if (direction == 0) {
          sx = y;
          sy = h - 1 - x;
        } else if (direction == 2) {
          sx = w - 1 - y;
          sy = x;
        } else {
          sx = w - 1 - x;
          sy = h - 1 - y;
        }
        std::memcpy(d + int64_t(x) * bpp, src + sy * srcStride + int64_t(sx) * bpp, bpp);
      }
    }
  });
  return true;
}

bool HorizontalFlipImage(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int64_t stride) {
  // The limit of 16 is the size of tmp, which holds one pixel during a swap.
  if (buf == nullptr || bpp < 1 || bpp > 16) return false;
  uint8_t tmp[16];
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = buf + y * stride;
    // The indexes meet in the middle: width 5 swaps 0 with 4 and 1 with 3, and pixel 2 stays.
    for (int32_t a = 0, b = w - 1; a < b; ++a, --b) {
      std::memcpy(tmp, row + int64_t(a) * bpp, bpp);
      std::memcpy(row + int64_t(a) * bpp, row + int64_t(b) * bpp, bpp);
      std::memcpy(row + int64_t(b) * bpp, tmp, bpp);
    }
  }
  return true;
}

// Rows must lie exactly rowBytes apart, so for padded rows pass the full stride; the padding then
// moves with its row.
bool VerticalFlipImage(uint8_t* buf, int64_t rowBytes, int32_t h) {
  if (buf == nullptr || rowBytes < 0) return false;
  std::vector<uint8_t> tmp(static_cast<size_t>(rowBytes));
  for (int32_t a = 0, b = h - 1; a < b; ++a, --b) {
    std::memcpy(tmp.data(), buf + a * rowBytes, size_t(rowBytes));
    std::memcpy(buf + a * rowBytes, buf + b * rowBytes, size_t(rowBytes));
    std::memcpy(buf + b * rowBytes, tmp.data(), size_t(rowBytes));
  }
  return true;
}

}  // namespace crv::platform::imaging
