// Eight float (or int32) and four double lanes as GCC vector types: 32-byte
// vectors. Kernels written on them
// compile to two SSE2 operations a step on the baseline and to one AVX2
// operation inside a function built for AVX2; lane by lane both are plain
// IEEE single-precision operations, so the two give the same bits.
#pragma once

#include <cstdint>
#include <cstring>

// The 8-lane helpers are always inlined, so no vector crosses a call and the
// baseline ABI note about AVX-sized returns does not apply (in the files
// that use them too).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace crv::core {

typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef double D4 __attribute__((vector_size(32)));
typedef int32_t I4 __attribute__((vector_size(16)));
typedef uint8_t U16 __attribute__((vector_size(16)));  // sixteen bytes: one SSE2 register

[[gnu::always_inline]] inline F8 LoadF8(const float* p) {
  F8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void StoreF8(float* p, F8 v) { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline U16 LoadU16(const uint8_t* p) {
  U16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void StoreU16(uint8_t* p, U16 v) { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline void StoreI8(int32_t* p, I8 v) { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline D4 LoadD4(const double* p) {
  D4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void StoreD4(double* p, D4 v) { std::memcpy(p, &v, sizeof v); }
[[gnu::always_inline]] inline void StoreI4(int32_t* p, I4 v) { std::memcpy(p, &v, sizeof v); }

// std::lround(v * 255) held to 0..255 for v in lanes (NaN gives 0): the
// truncation plus one where the fraction reaches a half, which is exact for
// floats in 0..255.
[[gnu::always_inline]] inline I8 UnitToLevel8(F8 v) {
  F8 x = v * 255.0f;
  x = x > 0.0f ? x : 0.0f;
  x = x < 255.0f ? x : 255.0f;
  const I8 i = __builtin_convertvector(x, I8);
  return i - ((x - __builtin_convertvector(i, F8)) >= 0.5f);
}

}  // namespace crv::core
