// Each inverse map against its forward map, written here from the mapping's
// definition: on a grid of output pixels, the forward map of the source
// position the inverse gives must land back on the pixel.
#include "platform/filters/transform/mappings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/filters/transform/displacement_maps.h"

namespace {

namespace fl = crv::platform::filters;
constexpr double kPi = std::numbers::pi;
constexpr int32_t kW = 61, kH = 41;
const fl::Centre kCentre{kW, kH, 4, -3};
const double kOx = (kW - 1) * 0.5 + 4, kOy = (kH - 1) * 0.5 - 3;

struct P {
  double x, y;
};
using Forward = std::function<P(P)>;

P Rotate(P v, double a) {
  return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
}
// A radial forward map about the test centre: the source's distance ratio
// rho = |s - o| / R goes to t = toT(rho), turned by turn(t).
Forward RadialForward(double radius, std::function<double(double)> toT,
                      std::function<double(double)> turn) {
  return [=](P s) {
    const P v{s.x - kOx, s.y - kOy};
    const double rho = std::hypot(v.x, v.y) / radius;
    if (rho >= 1 || rho == 0) return s;
    const double t = toT(rho), k = t / rho;
    const P r = Rotate({v.x * k, v.y * k}, turn(t));
    return P{kOx + r.x, kOy + r.y};
  };
}
double NoTurn(double) { return 0; }

// The distance solving d + a sin(2 pi d / l) (1 - d / R) = rho, by bisection.
double RippleForward(double rho, double radius, double l, double a) {
  double lo = 0, hi = radius;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (mid + a * std::sin(2 * kPi * mid / l) * (1 - mid / radius) < rho ? lo : hi) = mid;
  }
  return lo;
}

struct Case {
  const char* name;
  fl::InverseRowMap inverse;
  Forward forward;
};

std::vector<Case> Cases() {
  const double R = 25;
  const double e = std::exp2(-(80.0 - 50) / 50);
  std::vector<Case> c;
  c.push_back({"elliptical bulge", fl::EllipticalMap(kCentre, 20, 12, 0), [](P s) {
                 const double qx = (s.x - kOx) / 20, qy = (s.y - kOy) / 12, r = std::hypot(qx, qy);
                 if (r >= 1 || r == 0) return s;
                 const double t = std::sin(r * kPi / 2);
                 return P{kOx + qx * t / r * 20, kOy + qy * t / r * 12};
               }});
  c.push_back({"elliptical sink", fl::EllipticalMap(kCentre, 20, 12, 1), [](P s) {
                 const double qx = (s.x - kOx) / 20, qy = (s.y - kOy) / 12, r = std::hypot(qx, qy);
                 if (r >= 1 || r == 0) return s;
                 const double t = std::asin(r) * 2 / kPi;
                 return P{kOx + qx * t / r * 20, kOy + qy * t / r * 12};
               }});
  auto lensT = [](double rho) { return (std::sqrt(1 + 8 * rho) - 1) / 2; };
  c.push_back({"lens", fl::LensMap(kCentre, R), RadialForward(R, lensT, NoTurn)});
  c.push_back({"pinch", fl::PinchMap(kCentre, R, 80),
               RadialForward(
                   R, [e](double rho) { return std::pow(rho, 1 / e); }, NoTurn)});
  c.push_back({"bulge", fl::PinchMap(kCentre, R, 10),
               RadialForward(
                   R, [](double rho) { return std::pow(rho, 1 / std::exp2(0.8)); }, NoTurn)});
  const double a = 70 * kPi / 180;
  c.push_back(
      {"spin", fl::SpinMap(kCentre, R, 70),
       RadialForward(
           R, [](double rho) { return rho; }, [a](double t) { return a * (1 - t) * (1 - t); })});
  c.push_back({"spin wave", fl::SpinWaveMap(kCentre, R, 70, 3),
               RadialForward(
                   R, [](double rho) { return rho; },
                   [a](double t) { return a * (1 - t) * std::cos(2 * kPi * 3 * t); })});
  c.push_back({"wow", fl::WowMap(kCentre, R, 0),
               RadialForward(R, lensT, [](double t) { return kPi / 2 * (1 - t) * (1 - t); })});
  c.push_back({"wow clockwise", fl::WowMap(kCentre, R, 1),
               RadialForward(R, lensT, [](double t) { return -kPi / 2 * (1 - t) * (1 - t); })});
  c.push_back({"ripple", fl::RippleMap(kCentre, R, 40, 3, 0),
               RadialForward(
                   R, [R](double rho) { return RippleForward(rho * R, R, 40, 3) / R; }, NoTurn)});
  c.push_back({"wave rows", fl::WaveMap(kW, kH, 6.5, 17, 0), [](P s) {
                 return P{s.x, s.y - 6.5 * std::sin(2 * kPi * s.x / 17)};
               }});
  c.push_back({"wave columns", fl::WaveMap(kW, kH, 6.5, 17, 1), [](P s) {
                 return P{s.x - 6.5 * std::sin(2 * kPi * s.y / 17), s.y};
               }});
  auto tri = [](double v, double p) {  // the triangle wave, from its peaks
    const double f = v / p - std::floor(v / p);
    return f <= 0.25 ? f * 4 : f <= 0.75 ? 1 - (f - 0.25) * 4 : -1 + (f - 0.75) * 4;
  };
  c.push_back({"zig zag rows", fl::ZigZagMap(kW, kH, 4, 12, 0), [tri](P s) {
                 return P{s.x, s.y - 4 * tri(s.x, 12)};
               }});
  c.push_back({"zig zag columns", fl::ZigZagMap(kW, kH, 4, 12, 1), [tri](P s) {
                 return P{s.x - 4 * tri(s.y, 12), s.y};
               }});
  return c;
}

