// Runs a per-pixel body over a packed image in bands of pixels on the engine's
// row pool; every pixel is visited once, so results never depend on how the
// bands are spread over threads.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/row_pool.h"

namespace crv::platform::filters {

constexpr int64_t kBandPixels = 16384;

// body(begin, end) for pixel indexes [begin, end).
template <class Body>
void ForPixelBands(int64_t count, const Body& body) {
  if (count <= 0) return;
  const int64_t bands = (count + kBandPixels - 1) / kBandPixels;
  core::ParallelRows(int32_t(bands), 4, [&](int32_t b0, int32_t b1) {
    body(int64_t(b0) * kBandPixels, std::min(count, int64_t(b1) * kBandPixels));
  });
}

// fn(pixel) on every pixel, the pixel size known to the loop.
template <int32_t Bpp, class PixelFn>
void ForEachPixel(uint8_t* image, int64_t count, const PixelFn& fn) {
  ForPixelBands(count, [&](int64_t b, int64_t e) {
    uint8_t* p = image + b * Bpp;
    for (int64_t i = b; i < e; ++i, p += Bpp) fn(p);
  });
}

// The same for pixels of 3 or 4 bytes (other sizes: nothing).
template <class PixelFn>
void ForEachColour(uint8_t* image, int64_t count, int32_t bpp, const PixelFn& fn) {
  if (image == nullptr) return;
  if (bpp == 4) ForEachPixel<4>(image, count, fn);
  if (bpp == 3) ForEachPixel<3>(image, count, fn);
}

}  // namespace crv::platform::filters
