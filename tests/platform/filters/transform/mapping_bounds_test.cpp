// The tabulated and interpolated maps against their exact formulas, written
// here from the mappings' definitions, on pages large enough for the
// positions' float rounding to show: rows through the centre, near the radius
// edge and at the page edges, every column; the centre on a column (the
// mirrored columns share their distances) and off it, odd widths.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/filters/transform/mappings.h"

namespace {

namespace fl = crv::platform::filters;
constexpr double kPi = std::numbers::pi;

struct Exact {
  double u, v;
};
// The source position of output pixel (x, y) about centre (ox, oy).
using Formula = std::function<Exact(double x, double y, double ox, double oy)>;

// Radius R, source distance ratio k(t) = s / t and turn a(t), turned back.
Formula RadialFormula(double R, std::function<double(double)> k, std::function<double(double)> a) {
  return [=](double x, double y, double ox, double oy) {
    const double dx = x - ox, dy = y - oy, t = std::hypot(dx, dy) / R;
    if (t >= 1 || t == 0) return Exact{x, y};
    const double r = k(t), c = std::cos(-a(t)), s = std::sin(-a(t));
    return Exact{ox + r * (dx * c - dy * s), oy + r * (dx * s + dy * c)};
  };
}

Formula EllipseFormula(double rx, double ry, int option) {
  return [=](double x, double y, double ox, double oy) {
    const double qx = (x - ox) / rx, qy = (y - oy) / ry, t = std::hypot(qx, qy);
    if (t >= 1 || t == 0) return Exact{x, y};
    const double s = option == 0 ? std::asin(t) * 2 / kPi : std::sin(t * kPi / 2);
    return Exact{ox + qx * s / t * rx, oy + qy * s / t * ry};
  };
}

struct Case {
  const char* name;
  std::function<fl::InverseRowMap(const fl::Centre&)> map;
  Formula exact;
  double bound;  // pixels
};

TEST(TransformMappings, PositionsStayWithinTheirBoundOfTheFormula) {
  constexpr int32_t kW = 3001, kH = 2001;
  const double R = 1400, e = std::exp2(-(80.0 - 50) / 50), spin = 90 * kPi / 180;
  auto lens = [](double t) { return (1 + t) / 2; };
  auto fade = [](double a) { return [a](double t) { return a * (1 - t) * (1 - t); }; };
  auto none = [](double) { return 0.0; };
  const Case cases[] = {
      {"elliptical bulge", [](const fl::Centre& c) { return fl::EllipticalMap(c, 1300, 900, 0); },
       EllipseFormula(1300, 900, 0), 1.0 / 32},
      {"elliptical sink", [](const fl::Centre& c) { return fl::EllipticalMap(c, 1300, 900, 1); },
       EllipseFormula(1300, 900, 1), 1.0 / 32},
      {"lens", [R](const fl::Centre& c) { return fl::LensMap(c, R); }, RadialFormula(R, lens, none),
       1.0 / 256},
      {"pinch", [R](const fl::Centre& c) { return fl::PinchMap(c, R, 80); },
       RadialFormula(
           R, [e](double t) { return std::pow(t, e) / t; }, none),
       1.0 / 32},
      {"bulge", [R](const fl::Centre& c) { return fl::PinchMap(c, R, 10); },
       RadialFormula(
           R, [](double t) { return std::pow(t, std::exp2(0.8) - 1); }, none),
       1.0 / 32},
      {"spin", [R](const fl::Centre& c) { return fl::SpinMap(c, R, 90); },
       RadialFormula(
           R, [](double) { return 1.0; }, fade(spin)),
       1.0 / 256},
      {"wow", [R](const fl::Centre& c) { return fl::WowMap(c, R, 0); },
       RadialFormula(R, lens, fade(kPi / 2)), 1.0 / 256},
      {"wow clockwise", [R](const fl::Centre& c) { return fl::WowMap(c, R, 1); },
       RadialFormula(R, lens, fade(-kPi / 2)), 1.0 / 256},
  };
  std::vector<float> mx(kW), my(kW);
  for (const Case& c : cases)
    for (const Exact offset : {Exact{3.5, -2}, Exact{-40.3, 17.25}}) {
      const double ox = (kW - 1) * 0.5 + offset.u, oy = (kH - 1) * 0.5 + offset.v;
      const fl::InverseRowMap map = c.map({kW, kH, offset.u, offset.v});
      const double edge = oy - R, rim = oy - 900;  // the radius's and the ellipse's top rows
      double worst = 0;
      for (const double row : {0.0, oy, oy + 1, oy + 7, oy + 300, edge, edge + 3, rim, rim + 2,
                               oy + 860, double(kH - 1)}) {
        const int32_t y = int32_t(std::floor(row));
        map(y, mx.data(), my.data());
        for (int32_t x = 0; x < kW; ++x) {
          const Exact p = c.exact(x, y, ox, oy);
          worst = std::max({worst, std::fabs(mx[x] - p.u), std::fabs(my[x] - p.v)});
        }
      }
      EXPECT_LE(worst, c.bound) << c.name << " about " << ox << ", " << oy;
    }
}

}  // namespace
