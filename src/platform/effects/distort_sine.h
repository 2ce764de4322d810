// Sine and cosine for the per-pixel maps, two lanes at a time: the quadrant
// from the nearest multiple of pi / 2, then the classic minimax polynomials
// on |r| <= pi / 4. Both lanes within 5e-16 of the true values for |p| below
// 1e6. The scalar form performs the same operations in the same order, so
// both give the same bits.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace crv::platform::effects {

namespace sine_detail {

constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kRound = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
constexpr double kPio2Hi = 1.57079632673412561417e+00;  // first 33 bits of pi / 2
constexpr double kPio2Lo = 6.07710050650619224932e-11;  // pi / 2 - kPio2Hi
constexpr double kS[6] = {-1.66666666666666324348e-01, 8.33333333332248946124e-03,
                          -1.98412698298579493134e-04, 2.75573137070700676789e-06,
                          -2.50507602534068634195e-08, 1.58969099521155010221e-10};
constexpr double kC[6] = {4.16666666666666019037e-02, -1.38888888888741095749e-03,
                          2.48015872894767294178e-05, -2.75573143513906633035e-07,
                          2.08757232129817482790e-09, -1.13596475577881948265e-11};

}  // namespace sine_detail

// sin p and cos p of one value.
inline void SinCos1(double p, double* s, double* c) {
  using namespace sine_detail;
  const double t = p * kTwoOverPi + kRound;
  const double q = t - kRound;
  uint64_t bits;
  std::memcpy(&bits, &t, sizeof bits);
  const uint32_t quadrant = uint32_t(bits);
  const double r = (p - q * kPio2Hi) - q * kPio2Lo, z = r * r;
  const double ps =
      r + r * z * (kS[0] + z * (kS[1] + z * (kS[2] + z * (kS[3] + z * (kS[4] + z * kS[5])))));
  const double pc =
      1.0 - (0.5 * z -
             z * z * (kC[0] + z * (kC[1] + z * (kC[2] + z * (kC[3] + z * (kC[4] + z * kC[5]))))));
  const double sv = (quadrant & 1) ? pc : ps, cv = (quadrant & 1) ? ps : pc;
  *s = (quadrant & 2) ? -sv : sv;
  *c = ((quadrant + 1) & 2) ? -cv : cv;
}

#if defined(__SSE2__)
// sin and cos of both lanes of p.
inline void SinCos2(__m128d p, __m128d* s, __m128d* c) {
  using namespace sine_detail;
  const __m128d round = _mm_set1_pd(kRound);
  const __m128d t = _mm_add_pd(_mm_mul_pd(p, _mm_set1_pd(kTwoOverPi)), round);
  const __m128d q = _mm_sub_pd(t, round);
  // The low word of each lane of t holds the quadrant count; copied to both
  // words, it gives whole-lane masks and sign bits.
  const __m128i quadrant = _mm_shuffle_epi32(_mm_castpd_si128(t), _MM_SHUFFLE(2, 2, 0, 0));
  const __m128d r = _mm_sub_pd(_mm_sub_pd(p, _mm_mul_pd(q, _mm_set1_pd(kPio2Hi))),
                               _mm_mul_pd(q, _mm_set1_pd(kPio2Lo)));
  const __m128d z = _mm_mul_pd(r, r);
  const auto k = [](double v) { return _mm_set1_pd(v); };
  __m128d ps = _mm_add_pd(k(kS[4]), _mm_mul_pd(z, k(kS[5])));
  ps = _mm_add_pd(k(kS[3]), _mm_mul_pd(z, ps));
  ps = _mm_add_pd(k(kS[2]), _mm_mul_pd(z, ps));
  ps = _mm_add_pd(k(kS[1]), _mm_mul_pd(z, ps));
  ps = _mm_add_pd(k(kS[0]), _mm_mul_pd(z, ps));
  ps = _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, z), ps));
  __m128d pc = _mm_add_pd(k(kC[4]), _mm_mul_pd(z, k(kC[5])));
  pc = _mm_add_pd(k(kC[3]), _mm_mul_pd(z, pc));
  pc = _mm_add_pd(k(kC[2]), _mm_mul_pd(z, pc));
  pc = _mm_add_pd(k(kC[1]), _mm_mul_pd(z, pc));
  pc = _mm_add_pd(k(kC[0]), _mm_mul_pd(z, pc));
  pc = _mm_sub_pd(k(1.0), _mm_sub_pd(_mm_mul_pd(k(0.5), z), _mm_mul_pd(_mm_mul_pd(z, z), pc)));
  const __m128i one = _mm_set1_epi32(1), two = _mm_set1_epi32(2);
  const __m128d swap = _mm_castsi128_pd(_mm_cmpeq_epi32(_mm_and_si128(quadrant, one), one));
  const __m128d sv = _mm_or_pd(_mm_and_pd(swap, pc), _mm_andnot_pd(swap, ps));
  const __m128d cv = _mm_or_pd(_mm_and_pd(swap, ps), _mm_andnot_pd(swap, pc));
  // Bit 1 of the count, shifted from bit 1 of the lane to bit 63.
  const __m128d flipS = _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(quadrant, two), 62));
  const __m128d flipC =
      _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(_mm_add_epi32(quadrant, one), two), 62));
  *s = _mm_xor_pd(sv, flipS);
  *c = _mm_xor_pd(cv, flipC);
}
#endif

}  // namespace crv::platform::effects
