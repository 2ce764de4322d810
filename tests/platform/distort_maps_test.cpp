// The sine and cosine behind the distortion maps, and the maps built on
// them, against the formulas evaluated here in double precision.
#include "platform/effects/distort_maps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/effects/distort_sine.h"

namespace {

namespace fx = crv::platform::effects;

constexpr double kPi = std::numbers::pi;
constexpr double kPositionTolerance = 1.0 / 1024;

// Zero, either side of the quadrant edges, negatives, the largest twirl
// turn (3600 degrees) and phases of page-wide waves.
const double kAngles[] = {0.0,      1e-9,     -1e-9, kPi / 4,   -kPi / 4,  kPi / 4 + 1e-12,
                          kPi / 2,  kPi,      -kPi,  1.5 * kPi, 2 * kPi,   2.5,
                          -2.5,     20 * kPi, -62.8, 1000.1,    -12867.96, 9100.5,
                          1e5 + 0.3};

TEST(DistortSine, MatchesTheLibraryToAFewUlps) {
  std::vector<double> angles(std::begin(kAngles), std::end(kAngles));
  for (int i = -4000; i <= 4000; ++i) angles.push_back(i * 0.00731);
  for (double p : angles) {
    double s, c;
    fx::SinCos1(p, &s, &c);
    EXPECT_NEAR(s, std::sin(p), 5e-16) << p;
    EXPECT_NEAR(c, std::cos(p), 5e-16) << p;
  }
}

#if defined(__SSE2__)
TEST(DistortSine, BothLanesGiveTheScalarBits) {
  const size_t n = std::size(kAngles);
  for (size_t i = 0; i < n; ++i) {
    const double a = kAngles[i], b = -kAngles[n - 1 - i];
    __m128d vs, vc;
    fx::SinCos2(_mm_set_pd(b, a), &vs, &vc);
    double s[2], c[2];
    _mm_storeu_pd(s, vs);
    _mm_storeu_pd(c, vc);
    const double in[2] = {a, b};
    for (int lane = 0; lane < 2; ++lane) {
      double s1, c1;
      fx::SinCos1(in[lane], &s1, &c1);
      EXPECT_EQ(std::bit_cast<uint64_t>(s[lane]), std::bit_cast<uint64_t>(s1)) << in[lane];
      EXPECT_EQ(std::bit_cast<uint64_t>(c[lane]), std::bit_cast<uint64_t>(c1)) << in[lane];
    }
  }
}
#endif

struct WavesCase {
  double amp, wavelength, degrees;
  int32_t width, height;
};

TEST(DistortMaps, StraightWavesFollowTheFormula) {
  const WavesCase cases[] = {
      {30, 40, 30, 37, 5},      // the benchmark's waves, an odd width
      {1000, 2, -137, 41, 7},   // the largest amplitude, the shortest wavelength
      {0.1, 7, 90, 1, 3},       // one column
      {500, 33, 0, 2, 2},       // along the rows only
      {250, 3, 3600, 4096, 3},  // page-wide rows: phases of thousands of radians
  };
  for (const WavesCase& t : cases) {
    const double k = 2 * kPi / t.wavelength, dir = t.degrees * kPi / 180;
    const double c = std::cos(dir), s = std::sin(dir);
    const fx::StraightWavesMap map(t.amp, k, c, s, t.width, t.height);
    std::vector<float> mx(size_t(t.width)), my(size_t(t.width));
    for (int32_t y : {0, t.height / 2, t.height - 1}) {
      map(y, mx.data(), my.data());
      const double dy = y + 0.5 - t.height * 0.5;
      for (int32_t x = 0; x < t.width; ++x) {
        const double dx = x + 0.5 - t.width * 0.5;
        const double d = t.amp * std::sin(k * (dx * c + dy * s));
        ASSERT_NEAR(mx[size_t(x)], x - d * s, kPositionTolerance) << t.amp << " " << x << "," << y;
        ASSERT_NEAR(my[size_t(x)], y + d * c, kPositionTolerance) << t.amp << " " << x << "," << y;
      }
    }
  }
}

struct TwirlCase {
  double degrees, rx, ry;
  bool squared;
  int32_t width, height;
};

TEST(DistortMaps, TwirlFollowsTheFormula) {
  const TwirlCase cases[] = {
      {288, 11.1, 8.7, false, 37, 29},     // odd sides: a middle column of its own
      {-1700, 10, 3, true, 20, 20},        // even sides, squared fall-off
      {3600, 0.5, 0.5, false, 1, 1},       // one pixel
      {200, 1000, 700, true, 4096, 2048},  // page-wide rows
      {90, 40, 40, false, 9, 9},           // the ellipse wider than the image
  };
  for (const TwirlCase& t : cases) {
    const double angle = t.degrees * kPi / 180, cx = t.width * 0.5, cy = t.height * 0.5;
    const fx::TwirlMap map(angle, t.rx, t.ry, t.squared, t.width, t.height);
    std::vector<float> mx(size_t(t.width)), my(size_t(t.width));
    for (int32_t y = 0; y < t.height; y += std::max(1, t.height / 9)) {
      map(y, mx.data(), my.data());
      const double nv = (y + 0.5 - cy) / t.ry;
      for (int32_t x = 0; x < t.width; ++x) {
        const double nu = (x + 0.5 - cx) / t.rx, r2 = nu * nu + nv * nv;
        double su = nu, sv = nv;
        if (r2 < 1) {
          const double fall = 1 - std::sqrt(r2);
          const double turn = angle * (t.squared ? fall * fall : fall);
          su = nu * std::cos(turn) - nv * std::sin(turn);
          sv = nu * std::sin(turn) + nv * std::cos(turn);
        }
        ASSERT_NEAR(mx[size_t(x)], cx + su * t.rx - 0.5, kPositionTolerance)
            << t.degrees << " " << x << "," << y;
        ASSERT_NEAR(my[size_t(x)], cy + sv * t.ry - 0.5, kPositionTolerance)
            << t.degrees << " " << x << "," << y;
      }
    }
  }
}

}  // namespace
