// Deflate of independent bands into one zlib stream. Each band is compressed
// on its own (libdeflate, raw deflate), so bands can run in parallel; every band
// but the last is then made non-final and closed with an empty stored block so
// the next band starts on a byte boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace crv::platform::imaging {

constexpr int kDeflateLevel = 6;

// Compresses src into out (replacing it) as raw deflate. A band that is not the
// last of its stream ends with a non-final empty stored block. False on failure.
bool DeflateBand(const uint8_t* src, size_t size, bool last, std::vector<uint8_t>& out);

// The zlib header for the stream (window 32 KiB, default compression).
constexpr uint8_t kZlibHeader[2] = {0x78, 0x9C};

uint32_t Adler32(uint32_t adler, const uint8_t* p, size_t n);
uint32_t Adler32Combine(uint32_t a, uint32_t b, size_t lengthB);

}  // namespace crv::platform::imaging
