#include "core/rect_copy.h"

#include <algorithm>

#include "core/row_pool.h"

namespace crv::core {
namespace {

// Below this many bytes a loop stays on the calling thread: waking the pool
// costs more than it saves.
constexpr int64_t kParallelBytes = int64_t(1) << 21;
// Blocks of 256 KiB are the unit of the byte-range loops.
constexpr int64_t kBlock = int64_t(1) << 18;

template <class F>
void ForBlocks(int64_t bytes, F&& body) {
  if (bytes <= 0) return;
  if (bytes < kParallelBytes) {
    body(0, bytes);
    return;
  }
  const int64_t blocks = (bytes + kBlock - 1) / kBlock;
  // Runs on the pool: each band writes bytes [b0 * kBlock, b1 * kBlock) only.
  ParallelRows(static_cast<int32_t>(blocks), 4, [&](int32_t b0, int32_t b1) {
    const int64_t begin = b0 * kBlock, end = std::min(bytes, b1 * kBlock);
    body(begin, end);
  });
}

}  // namespace

void CopyRect(void* dst, int64_t dstStride, int32_t dstX, int32_t dstY, const void* src,
              int64_t srcStride, int32_t srcX, int32_t srcY, int32_t w, int32_t h, int32_t bpp) {
  if (w <= 0 || h <= 0) return;
  auto* d = static_cast<uint8_t*>(dst) + dstY * dstStride + int64_t(dstX) * bpp;
  auto* s = static_cast<const uint8_t*>(src) + srcY * srcStride + int64_t(srcX) * bpp;
  const size_t rowBytes = size_t(w) * size_t(bpp);
  // Packed rows on both sides: one block copy.
  if (int64_t(rowBytes) == dstStride && int64_t(rowBytes) == srcStride) {
    CopyBytesParallel(d, s, int64_t(rowBytes) * h);
    return;
  }
  const auto copyRows = [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) std::memcpy(d + y * dstStride, s + y * srcStride, rowBytes);
  };
  if (int64_t(rowBytes) * h < kParallelBytes) {
    copyRows(0, h);
    return;
  }
  // Runs on the pool: each band writes destination rows [y0, y1) only.
  const int32_t minRows = static_cast<int32_t>(std::max<int64_t>(1, kBlock / int64_t(rowBytes)));
  ParallelRows(h, minRows, copyRows);
}

void CopyBytesParallel(void* dst, const void* src, int64_t bytes) {
  auto* d = static_cast<uint8_t*>(dst);
  auto* s = static_cast<const uint8_t*>(src);
  ForBlocks(bytes, [&](int64_t b, int64_t e) { std::memcpy(d + b, s + b, size_t(e - b)); });
}

void FillBytesParallel(void* dst, uint8_t value, int64_t bytes) {
  auto* d = static_cast<uint8_t*>(dst);
  ForBlocks(bytes, [&](int64_t b, int64_t e) { std::memset(d + b, value, size_t(e - b)); });
}

}  // namespace crv::core
