// Runs a per-pixel body over a packed image in bands of pixels on the engine's
// row pool; every pixel is visited once, so results never depend on how the
// bands are spread over threads.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/row_pool.h"

namespace crv::platform::filters {

constexpr int64_t kBandPixels = 16384;

// body(begin, end) for pixel indexes [begin, end). The bands sit at the same
// places on the same threads from call to call, so a pass that reads the
// pixels (a histogram) leaves them in the caches of the threads that map them
// next, instead of every line moving between cores.
template <class Body>
void ForPixelBands(int64_t count, const Body& body) {
  if (count <= 0) return;
  const int64_t bands = (count + kBandPixels - 1) / kBandPixels;
  core::ParallelRowsAligned(int32_t(bands), 4, 0, INT32_MAX, [&](int32_t b0, int32_t b1) {
    body(int64_t(b0) * kBandPixels, std::min(count, int64_t(b1) * kBandPixels));
  });
}

// fn(pixel) on every pixel, the pixel size known to the loop. Each band runs
// its own copy of fn: the byte stores could alias the caller's copy, which
// would make the compiler reload every captured value at every pixel (give
// fn its tables' pointers and small values by value for the same reason).
// The band loop is flattened so that fn is inlined, never called a pixel.
template <int32_t Bpp, class PixelFn>
void ForEachPixel(uint8_t* image, int64_t count, const PixelFn& fn) {
  ForPixelBands(
      count, [&](int64_t b, int64_t e) __attribute__((flatten)) {
        const PixelFn local = fn;
        uint8_t* p = image + b * Bpp;
        for (int64_t i = b; i < e; ++i, p += Bpp) local(p);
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
