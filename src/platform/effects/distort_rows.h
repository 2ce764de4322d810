// Whole-row float arithmetic of the map builders, four lanes at a time (the
// compiler does not widen these loops at the build's optimisation level).
// Every lane does what the scalar tail does, so the results are the same.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace crv::platform::effects {

// out[i] = v for i < n.
inline void FillRow(float* out, int32_t n, float v) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 vv = _mm_set1_ps(v);
  for (; i + 4 <= n; i += 4) _mm_storeu_ps(out + i, vv);
#endif
  for (; i < n; ++i) out[i] = v;
}

// out[i] = a[i] + b[i] for i < n.
inline void AddRows(const float* a, const float* b, float* out, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= n; i += 4)
    _mm_storeu_ps(out + i, _mm_add_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
#endif
  for (; i < n; ++i) out[i] = a[i] + b[i];
}

// out[i] = v + b[i] for i < n.
inline void AddToRow(float v, const float* b, float* out, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128 vv = _mm_set1_ps(v);
  for (; i + 4 <= n; i += 4) _mm_storeu_ps(out + i, _mm_add_ps(vv, _mm_loadu_ps(b + i)));
#endif
  for (; i < n; ++i) out[i] = v + b[i];
}

}  // namespace crv::platform::effects
