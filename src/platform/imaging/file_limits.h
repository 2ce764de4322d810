// How much decoded data a file's bytes can carry. Readers compare an image's
// claimed size with these bounds before allocating, so a small file cannot make
// a read reserve memory for data it does not hold.
#pragma once

#include <cstdint>

namespace crv::platform::imaging {

// Deflate: a 258-byte match in two 1-bit codes.
constexpr int64_t kDeflateMaxRatio = 1032;
// GIF LZW: codes of at least 3 bits, each at most 4096 pixels.
constexpr int64_t kLzwPixelsPerByte = 4096 * 8 / 3;
// PackBits: a 2-byte run of 128 bytes.
constexpr int64_t kPackBitsMaxRatio = 64;
// PCX: a 2-byte run of 63 bytes.
constexpr int64_t kPcxRunMaxRatio = 32;
// Baseline Huffman JPEG: every 8 x 8 block costs a DC and an end-of-block code.
constexpr int64_t kJpegBlocksPerByte = 4;
// Working memory a decoder may take beyond the decoded image.
constexpr int64_t kDecoderSlackBytes = int64_t(64) << 20;

// True when `packedBytes` of data at most `ratio` times smaller can hold
// `unpackedBytes` (with one run of slack for rounding).
constexpr bool CanHold(int64_t packedBytes, int64_t ratio, int64_t unpackedBytes) {
  return packedBytes >= 0 && unpackedBytes <= packedBytes * ratio + ratio;
}

}  // namespace crv::platform::imaging
