// Copies and fills of pixel rectangles and large blocks. Large ones run on the
// row pool; each band touches only its own rows (or bytes) of the destination.
#pragma once

#include <cstdint>
#include <cstring>

namespace crv::core {

// Copies w x h pixels of bpp bytes from src (row bytes srcStride) at
// (srcX, srcY) to dst (row bytes dstStride) at (dstX, dstY). No clipping: the
// caller keeps the rectangle inside both images, which must not overlap.
// Rectangles of a few megabytes or more are split over the row pool.
void CopyRect(void* dst, int64_t dstStride, int32_t dstX, int32_t dstY, const void* src,
              int64_t srcStride, int32_t srcX, int32_t srcY, int32_t w, int32_t h, int32_t bpp);

// memcpy / memset of a large block, split over the row pool.
void CopyBytesParallel(void* dst, const void* src, int64_t bytes);
void FillBytesParallel(void* dst, uint8_t value, int64_t bytes);

}  // namespace crv::core