TEST(TransformMappings, InverseMapsUndoTheirForwardMaps) {
  std::vector<float> mx(kW), my(kW);
  for (const Case& c : Cases()) {
    double worst = 0;
    for (int32_t y = 0; y < kH; y += 2) {
      c.inverse(y, mx.data(), my.data());
      for (int32_t x = 0; x < kW; x += 3) {
        const P d = c.forward({mx[x], my[x]});
        worst = std::max({worst, std::fabs(d.x - x), std::fabs(d.y - y)});
      }
    }
    EXPECT_LT(worst, 0.02) << c.name;
  }
}

TEST(TransformMappings, MapsMoveSomethingAndKeepTheirCentre) {
  std::vector<float> mx(kW), my(kW);
  for (const Case& c : Cases()) {
    double moved = 0;
    for (int32_t y = 0; y < kH; ++y) {
      c.inverse(y, mx.data(), my.data());
      for (int32_t x = 0; x < kW; ++x)
        moved = std::max(moved, double(std::hypot(mx[x] - x, my[x] - y)));
    }
    EXPECT_GT(moved, 1.0) << c.name;
  }
  // The radial maps leave their (offset) centre where it is.
  for (const auto& map : {fl::LensMap(kCentre, 25), fl::SpinMap(kCentre, 25, 90),
                          fl::PinchMap(kCentre, 25, 90), fl::RippleMap(kCentre, 25, 9, 4, 1)}) {
    map(int32_t(kOy), mx.data(), my.data());
    EXPECT_FLOAT_EQ(mx[int32_t(kOx)], float(kOx));
    EXPECT_FLOAT_EQ(my[int32_t(kOx)], float(kOy));
  }
}

// Beyond the radius the radial maps are the identity (up to the 1/64 pixel of
// the interpolated rows), whole rows outside it included, with the centre on
// a column, halfway between two, near the edge or anywhere.
TEST(TransformMappings, PixelsBeyondTheRadiusStayPut) {
  const double R = 9;
  std::vector<float> mx(kW), my(kW);
  for (const P offset : {P{4, -3}, P{0.5, 0}, P{-22, 1}, P{0, 0}, P{27.25, -15.5}}) {
    const fl::Centre c{kW, kH, offset.x, offset.y};
    const double ox = (kW - 1) * 0.5 + offset.x, oy = (kH - 1) * 0.5 + offset.y;
    const fl::InverseRowMap maps[] = {fl::SpinWaveMap(c, R, 70, 3), fl::RippleMap(c, R, 4, 2, 0),
                                      fl::LensMap(c, R), fl::SpinMap(c, R, 90),
                                      fl::WowMap(c, R, 1)};
    for (size_t i = 0; i < std::size(maps); ++i)
      for (int32_t y = 0; y < kH; ++y) {
        maps[i](y, mx.data(), my.data());
        for (int32_t x = 0; x < kW; ++x) {
          if (std::hypot(x - ox, y - oy) < R) continue;
          ASSERT_NEAR(mx[x], x, 1.0 / 64) << i << " at " << x << "," << y << " about " << ox;
          ASSERT_NEAR(my[x], y, 1.0 / 64) << i << " at " << x << "," << y << " about " << ox;
        }
      }
  }
}

