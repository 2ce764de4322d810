// The two run-length line codecs the host uses to store layers and masks
// compactly, one image line per call. Records follow each other with no header
// or terminator; both sides know the line length.
//
//   RGBA32 records: 5 bytes {count 1..255, R, G, B, A} (channel high bytes)
//   grey records:   2 bytes {count 1..255, value high byte}
//
// Runs compare high bytes only, so pixels that differ in their low bytes
// share a run; a run ends at 255 pixels. Decoding writes byte << 8.
//
// Buffer contract (the decoders take no source length): the encoders write at
// most 5 x pixelCount (RGBA32) or 2 x count (grey) bytes, and the decoders read
// at most that many, because every record they accept yields at least one
// pixel. Decoded input is untrusted: a record with count 0 ends the decode, a
// record running past the line is cut at the line's end, and nothing is
// written outside the line's pixels. Pixels a short decode does not reach keep
// their values. Null pointers or a count of 0 or less do nothing (return 0).
#pragma once

#include <cstdint>

namespace crv::core {

int32_t RLECompressRGBA64ToRGBA32(const uint16_t* src, uint8_t* dst, int32_t pixelCount);
void RLEUncompressRGBA32ToRGBA64(const uint8_t* src, uint16_t* dst, int32_t pixelCount);

int32_t RLECompressG16ToG8(const uint16_t* src, uint8_t* dst, int32_t count);
void RLEUncompressG8ToG16(const uint8_t* src, uint16_t* dst, int32_t count);

}  // namespace crv::core
