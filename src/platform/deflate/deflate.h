// Whole-buffer deflate and inflate in the zlib format, for moving layers to
// and from the host compactly.
#pragma once

#include <cstdint>

namespace crv::platform {

// Deflates length bytes of src into dst (dstCapacity bytes) at zlib level
// (-1 default, 0..9). Returns the compressed length, or 0 when dst is too
// small, the level is invalid or an argument is null or negative.
int64_t DeflateBuffer(const uint8_t* src, int64_t length, uint8_t* dst, int64_t dstCapacity,
                      int32_t level);

// Inflates the whole block src (srcLength bytes) into dst, writing at most
// dstCapacity bytes. Returns the number of bytes produced, or -1 when the
// block is corrupt, truncated, followed by extra bytes, or inflates to more
// than dstCapacity. The caller checks the count against what it expects.
int64_t InflateBuffer(const uint8_t* src, int64_t srcLength, uint8_t* dst, int64_t dstCapacity);

}  // namespace crv::platform