// Zero radii, wavelengths and periods (the low slider ends) are the identity.
TEST(TransformMappings, DegenerateSizesGiveTheIdentity) {
  const fl::InverseRowMap maps[] = {fl::EllipticalMap(kCentre, 0, 12, 0),
                                    fl::EllipticalMap(kCentre, 12, 0, 1),
                                    fl::LensMap(kCentre, 0),
                                    fl::PinchMap(kCentre, 0, 90),
                                    fl::RippleMap(kCentre, 0, 9, 4, 0),
                                    fl::RippleMap(kCentre, 25, 0, 4, 1),
                                    fl::SpinMap(kCentre, 0, 90),
                                    fl::SpinWaveMap(kCentre, 0, 90, 2),
                                    fl::WaveMap(kW, kH, 5, 0, 2),
                                    fl::ZigZagMap(kW, kH, 5, 0, 2),
                                    fl::WowMap(kCentre, 0, 0),
                                    fl::MarbleMap(kW, 3, 0, 40, 40),
                                    fl::PerlinDisplacementMap(kW, 3, 0, 9, 9),
                                    fl::RandomMap(kW, 3, 0)};
  std::vector<float> mx(kW), my(kW);
  for (size_t i = 0; i < std::size(maps); ++i)
    for (int32_t y = 0; y < kH; y += 5) {
      maps[i](y, mx.data(), my.data());
      for (int32_t x = 0; x < kW; ++x) {
        ASSERT_EQ(mx[x], float(x)) << i;
        ASSERT_EQ(my[x], float(y)) << i;
      }
    }
}

TEST(DisplacementMaps, SeededMapsRepeatAndStayInTheirBounds) {
  std::vector<float> ax(kW), ay(kW), bx(kW), by(kW);
  bool differs = false;
  for (int32_t y = 0; y < kH; ++y) {
    fl::RandomMap(kW, 7, 3)(y, ax.data(), ay.data());
    fl::RandomMap(kW, 7, 3)(y, bx.data(), by.data());
    for (int32_t x = 0; x < kW; ++x) {
      ASSERT_EQ(ax[x], bx[x]);
      ASSERT_EQ(std::trunc(ax[x]), ax[x]);  // whole pixels
      ASSERT_LE(std::fabs(ax[x] - x), 3.f);
      ASSERT_LE(std::fabs(ay[x] - y), 3.f);
    }
    fl::RandomMap(kW, 8, 3)(y, bx.data(), by.data());
    differs |= ax != bx;
    // Perlin displacement: |noise| <= 1 keeps the shift inside the amounts.
    fl::PerlinDisplacementMap(kW, 7, 9, 5, 2)(y, ax.data(), ay.data());
    for (int32_t x = 0; x < kW; ++x) {
      ASSERT_LE(std::fabs(ax[x] - x), 5.f);
      ASSERT_LE(std::fabs(ay[x] - y), 2.f);
    }
  }
  EXPECT_TRUE(differs);
}

// The row-wise evaluation gives the point noise it stands for.
TEST(DisplacementMaps, PerlinDisplacementFollowsTheNoise) {
  std::vector<float> mx(kW), my(kW);
  for (const int32_t y : {0, 7, 23, 40}) {
    fl::PerlinDisplacementMap(kW, 12, 6.5, 9, 4)(y, mx.data(), my.data());
    for (int32_t x = 0; x < kW; ++x)
      ASSERT_NEAR(mx[x], x + 9 * fl::GradientNoise(12, x / 6.5, y / 6.5), 1e-3) << x << "," << y;
  }
  EXPECT_EQ(fl::GradientNoise(12, 3, 5), 0.f);  // zero on the lattice
}

