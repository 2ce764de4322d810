#include "platform/imaging/resample_kernels.h"

#include <cmath>
#include <numbers>

namespace crv::platform::imaging {
namespace {

constexpr double kPi = std::numbers::pi;

double Sinc(double x) {
  if (x == 0.0) return 1.0;
  x *= kPi;
  return std::sin(x) / x;
}

// Mitchell-Netravali cubic family, support 2:
//   |x| < 1: ((12 - 9B - 6C)|x|^3 + (-18 + 12B + 6C)|x|^2 + (6 - 2B)) / 6
//   |x| < 2: ((-B - 6C)|x|^3 + (6B + 30C)|x|^2 + (-12B - 48C)|x| + (8B + 24C)) / 6
double CubicBC(double x, double b, double c) {
  x = std::fabs(x);
  const double x2 = x * x, x3 = x2 * x;
  if (x < 1.0) return ((12 - 9 * b - 6 * c) * x3 + (-18 + 12 * b + 6 * c) * x2 + (6 - 2 * b)) / 6;
  if (x < 2.0)
    return ((-b - 6 * c) * x3 + (6 * b + 30 * c) * x2 + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) /
           6;
  return 0.0;
}

// Half-open so that exactly one source pixel covers each sample point.
double Box(double x) { return (x >= -0.5 && x < 0.5) ? 1.0 : 0.0; }
double Triangle(double x) {
  x = std::fabs(x);
  return x < 1.0 ? 1.0 - x : 0.0;
}
// sinc(x) * (0.54 + 0.46 cos(pi x)), support 1.
double Hamming(double x) {
  if (std::fabs(x) >= 1.0) return 0.0;
  return Sinc(x) * (0.54 + 0.46 * std::cos(kPi * x));
}
// exp(-2 x^2): a Gaussian of sigma 1/2, cut at 2.
double Gaussian(double x) { return std::fabs(x) < 2.0 ? std::exp(-2.0 * x * x) : 0.0; }
// Quadratic B-spline: 3/4 - x^2 inside 1/2, (|x| - 3/2)^2 / 2 up to 3/2.
double Bell(double x) {
  x = std::fabs(x);
  if (x < 0.5) return 0.75 - x * x;
  if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
  return 0.0;
}
double BSpline(double x) { return CubicBC(x, 1.0, 0.0); }
double Cubic1(double x) { return CubicBC(x, 0.0, 1.0); }
double Cubic2(double x) { return CubicBC(x, 0.5, 0.25); }
// sinc(x) * sinc(x / 3), support 3.
double Lanczos3(double x) { return std::fabs(x) < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0; }
// Plain sinc, cut after four lobes.
double SincKernel(double x) { return std::fabs(x) < 4.0 ? Sinc(x) : 0.0; }
// 2|x|^3 - 3|x|^2 + 1, support 1.
double Hermite(double x) {
  x = std::fabs(x);
  return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
}
// sinc(x) * (1/2 + 1/2 cos(pi x / 2)), support 2.
double Hanning(double x) {
  if (std::fabs(x) >= 2.0) return 0.0;
  return Sinc(x) * (0.5 + 0.5 * std::cos(kPi * x / 2.0));
}
double Catrom(double x) { return CubicBC(x, 0.0, 0.5); }
double Bicubic(double x) { return CubicBC(x, 0.0, 0.75); }

constexpr ResampleKernel kKernels[] = {
    {0, "Box", KernelKind::kFunction, 0.5, Box},
    {1, "Triangle", KernelKind::kFunction, 1.0, Triangle},
    {2, "Hamming", KernelKind::kFunction, 1.0, Hamming},
    {3, "Gaussian", KernelKind::kFunction, 2.0, Gaussian},
    {4, "Bell", KernelKind::kFunction, 1.5, Bell},
    {5, "B-Spline", KernelKind::kFunction, 2.0, BSpline},
    {6, "Cubic 1", KernelKind::kFunction, 2.0, Cubic1},
    {7, "Cubic 2", KernelKind::kFunction, 2.0, Cubic2},
    {8, "Lanczos3", KernelKind::kFunction, 3.0, Lanczos3},
    {10, "Sinc", KernelKind::kFunction, 4.0, SincKernel},
    {11, "Hermite", KernelKind::kFunction, 1.0, Hermite},
    {12, "Hanning", KernelKind::kFunction, 2.0, Hanning},
    {13, "Catrom", KernelKind::kFunction, 2.0, Catrom},
    {15, "Area Average", KernelKind::kAreaAverage, 0.5, nullptr},
    {17, "Bicubic", KernelKind::kFunction, 2.0, Bicubic},
    {18, "Nearest Neighbor", KernelKind::kNearest, 0.5, nullptr},
};

}  // namespace

const ResampleKernel* FindKernel(int32_t method) {
  for (const ResampleKernel& k : kKernels)
    if (k.method == method) return &k;
  return nullptr;
}

}  // namespace crv::platform::imaging
