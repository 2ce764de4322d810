// Little-endian byte blocks for RIFF headers, built in memory and written or
// patched in one piece.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace crv::platform::movie {

struct RiffBytes {
  std::vector<uint8_t> b;

  RiffBytes& U8(uint32_t v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  RiffBytes& LE16(uint32_t v) { return U8(v).U8(v >> 8); }
  RiffBytes& LE32(uint32_t v) { return LE16(v).LE16(v >> 16); }
  RiffBytes& LE64(uint64_t v) { return LE32(uint32_t(v)).LE32(uint32_t(v >> 32)); }
  RiffBytes& Fourcc(const char* f) {
    b.insert(b.end(), f, f + 4);
    return *this;
  }
  RiffBytes& Zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  // A chunk header: the four-cc and the payload size.
  RiffBytes& Chunk(const char* fcc, uint32_t size) { return Fourcc(fcc).LE32(size); }
  size_t Size() const { return b.size(); }
};

inline uint32_t FourccValue(const char* f) {
  return uint32_t(uint8_t(f[0])) | uint32_t(uint8_t(f[1])) << 8 | uint32_t(uint8_t(f[2])) << 16 |
         uint32_t(uint8_t(f[3])) << 24;
}

}  // namespace crv::platform::movie
