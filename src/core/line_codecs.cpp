/*
 * Packs one line of 16-bit pixels or grey values into run-length records and expands it again.
 * Each encoder keeps one open run and emits it when the value changes or the run is full, then
 * once more after the loop. Each decoder turns one record at a time into equal pixels until the
 * line is filled. The RGBA and grey pairs follow the same steps and share the run limit.
 */
#include "core/line_codecs.h"

#include <algorithm>

#include "core/pixel.h"

namespace crv::core {
namespace {

// The count has to fit one byte, so a longer run is split: 600 equal pixels become records of 255,
// 255 and 90.
constexpr int32_t kMaxRun = 255;

// The four high bytes of an RGBA64 pixel, packed for comparison.
inline uint32_t HighBytes(const uint16_t* p) {
  return uint32_t(Reduce16(p[0])) | uint32_t(Reduce16(p[1])) << 8 | uint32_t(Reduce16(p[2])) << 16 |
         uint32_t(Reduce16(p[3])) << 24;
}

// Takes the key apart lowest byte first, mirroring HighBytes, so the record reads R, G, B, A on
// any byte order. Returns the position for the next record.
inline uint8_t* EmitRGBA(uint8_t* dst, int32_t count, uint32_t key) {
  dst[0] = uint8_t(count);
  dst[1] = uint8_t(key);
  dst[2] = uint8_t(key >> 8);
  dst[3] = uint8_t(key >> 16);
  dst[4] = uint8_t(key >> 24);
  return dst + 5;
}

}  // namespace

int32_t RLECompressRGBA64ToRGBA32(const uint16_t* src, uint8_t* dst, int32_t pixelCount) {
  if (src == nullptr || dst == nullptr || pixelCount <= 0) return 0;
  uint8_t* out = dst;
  uint32_t run = HighBytes(src);
  int32_t count = 1;
  for (int32_t i = 1; i < pixelCount; ++i) {
    uint32_t key = HighBytes(src + int64_t(i) * 4);
    if (key == run && count < kMaxRun) {
      ++count;
    } else {
      out = EmitRGBA(out, count, run);
      run = key;
      count = 1;
    }
  }
  // The loop emits a run only when a later pixel ends it, so the last run is still open here.
  out = EmitRGBA(out, count, run);
  return int32_t(out - dst);
}

void RLEUncompressRGBA32ToRGBA64(const uint8_t* src, uint16_t* dst, int32_t pixelCount) {
  if (src == nullptr || dst == nullptr || pixelCount <= 0) return;
  int32_t x = 0;
  while (x < pixelCount) {
    int32_t count = std::min<int32_t>(src[0], pixelCount - x);
    if (count == 0) break;
    const uint16_t px[4] = {Expand8(src[1]), Expand8(src[2]), Expand8(src[3]), Expand8(src[4])};
    for (uint16_t* p = dst + int64_t(x) * 4; count > 0; --count, ++x, p += 4) {
      p[0] = px[0], p[1] = px[1], p[2] = px[2], p[3] = px[3];
    }
    src += 5;
  }
}

int32_t RLECompressG16ToG8(const uint16_t* src, uint8_t* dst, int32_t count) {
  if (src == nullptr || dst == nullptr || count <= 0) return 0;
  uint8_t* out = dst;
  uint8_t run = Reduce16(src[0]);
  int32_t n = 1;
  for (int32_t i = 1; i < count; ++i) {
    uint8_t v = Reduce16(src[i]);
    if (v == run && n < kMaxRun) {
      ++n;
    } else {
      out[0] = uint8_t(n), out[1] = run, out += 2;
      run = v;
      n = 1;
    }
  }
  out[0] = uint8_t(n), out[1] = run, out += 2;
  return int32_t(out - dst);
}

void RLEUncompressG8ToG16(const uint8_t* src, uint16_t* dst, int32_t count) {
  if (src == nullptr || dst == nullptr || count <= 0) return;
  int32_t x = 0;
  while (x < count) {
    int32_t n = std::min<int32_t>(src[0], count - x);
    if (n == 0) break;
    // n is already cut to the room left, so a count of 200 with 10 values to go fills 10.
    std::fill_n(dst + x, n, Expand8(src[1]));
    x += n;
    src += 2;
  }
}

}  // namespace crv::core
