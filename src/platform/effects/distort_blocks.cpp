// Effects 17 (divider), 18 (carpet), 22 (voxel) and 52 (seamless): whole
// pixels moved, averaged or cross-faded, every byte alike, in integers.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/row_pool.h"
#include "platform/effects/distort_kernels.h"

namespace crv::platform::effects {
namespace {

// dst(x, y) = copy(cols[x], rows[y]) for every pixel.
void GatherInPlace(uint8_t* bgra, int32_t width, int32_t height, const std::vector<int32_t>& cols,
                   const std::vector<int32_t>& rows) {
  const ImageCopy copy(bgra, width, height);
  core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* src = copy.get() + size_t(rows[size_t(y)]) * width * 4;
      uint8_t* d = bgra + size_t(y) * width * 4;
      for (int32_t x = 0; x < width; ++x)
        std::memcpy(d + x * 4, src + size_t(cols[size_t(x)]) * 4, 4);
    }
  });
}

// Tiles of size t centred on the image, every other one mirrored: the source
// coordinate of each output coordinate on one axis.
std::vector<int32_t> CarpetAxis(int32_t size, int32_t tile) {
  std::vector<int32_t> out(static_cast<size_t>(size));
  const int64_t origin = (int64_t(size) - tile) / 2;
  for (int32_t i = 0; i < size; ++i) {
    const int64_t d = i - origin;
    const int64_t k = d >= 0 ? d / tile : -((-d + tile - 1) / tile);
    int64_t r = d - k * tile;
    if (k % 2 != 0) r = tile - 1 - r;
    out[size_t(i)] = int32_t(std::clamp<int64_t>(origin + r, 0, size - 1));
  }
  return out;
}

}  // namespace

// n vertical strips (v3); the odd ones roll down by v4 percent of the height.
void RunDivider(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const int32_t n = v[3];
  const int32_t shift = int32_t(int64_t(height) * v[4] / 100) % height;
  if (n < 2 || shift == 0) return;
  const ImageCopy copy(bgra, width, height);
  core::ParallelRows(height, 16, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* rolled = copy.get() + size_t((y + height - shift) % height) * width * 4;
      uint8_t* d = bgra + size_t(y) * width * 4;
      for (int32_t x = 0; x < width; ++x)
        if ((int64_t(x) * n / width) % 2 != 0) std::memcpy(d + x * 4, rolled + x * 4, 4);
    }
  });
}

// A centred tile of v3 / 500 of the width by v4 / 500 of the height (at least
// one pixel) laid over the image, mirrored in every other column and row so
// the seams match. 500 and 500 keep the image.
void RunCarpet(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const int32_t tw = std::max<int32_t>(1, int32_t(int64_t(width) * v[3] / 500));
  const int32_t th = std::max<int32_t>(1, int32_t(int64_t(height) * v[4] / 500));
  if (tw >= width && th >= height) return;
  GatherInPlace(bgra, width, height, CarpetAxis(width, std::min(tw, width)),
                CarpetAxis(height, std::min(th, height)));
}

// Blocks of v3 pixels from the top-left, each filled with the rounded mean
// of its pixels, byte by byte.
void RunVoxel(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const int32_t b = v[3];
  if (b <= 1) return;
  const int32_t blockRows = int32_t((int64_t(height) + b - 1) / b);
  core::ParallelRows(blockRows, 1, [&](int32_t r0, int32_t r1) {
    for (int32_t r = r0; r < r1; ++r) {
      const int32_t y0 = r * b, y1 = int32_t(std::min<int64_t>(height, int64_t(y0) + b));
      for (int64_t x0 = 0; x0 < width; x0 += b) {
        const int32_t x1 = int32_t(std::min<int64_t>(width, x0 + b));
        uint64_t sum[4] = {};
        for (int32_t y = y0; y < y1; ++y)
          for (const uint8_t *p = bgra + (size_t(y) * width + x0) * 4,
                             *e = bgra + (size_t(y) * width + x1) * 4;
               p < e; p += 4)
            for (int k = 0; k < 4; ++k) sum[k] += p[k];
        const uint64_t count = uint64_t(y1 - y0) * uint64_t(x1 - x0);
        uint8_t mean[4];
        for (int k = 0; k < 4; ++k) mean[k] = uint8_t((sum[k] + count / 2) / count);
        for (int32_t y = y0; y < y1; ++y)
          for (int64_t x = x0; x < x1; ++x)
            std::memcpy(bgra + (size_t(y) * width + x) * 4, mean, 4);
      }
    }
  });
}

// Bands of v3 per mille of each side (up to 30 %) at the left and top edges
// fade into the mirrored far edge: pixel i of a band of n takes weight
// (2i + 1) / 2n of itself and the rest of pixel size - 1 - i, so the first
// pixel nearly repeats the last and the image tiles without a seam.
void RunSeamless(const EffectValues& v, uint8_t* bgra, int32_t width, int32_t height) {
  const int32_t bw = int32_t(int64_t(width) * v[3] / 1000),
                bh = int32_t(int64_t(height) * v[3] / 1000);
  const auto mix = [](uint8_t* near, const uint8_t* far, int32_t i, int32_t n) {
    const uint32_t w = uint32_t((2 * int64_t(i) + 1) * 256 / (2 * int64_t(n)));
    for (int k = 0; k < 4; ++k) near[k] = uint8_t((near[k] * w + far[k] * (256 - w) + 128) >> 8);
  };
  if (bw > 0)
    core::ParallelRows(height, 32, [&](int32_t y0, int32_t y1) {
      for (int32_t y = y0; y < y1; ++y) {
        uint8_t* row = bgra + size_t(y) * width * 4;
        for (int32_t x = 0; x < bw; ++x) mix(row + x * 4, row + size_t(width - 1 - x) * 4, x, bw);
      }
    });
  for (int32_t y = 0; y < bh; ++y) {
    uint8_t* row = bgra + size_t(y) * width * 4;
    const uint8_t* far = bgra + size_t(height - 1 - y) * width * 4;
    for (int32_t x = 0; x < width; ++x) mix(row + x * 4, far + x * 4, y, bh);
  }
}

}  // namespace crv::platform::effects
