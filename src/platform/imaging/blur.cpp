/*
 * Computes a 3 x 3 box mean around each pixel and mixes it with the original, one byte channel at
 * a time. After the argument check, rows and columns are clamped at the borders, so the inner
 * loops need no edge cases. Each output byte is derived from src alone, never from earlier output.
 */
#include "platform/imaging/blur.h"

#include <algorithm>

namespace crv::platform {

bool BlurImage(const uint8_t* src, int32_t width, int32_t height, int32_t bytesPerPixel,
               int32_t srcRowBytes, uint8_t* dst, int32_t dstRowBytes, int32_t level,
               uint32_t channelMask) {
  if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || bytesPerPixel <= 0 ||
      bytesPerPixel > 8 || int64_t(srcRowBytes) < int64_t(width) * bytesPerPixel ||
      int64_t(dstRowBytes) < int64_t(width) * bytesPerPixel)
    return false;
  const int32_t k = std::clamp(level, 0, 100);
  for (int32_t y = 0; y < height; ++y) {
    // At y = 0 the first row is used twice, so the sum has nine terms at the borders too.
    const uint8_t* rows[3] = {src + int64_t(std::max(y - 1, 0)) * srcRowBytes,
                              src + int64_t(y) * srcRowBytes,
                              src + int64_t(std::min(y + 1, height - 1)) * srcRowBytes};
    uint8_t* out = dst + int64_t(y) * dstRowBytes;
    for (int32_t x = 0; x < width; ++x) {
      const int64_t cols[3] = {int64_t(std::max(x - 1, 0)) * bytesPerPixel,
                               int64_t(x) * bytesPerPixel,
                               int64_t(std::min(x + 1, width - 1)) * bytesPerPixel};
      for (int32_t c = 0; c < bytesPerPixel; ++c) {
        const int32_t in = rows[1][cols[1] + c];
        if ((channelMask >> c & 1u) == 0) {
          out[cols[1] + c] = uint8_t(in);
          continue;
        }
        int32_t sum = 0;
        for (const uint8_t* row : rows)
          for (int64_t col : cols) sum += row[col + c];
        const int32_t mean = (sum + 4) / 9;
        // Division truncates toward zero: in 100, mean 111 and k 50 give 105. The result lies
        // between in and mean, so it fits a byte.
        out[cols[1] + c] = uint8_t(in + (mean - in) * k / 100);
      }
    }
  }
  return true;
}

}  // namespace crv::platform
