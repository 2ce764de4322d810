/*
 * Produces repeatable random words from a 64-bit counter that moves by a constant step and is then
 * scrambled. The seed fills the counter's high half and the stream number its low half, so each
 * pair starts from a different state. Since word i depends only on the start state and i, words
 * can be computed four at a time or skipped without changing the sequence.
 */
#include "processing/catalogue/filter_random.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/system/cpu_paths.h"

namespace crv::processing::catalogue {

// splitmix64: every state, including 0, yields a full-period stream.
FilterRandom::FilterRandom(int32_t seed, uint32_t stream)
    : state_((uint64_t(uint32_t(seed)) << 32 | stream) ^ 0x9E3779B97F4A7C15ull) {}

namespace {
constexpr uint64_t kStep = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kMix1 = 0xBF58476D1CE4E5B9ull, kMix2 = 0x94D049BB133111EBull;

uint32_t Mixed(uint64_t z) {
  z = (z ^ (z >> 30)) * kMix1;
  z = (z ^ (z >> 27)) * kMix2;
  return uint32_t((z ^ (z >> 31)) >> 32);
}

#if defined(__x86_64__)
// z * m modulo 2^64 in each 64-bit lane, from 32 x 32 -> 64 products.
__attribute__((target("avx2"))) inline __m256i Times(__m256i z, uint64_t m) {
  const __m256i low = _mm256_set1_epi64x(int64_t(m & 0xFFFFFFFFu)),
                high = _mm256_set1_epi64x(int64_t(m >> 32));
  // The product of the two high halves is left out because it only affects bits 64 and up, which
  // the modulus drops; the cross terms' own carries vanish in the shift by 32.
  const __m256i cross =
      _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(z, 32), low), _mm256_mul_epu32(z, high));
  return _mm256_add_epi64(_mm256_mul_epu32(z, low), _mm256_slli_epi64(cross, 32));
}

// Words i < n (a multiple of 4) of the stream after `state`, four at a time:
// word i mixes state + (i + 1) kStep, as Next() does.
__attribute__((target("avx2"))) void MixedFours(uint64_t state, uint32_t* out, size_t n) {
  __m256i z = _mm256_add_epi64(_mm256_set1_epi64x(int64_t(state)),
                               _mm256_setr_epi64x(int64_t(kStep), int64_t(2 * kStep),
                                                  int64_t(3 * kStep), int64_t(4 * kStep)));
  const __m256i four = _mm256_set1_epi64x(int64_t(4 * kStep));
  // Picks the upper 32 bits of each 64-bit lane, matching the final shift in Mixed, and gathers
  // them in the low 128 bits for the store.
  const __m256i highHalves = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
  for (size_t i = 0; i < n; i += 4, z = _mm256_add_epi64(z, four)) {
    __m256i m = Times(_mm256_xor_si256(z, _mm256_srli_epi64(z, 30)), kMix1);
    m = Times(_mm256_xor_si256(m, _mm256_srli_epi64(m, 27)), kMix2);
    m = _mm256_xor_si256(m, _mm256_srli_epi64(m, 31));
    const __m256i words = _mm256_permutevar8x32_epi32(m, highHalves);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm256_castsi256_si128(words));
  }
}
#endif
}  // namespace

uint32_t FilterRandom::Next() { return Mixed(state_ += kStep); }

void FilterRandom::Fill(uint32_t* out, size_t n) {
  size_t i = 0;
#if defined(__x86_64__)
  if (platform::UseAvx2()) {
    // For n = 10 the vector path writes 8 words and the loop below the last 2. The state must
    // advance by those 8 steps first, or the loop would repeat earlier words.
    i = n / 4 * 4;
    MixedFours(state_, out, i);
    state_ += i * kStep;
  }
#endif
  uint64_t state = state_;  // a local state stays in a register across the stores
  for (; i < n; ++i) out[i] = Mixed(state += kStep);
  state_ = state;
}

void FilterRandom::Skip(uint64_t n) { state_ += n * kStep; }

double FilterRandom::Uniform() { return Next() * (1.0 / 4294967296.0); }

// Scales the word by n and keeps the high half: word 0x80000000 with n = 10 gives 5. A limit of 0
// or less returns without drawing, so the state does not move.
int32_t FilterRandom::Below(int32_t n) {
  return n <= 0 ? 0 : int32_t((uint64_t(Next()) * uint32_t(n)) >> 32);
}

// The order of the draws is part of the result: a limit of 0 or less uses up no word, and the next
// limit gets it.
void FilterRandom::BelowRun(const int32_t* limits, int32_t perGroup, int32_t* out, int32_t groups) {
  for (int32_t g = 0; g < groups; ++g)
    for (int32_t j = 0; j < perGroup; ++j) *out++ = Below(limits[j]);
}

}  // namespace crv::processing::catalogue
