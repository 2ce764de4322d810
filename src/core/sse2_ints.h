// Integer SSE2 steps more than one hot loop needs.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

namespace crv::core {

// Eight 32-bit lanes, each 0..65535, to eight 16-bit lanes (lo first).
// packs_epi32 saturates signed, so the values travel biased by 32768.
[[gnu::always_inline]] inline __m128i PackUnsigned16(__m128i lo, __m128i hi) {
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(lo, bias), _mm_sub_epi32(hi, bias));
  return _mm_xor_si128(packed, _mm_set1_epi16(int16_t(0x8000)));
}

// mask ? x : y, bit for bit.
[[gnu::always_inline]] inline __m128i SelectBits(__m128i mask, __m128i x, __m128i y) {
  return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y));
}

}  // namespace crv::core

#endif