// The noise maps work out rows in groups: a row must come out the same
// whatever rows, of this map or of another, were asked for before it.
TEST(DisplacementMaps, NoiseRowsDoNotDependOnTheOrderAsked) {
  const fl::InverseRowMap maps[] = {fl::MarbleMap(kW, 5, 40, 30, 20),
                                    fl::PerlinDisplacementMap(kW, 5, 7.5, 9, 4),
                                    fl::MarbleMap(kW, 6, 40, 30, 20)};
  std::vector<std::vector<float>> inOrder;  // per map and row: x then y
  for (const auto& map : maps)
    for (int32_t y = 0; y < kH; ++y) {
      std::vector<float> row(2 * kW);
      map(y, row.data(), row.data() + kW);
      inOrder.push_back(row);
    }
  std::vector<float> row(2 * kW);
  for (int32_t step = 0; step < 3 * kH; ++step) {
    const int32_t i = step % 3, y = (step * 17 + 5) % kH;  // interleaved, out of order
    maps[i](y, row.data(), row.data() + kW);
    ASSERT_EQ(row, inOrder[size_t(i) * kH + y]) << i << " row " << y;
  }
  EXPECT_NE(inOrder[7], inOrder[2 * kH + 7]);  // the seed tells the maps apart
}

// Marble's u is x + xStrength (T - 0.5) with the turbulence T of field a:
// four octaves of |noise| at p * 2^k / cell, weighted 2^-k, cell 64 / scale.
// Every row-group width the CPU runs gives the baseline's bits, on a width
// and height that leave partial groups, and at a scale whose cells are
// smaller than a pixel.
TEST(DisplacementMaps, NoisePathsAgreeWithTheBaselineAndTheFormula) {
  struct Field {
    uint32_t seed;
    double scale;
  };
  const Field fields[] = {{5, 40}, {9, 3}, {2, 900}};
  auto rowsOf = [](const fl::InverseRowMap& map) {
    std::vector<float> all(size_t(2) * kW * kH);
    for (int32_t y = kH - 1; y >= 0; --y)  // from the bottom: the groups start mid-way
      map(y, all.data() + size_t(y) * kW, all.data() + size_t(kH + y) * kW);
    return all;
  };
  ASSERT_EQ(fl::CapNoiseLanes(4), 4);
  std::vector<std::vector<float>> baseline;
  for (const Field& s : fields) {
    baseline.push_back(rowsOf(fl::MarbleMap(kW, s.seed, s.scale, 30, 20)));
    baseline.push_back(rowsOf(fl::PerlinDisplacementMap(kW, s.seed, 64 / s.scale, 9, 4)));
    for (int32_t y = 0; y < kH; y += 5)
      for (int32_t x = 0; x < kW; ++x) {
        double t = 0, w = 1;
        for (int32_t k = 0; k < 4; ++k, w *= 0.5) {
          const double f = s.scale / 64 * std::exp2(k);
          t += std::fabs(fl::GradientNoise(s.seed + k, x * f, y * f)) * w;
        }
        ASSERT_NEAR(baseline[baseline.size() - 2][size_t(y) * kW + x], x + 30 * (t - 0.5), 2e-3)
            << s.scale << ": " << x << "," << y;
      }
  }
  for (const int32_t lanes : {8, 16}) {
    if (fl::CapNoiseLanes(lanes) != lanes) continue;  // not on this CPU
    for (size_t i = 0; i < std::size(fields); ++i) {
      EXPECT_EQ(rowsOf(fl::MarbleMap(kW, fields[i].seed, fields[i].scale, 30, 20)), baseline[2 * i])
          << lanes << " lanes, marble " << fields[i].scale;
      EXPECT_EQ(rowsOf(fl::PerlinDisplacementMap(kW, fields[i].seed, 64 / fields[i].scale, 9, 4)),
                baseline[2 * i + 1])
          << lanes << " lanes, perlin " << fields[i].scale;
    }
  }
  fl::CapNoiseLanes(0);
}

TEST(DisplacementMaps, BumpSlopesPushThePixels) {
  // Grey rises by 10 per column: a central difference of 20, times 51 / 510.
  std::vector<uint8_t> grey(size_t(kW) * kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) grey[size_t(y) * kW + x] = uint8_t(std::min(x, 25) * 10);
  std::vector<float> mx(kW), my(kW);
  fl::BumpMap(kW, grey.data(), kW, kH, 51)(7, mx.data(), my.data());
  for (int32_t x = 1; x < 25; ++x) {
    EXPECT_FLOAT_EQ(mx[x], x + 2.f) << x;
    EXPECT_FLOAT_EQ(my[x], 7.f);
  }
  EXPECT_FLOAT_EQ(mx[40], 40.f);  // flat part
  EXPECT_FLOAT_EQ(mx[0], 1.f);    // the edge repeats: (g(1) - g(0)) * 0.1
}

}  // namespace
