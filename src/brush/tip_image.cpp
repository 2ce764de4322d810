#include "brush/tip_image.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace crv::brush {

void SwapRedBlue(uint8_t* pixels, int64_t count) {
  for (int64_t i = 0; i < count; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

void OverlayRGBA32(uint8_t* dst, int32_t dw, int32_t dh, const uint8_t* src, int32_t w, int32_t h,
                   int32_t x, int32_t y) {
  const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int32_t x1 = std::min<int64_t>(int64_t(x) + w, dw),
                y1 = std::min<int64_t>(int64_t(y) + h, dh);
  for (int32_t row = y0; row < y1; ++row) {
    const uint8_t* s = src + (int64_t(row - y) * w + (x0 - x)) * 4;
    uint8_t* d = dst + (int64_t(row) * dw + x0) * 4;
    for (int32_t col = x0; col < x1; ++col, s += 4, d += 4) {
      const uint32_t sa = s[3];
      if (sa == 255) {
        std::memcpy(d, s, 4);
        continue;
      }
      for (int k = 0; k < 3; ++k) d[k] = uint8_t((s[k] * sa + d[k] * (255 - sa)) / 255);
      d[3] = uint8_t(sa + d[3] * (255 - sa) / 255);
    }
  }
}

void GreyFromRGBA32(const uint8_t* rgba, int64_t count, uint8_t* grey) {
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba + i * 4;
    const uint32_t luma = (77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8;
    grey[i] = uint8_t(luma * p[3] / 255);
  }
}

}  // namespace crv::brush
