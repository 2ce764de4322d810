/*
 * Selects pixels by colour into a plane of one byte per pixel, and paints a colour through such a
 * plane. FloodFillPlane marks the region connected to a seed and ColourMatchPlane marks matches
 * anywhere; either result can be passed to ColourFromPlane. The flood runs on the calling thread,
 * while the other two split their rows over the pool.
 */
#include "platform/imaging/drawing/flood_fill.h"

#include <atomic>
#include <cstring>

#include "core/row_pool.h"

namespace crv::platform::imaging {

int64_t FloodFillPlane(const uint8_t* image, int32_t w, int32_t h, int32_t bpp, int64_t stride,
                       int32_t x, int32_t y, int64_t tol, uint8_t* plane) {
  if (image == nullptr || plane == nullptr || w <= 0 || h <= 0 || (bpp != 3 && bpp != 4)) return 0;
  // Cleared before the seed is tested, so a seed off the image still leaves an empty selection and
  // not stale marks.
  std::memset(plane, 0, size_t(int64_t(w) * h));
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  uint8_t seed[3];
  std::memcpy(seed, image + int64_t(y) * stride + int64_t(x) * bpp, 3);
  auto match = [&](int32_t px, int32_t py) {
    return SquaredRGBDistance(image + int64_t(py) * stride + int64_t(px) * bpp, seed) <= tol;
  };
  return FloodPlane(w, h, x, y, match, plane);
}

int64_t ColourMatchPlane(const uint8_t* image, int32_t w, int32_t h, int32_t bpp, int64_t stride,
                         uint8_t r, uint8_t g, uint8_t b, int64_t tol, uint8_t* plane) {
  if (image == nullptr || plane == nullptr || w <= 0 || h <= 0 || (bpp != 3 && bpp != 4)) return 0;
  const uint8_t key[3] = {r, g, b};
  std::atomic<int64_t> total{0};
  // Runs on the row pool: writes plane rows [y0, y1) only.
  core::ParallelRows(h, 16, [&](int32_t y0, int32_t y1) {
    int64_t n = 0;
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* s = image + int64_t(y) * stride;
      uint8_t* p = plane + int64_t(y) * w;
      // The comparison yields 0 or 1, which is both stored as the mark and added to the count.
      for (int32_t x = 0; x < w; ++x, s += bpp) n += p[x] = SquaredRGBDistance(s, key) <= tol;
    }
    // Adding once per band keeps the threads from contending for the atomic at every pixel.
    total += n;
  });
  return total;
}

void ColourFromPlane(uint8_t* rgba32, int32_t w, int32_t h, const uint8_t* plane, uint8_t r,
                     uint8_t g, uint8_t b, uint8_t a, bool writeAlpha) {
  if (rgba32 == nullptr || plane == nullptr || w <= 0 || h <= 0) return;
  // Runs on the row pool: writes pixel rows [y0, y1) only.
  core::ParallelRows(h, 16, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* p = plane + int64_t(y) * w;
      uint8_t* d = rgba32 + int64_t(y) * w * 4;
      for (int32_t x = 0; x < w; ++x, d += 4) {
        if (p[x] != 1) continue;
        d[0] = r, d[1] = g, d[2] = b;
        if (writeAlpha) d[3] = a;
      }
    }
  });
}

}  // namespace crv::platform::imaging
