#include "display/finish.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace crv::display {
namespace {

// Cells of 32 x 32: odd when (c >> 5) + (r >> 5) is odd.
inline bool OddCell(int32_t col, int32_t row) { return (((col >> 5) + (row >> 5)) & 1) != 0; }

// X := ((A X) >> 8 + ((65535 - A) tone) >> 8) >> 8
inline uint32_t OverChecker(uint32_t x, uint32_t a, uint32_t tone) {
  // Inputs must not exceed 65535, or the 32-bit products overflow. With a = 0 and tone 40959 the
  // result is 40958.
  return (((a * x) >> 8) + (((65535u - a) * tone) >> 8)) >> 8;
}

// byte := ((m X) >> 8 + (65535 - m) t) >> 16
inline uint8_t Tinted(uint32_t x, uint32_t m, uint32_t t) {
  return uint8_t(std::min<uint32_t>((((m * x) >> 8) + (65535u - m) * t) >> 16, 255u));
}

}  // namespace

void ApplyTracing(const FinishSetup& f, int32_t row, const int32_t* cols, int32_t n, Pixel16* px) {
  if (f.trace == nullptr) return;
  const uint16_t* traceRow = f.trace + int64_t(row) * f.traceStride;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t* t = traceRow + int64_t(cols[i]) * 4;
    px[i].r = (t[0] + px[i].r) >> 1;
    px[i].g = (t[1] + px[i].g) >> 1;
    px[i].b = (t[2] + px[i].b) >> 1;
  }
}

void FinishRow(const FinishSetup& f, const Pixel16* px, const int32_t* cols, int32_t outCols,
               int32_t repeat, int32_t firstCol, int32_t pageRow, int32_t maskRow, uint8_t* out) {
  const uint16_t* maskLine = f.mask != nullptr ? f.mask + int64_t(maskRow) * f.maskStride : nullptr;
  auto finishOne = [&](int32_t c) {
    const int32_t s = repeat == 1 ? c : c / repeat;
    uint8_t* o = out + int64_t(c) * 3;
    // Opaque pixels outside the overlay show their high bytes.
    if (px[s].a >= 65535u && maskLine == nullptr) {
      o[0] = uint8_t(px[s].b >> 8);
      o[1] = uint8_t(px[s].g >> 8);
      o[2] = uint8_t(px[s].r >> 8);
      return;
    }
    uint32_t x[3] = {px[s].r, px[s].g, px[s].b};
    const uint32_t a = px[s].a;
    const bool odd = OddCell(firstCol + c, pageRow);
    if (a < 65535u) {
      const uint32_t tone = odd ? f.tone1 : f.tone2;
      for (uint32_t& v : x) v = OverChecker(v, a, tone);
    }
    uint32_t m = maskLine != nullptr ? maskLine[cols[s]] : 65535u;
    if (m < 65535u) {
      // Half strength unless full: m := (m >> 1) + 32767.
      if (!f.tintFull) m = (m >> 1) + 32767u;
      const uint32_t* tint = odd ? f.tintOdd : f.tintEven;
      o[0] = Tinted(x[2], m, tint[2]);
      o[1] = Tinted(x[1], m, tint[1]);
      o[2] = Tinted(x[0], m, tint[0]);
    } else {
      o[0] = uint8_t(x[2] >> 8);
      o[1] = uint8_t(x[1] >> 8);
      o[2] = uint8_t(x[0] >> 8);
    }
  };
  int32_t c = 0;
#if defined(__SSE2__)
  // Four opaque pixels outside the overlay at once: high bytes in B, G, R
  // order, stored as four-byte words whose fourth byte the next pixel
  // overwrites (so never for the row's last pixel).
  if (maskLine == nullptr && repeat == 1 && !f.onePixel) {
    for (; c + 4 < outCols; c += 4) {
      if ((px[c].a & px[c + 1].a & px[c + 2].a & px[c + 3].a) != 65535u) {
        for (int32_t k = c; k < c + 4; ++k) finishOne(k);
        continue;
      }
      __m128i v[4];
      for (int k = 0; k < 4; ++k) {
        const __m128i rgba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&px[c + k]));
        v[k] = _mm_srli_epi32(_mm_shuffle_epi32(rgba, _MM_SHUFFLE(3, 0, 1, 2)), 8);
      }
      const __m128i bytes =
          _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3]));
      uint8_t* o = out + int64_t(c) * 3;
      alignas(16) uint32_t words[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(words), bytes);
      for (int k = 0; k < 4; ++k) std::memcpy(o + 3 * k, &words[k], 4);
    }
  }
#endif
  for (; c < outCols; ++c) finishOne(c);
}

}  // namespace crv::display
