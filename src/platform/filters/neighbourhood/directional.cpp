// One streak engine for the motion, spin and zoom blurs: every output pixel
// averages bilinear taps along its own streak.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/row_pool.h"
#include "platform/filters/neighbourhood/cv_image.h"

namespace crv::platform::filters {
namespace {

constexpr int32_t kMaxSamples = 1024;
constexpr double kPi = 3.14159265358979323846;

struct Sampler {
  const uint8_t* px;
  int32_t w, h, c;
  // Adds the bilinear sample at (x, y) (edge pixels repeat) to acc.
  void Add(double x, double y, float* acc) const {
    x = std::clamp(x, 0.0, double(w - 1));
    y = std::clamp(y, 0.0, double(h - 1));
    const int32_t x0 = int32_t(x), y0 = int32_t(y);
    const int32_t x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const float fx = float(x - x0), fy = float(y - y0);
    const uint8_t* a = px + (int64_t(y0) * w + x0) * c;
    const uint8_t* b = px + (int64_t(y0) * w + x1) * c;
    const uint8_t* d = px + (int64_t(y1) * w + x0) * c;
    const uint8_t* e = px + (int64_t(y1) * w + x1) * c;
    const float w00 = (1 - fx) * (1 - fy), w01 = fx * (1 - fy), w10 = (1 - fx) * fy, w11 = fx * fy;
    for (int32_t k = 0; k < c; ++k) acc[k] += w00 * a[k] + w01 * b[k] + w10 * d[k] + w11 * e[k];
  }
};

// The streak of every pixel as n precomputed steps: offsets (kLine), the
// rotations (kSpin) or the fractions of the way to the centre (kZoom), from
// t = -0.5 to 0.5 (kLine, kSpin) or 0 to 1 (kZoom).
struct Streaks {
  StreakArgs a;
  std::vector<double> u, v;
  Streaks(const StreakArgs& args, int32_t n) : a(args), u(size_t(n)), v(size_t(n)) {
    const double step = 1.0 / (n - 1);
    for (int32_t i = 0; i < n; ++i) {
      const double t = i * step - 0.5;
      switch (a.kind) {
        case Streak::kLine:
          u[i] = std::cos(a.angle) * a.length * t, v[i] = -std::sin(a.angle) * a.length * t;
          break;
        case Streak::kSpin:
          u[i] = std::cos(t * a.length * kPi / 180.0), v[i] = std::sin(t * a.length * kPi / 180.0);
          break;
        case Streak::kZoom:
          u[i] = (t + 0.5) * a.length;
          break;
      }
    }
  }
  template <class Emit>
  void Taps(double x, double y, Emit emit) const {
    const size_t n = u.size();
    switch (a.kind) {
      case Streak::kLine:
        for (size_t i = 0; i < n; ++i) emit(x + u[i], y + v[i]);
        return;
      case Streak::kSpin: {
        const double dx = x - a.centreX, dy = y - a.centreY;
        for (size_t i = 0; i < n; ++i)
          emit(a.centreX + dx * u[i] - dy * v[i], a.centreY + dx * v[i] + dy * u[i]);
        return;
      }
      case Streak::kZoom: {
        const double dx = a.centreX - x, dy = a.centreY - y;
        for (size_t i = 0; i < n; ++i) emit(x + dx * u[i], y + dy * u[i]);
        return;
      }
    }
  }
};

}  // namespace

bool DirectionalBlur(ConstImage src, Image dst, const StreakArgs& args, uint32_t mask) {
  if (!detail::Same(src, dst) || src.data == dst.data || !std::isfinite(args.angle) ||
      !std::isfinite(args.length) || !std::isfinite(args.centreX) || !std::isfinite(args.centreY))
    return false;
  const int32_t n = std::min(args.samples, kMaxSamples);
  if (n <= 1 || args.length == 0) {
    detail::Copy(src, dst);
    return true;
  }
  const Streaks streaks(args, n);
  const Sampler sampler{src.data, src.width, src.height, src.channels};
  const int32_t c = src.channels;
  const float inv = 1.0f / float(n);
  core::ParallelRows(src.height, 8, [&](int32_t y0, int32_t y1) {
    float acc[4];
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 0; x < src.width; ++x) {
        std::fill_n(acc, 4, 0.0f);
        streaks.Taps(x, y, [&](double sx, double sy) { sampler.Add(sx, sy, acc); });
        uint8_t* o = dst.data + (int64_t(y) * src.width + x) * c;
        for (int32_t k = 0; k < c; ++k) o[k] = uint8_t(std::min(255.0f, acc[k] * inv + 0.5f));
      }
  });
  detail::RestoreUnselected(src, dst, detail::PixelMask(src, mask));
  return true;
}

}  // namespace crv::platform::filters
