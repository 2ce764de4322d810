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

}  // namespace crv::platform::filters
