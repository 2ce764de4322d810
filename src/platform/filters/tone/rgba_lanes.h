// SSE2 steps shared by the tone operations that run four RGBA pixels at a
// time, one pixel a 32-bit lane. Every step is exact integer arithmetic, so a
// four-pixel form gives the bytes of its one-pixel form.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

namespace crv::platform::filters::lanes {

struct Channels {
  __m128i r, g, b, a;  // each 0..255 in its lane
};

inline Channels Split(const uint8_t* p) {
  const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i byte = _mm_set1_epi32(255);
  return {_mm_and_si128(px, byte), _mm_and_si128(_mm_srli_epi32(px, 8), byte),
          _mm_and_si128(_mm_srli_epi32(px, 16), byte), _mm_srli_epi32(px, 24)};
}

// Writes the four pixels back, every lane held to 0..255 on the way: the
// saturating packs clamp any 32-bit value first to int16, then to a byte.
inline void Join(uint8_t* p, __m128i r, __m128i g, __m128i b, __m128i a) {
  const __m128i planes = _mm_packus_epi16(_mm_packs_epi32(r, b), _mm_packs_epi32(g, a));
  const __m128i pairs = _mm_unpacklo_epi8(planes, _mm_srli_si128(planes, 8));  // R G .. B A ..
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                   _mm_unpacklo_epi16(pairs, _mm_srli_si128(pairs, 8)));
}

// 77 a + 150 b + 29 c for lanes of 0..255 (the grey before its shift by 8):
// the 16-bit multiply's low half is the whole product.
inline __m128i Weighted(__m128i a, __m128i b, __m128i c) {
  return _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi16(a, _mm_set1_epi32(77)),
                                     _mm_mullo_epi16(b, _mm_set1_epi32(150))),
                       _mm_mullo_epi16(c, _mm_set1_epi32(29)));
}

// a * b lane by lane, for a and b >= 0 whose product is below 2^32.
inline __m128i Multiply(__m128i a, __m128i b) {
  const __m128i even = _mm_mul_epu32(a, b),
                odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Each lane's value as a table index (the lanes stored and read back).
template <class LoadFn>
inline void ForEachLane(__m128i index, const LoadFn& load) {
  alignas(16) int32_t at[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(at), index);
  load(0, at[0]), load(1, at[1]), load(2, at[2]), load(3, at[3]);
}

}  // namespace crv::platform::filters::lanes

#endif
