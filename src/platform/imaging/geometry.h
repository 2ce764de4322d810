// Whole-image geometry on packed pixels: crop, quarter turns, flips.
// Strides are in bytes; bpp is the pixel size in bytes.
#pragma once

#include <cstdint>

namespace crv::platform::imaging {

struct CropRect {
  int32_t left, top, right, bottom;  // right and bottom exclusive
};

// Copies rect of a w x h image into dst (rows dstStride). False when the
// rectangle is empty or not wholly inside the image.
bool CropImage(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst,
               int64_t dstStride, CropRect rect, int32_t bpp);

// Quarter turns into an h x w result: direction 0 turns clockwise (right),
// 2 anticlockwise (left), 1 a half turn into a w x h result.
bool QuickRotateImage(const uint8_t* src, int32_t w, int32_t h, int64_t srcStride, uint8_t* dst,
                      int64_t dstStride, int32_t direction, int32_t bpp);

// In place, left to right / top to bottom.
bool HorizontalFlipImage(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int64_t stride);
bool VerticalFlipImage(uint8_t* buf, int64_t rowBytes, int32_t h);

}  // namespace crv::platform::imaging
