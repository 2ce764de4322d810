// Conversions between RGBA64 buffers and 8-bit ones, and between 8-bit layouts.
#include <algorithm>

#include "core/pixel.h"
#include "core/transfer.h"
#include "core/transfer_rows.h"

namespace crv::core {
namespace {

using transfer::ForRows;
using transfer::RowAt;

const uint16_t* Row64(const uint16_t* base, int64_t strideBytes, int64_t y) {
  return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(base) +
                                           y * strideBytes);
}

// The rectangle at (x, y) of an image of rowPixels pixels per row into packed rows.
template <int kDstBytes, class Row>
int32_t RectToPacked(const uint16_t* src, int32_t x, int32_t y, int32_t w, int32_t h,
                     int32_t rowPixels, uint8_t* dst, Row row) {
  if (src == nullptr || dst == nullptr) return 0;
  // Runs on the row pool: writes packed dst rows [y0, y1) only.
  ForRows(h, w, [&](int32_t y0, int32_t y1) {
    for (int32_t j = y0; j < y1; ++j)
      row(dst + int64_t(j) * w * kDstBytes, src + ((int64_t(y) + j) * rowPixels + x) * 4, w);
  });
  return 1;
}

// height rows of width pixels from src into dst at (x, y). Columns and rows
// that would land left of or above dst are skipped.
template <int kDstBytes, class Row>
int32_t ToStrided(uint8_t* dst, int32_t dstStride, const uint16_t* src, int32_t srcStrideBytes,
                  int32_t x, int32_t y, int32_t width, int32_t height, Row row) {
  if (dst == nullptr || src == nullptr) return 0;
  const int64_t skipX = x < 0 ? -int64_t(x) : 0, skipY = y < 0 ? -int64_t(y) : 0;
  const int64_t w = width - skipX, h = height - skipY;
  if (w <= 0 || h <= 0) return 1;
  // Runs on the row pool: writes dst rows y + skipY + [y0, y1) only.
  ForRows(int32_t(h), int32_t(w), [&](int32_t y0, int32_t y1) {
    for (int64_t j = skipY + y0; j < skipY + y1; ++j)
      row(RowAt(dst, dstStride, y + j) + (x + skipX) * kDstBytes,
          Row64(src, srcStrideBytes, j) + skipX * 4, w);
  });
  return 1;
}

// Packed 8-bit layout conversion, one pixel at a time.
template <int kDst, int kSrc, class Pixel>
void Packed(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src, Pixel pixel) {
  if (dst == nullptr || src == nullptr || width <= 0 || height <= 0) return;
  const int64_t n = int64_t(width) * height;
  for (int64_t i = 0; i < n; ++i) pixel(dst + i * kDst, src + i * kSrc);
}

}  // namespace

int32_t RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t srcRowPixels, uint8_t* dst) {
  const CoreState& core = Engine().core;
  x = std::max(x, 0);
  y = std::max(y, 0);
  width = std::min(width, core.pageWidth - x);
  height = std::min(height, core.pageHeight - y);
  return RectToPacked<4>(src, x, y, width, height, srcRowPixels, dst, transfer::ReduceRowRGBA);
}

int32_t RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t srcRowPixels, uint8_t* dst) {
  return RectToPacked<3>(src, std::max(x, 0), std::max(y, 0), width, height, srcRowPixels, dst,
                         transfer::ReduceRowRGB);
}

int32_t GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dstStride, const uint16_t* src,
                                int32_t srcStrideBytes, int32_t x, int32_t y, int32_t width,
                                int32_t height) {
  return ToStrided<4>(dst, dstStride, src, srcStrideBytes, x, y, width, height,
                      transfer::ReduceRowRGBA);
}

int32_t GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dstStride, const uint16_t* src,
                               int32_t srcStrideBytes, int32_t x, int32_t y, int32_t width,
                               int32_t height) {
  return ToStrided<3>(dst, dstStride, src, srcStrideBytes, x, y, width, height,
                      transfer::ReduceRowRGB);
}

int32_t GetRGBA32FromRGBA64(uint8_t* dst, int32_t dstStride, int32_t width, int32_t height,
                            const uint16_t* src, int32_t srcStrideBytes) {
  return GetRGBA32FromRGBA64Rect(dst, dstStride, src, srcStrideBytes, 0, 0, width, height);
}

int32_t GetRGB24FromRGBA64(uint8_t* dst, int32_t dstStride, const uint16_t* src,
                           int32_t srcStrideBytes) {
  const CoreState& core = Engine().core;
  return GetRGB24FromRGBA64Rect(dst, dstStride, src, srcStrideBytes, 0, 0, core.pageWidth,
                                core.pageHeight);
}

void ExpandRGBA32ToRGBA64(const uint8_t* src, uint16_t* dst, int32_t width, int32_t height) {
  if (src == nullptr || dst == nullptr) return;
  // Runs on the row pool: writes packed dst rows [y0, y1) only.
  ForRows(height, width, [&](int32_t y0, int32_t y1) {
    const int64_t row = int64_t(width) * 4;
    transfer::ExpandRowRGBA(dst + y0 * row, src + y0 * row, int64_t(y1 - y0) * width);
  });
}

void ReduceRGBA64ToRGBA32(const uint16_t* src, uint8_t* dst, int32_t width, int32_t height) {
  if (src == nullptr || dst == nullptr) return;
  // Runs on the row pool: writes packed dst rows [y0, y1) only.
  ForRows(height, width, [&](int32_t y0, int32_t y1) {
    const int64_t row = int64_t(width) * 4;
    transfer::ReduceRowRGBA(dst + y0 * row, src + y0 * row, int64_t(y1 - y0) * width);
  });
}

void RGBToRGBA(uint8_t* dstRGBA32, int32_t width, int32_t height, const uint8_t* srcRGB24) {
  Packed<4, 3>(dstRGBA32, width, height, srcRGB24,
               [](uint8_t* d, const uint8_t* s) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; });
}

void RGBAToRGB(uint8_t* dstRGB24, int32_t width, int32_t height, const uint8_t* srcRGBA32) {
  Packed<3, 4>(dstRGB24, width, height, srcRGBA32,
               [](uint8_t* d, const uint8_t* s) { d[0] = s[0], d[1] = s[1], d[2] = s[2]; });
}

void RGBToRGBAlpha(uint8_t* dstRGBA32, int32_t width, int32_t height, const uint8_t* srcRGB24) {
  Packed<4, 3>(dstRGBA32, width, height, srcRGB24,
               [](uint8_t* d, const uint8_t* s) { d[3] = uint8_t((s[0] + s[1] + s[2]) / 3); });
}

void RGBAlphaToRGB(uint8_t* dstRGB24, int32_t width, int32_t height, const uint8_t* srcRGBA32) {
  Packed<3, 4>(dstRGB24, width, height, srcRGBA32,
               [](uint8_t* d, const uint8_t* s) { d[0] = d[1] = d[2] = s[3]; });
}

}  // namespace crv::core
