// One streak engine for the motion, spin and zoom blurs: every output pixel
// averages bilinear taps along its own streak.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/row_pool.h"
#include "platform/filters/neighbourhood/cv_image.h"

namespace crv::platform::filters {
namespace {

// Bounds the taps per pixel, and with them the size of the step tables and the running time,
// whatever args.samples asks for.
constexpr int32_t kMaxSamples = 1024;
constexpr double kPi = 3.14159265358979323846;

struct Sampler {
  const uint8_t* px;
  int32_t w, h, c;
  // Adds the bilinear sample at (x, y) (edge pixels repeat) to acc.
  void Add(double x, double y, float* acc) const {
    // Clamping comes first, so the truncation below equals a floor and x0 and y0 are valid. At w =
    // 10, x = 9.7 becomes 9, x0 and x1 are both 9 and fx is 0.
    x = std::clamp(x, 0.0, double(w - 1));
    y = std::clamp(y, 0.0, double(h - 1));
    const int32_t x0 = int32_t(x), y0 = int32_t(y);
    const int32_t x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const float fx = float(x - x0), fy = float(y - y0);
    const uint8_t* a = px + (int64_t(y0) * w + x0) * c;
    const uint8_t* b = px + (int64_t(y0) * w + x1) * c;
    const uint8_t* d = px + (int64_t(y1) * w + x0) * c;
    const uint8_t* e = px + (int64_t(y1) * w + x1) * c;
    // The four weights add up to 1: at fx = 0.25 and fy = 0.5 they are 0.375, 0.125, 0.375 and
    // 0.125.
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
  // Needs n of at least 2, as the step divides by n - 1; DirectionalBlur returns earlier for less.
  // With n = 5, t runs -0.5, -0.25, 0, 0.25, 0.5, so both ends are sampled.
  Streaks(const StreakArgs& args, int32_t n) : a(args), u(size_t(n)), v(size_t(n)) {
    const double step = 1.0 / (n - 1);
    for (int32_t i = 0; i < n; ++i) {
      const double t = i * step - 0.5;
      switch (a.kind) {
        case Streak::kLine:
          // The angle is in radians. v is negated because rows count downwards, so a positive
          // angle turns the streak anticlockwise on screen. Length 10 at angle 0 reaches from 5
          // pixels left to 5 right.
          u[i] = std::cos(a.angle) * a.length * t, v[i] = -std::sin(a.angle) * a.length * t;
          break;
        case Streak::kSpin:
          // Here length is the whole arc in degrees: 30 turns from -15 to 15.
          u[i] = std::cos(t * a.length * kPi / 180.0), v[i] = std::sin(t * a.length * kPi / 180.0);
          break;
        case Streak::kZoom:
          // Length is a fraction of the distance to the centre: at 0.2 the last tap lies a fifth
          // of the way there, at 1 on the centre itself. v stays zero and unread.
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
        // Rotates the pixel's offset from the centre by each stored angle; at the centre itself
        // all taps coincide and the pixel keeps its colour.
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

// The line streak is the same for every pixel: where all its taps and their
// right and lower neighbours fall inside the image, each tap is a fixed byte
// offset with fixed bilinear weights.
struct LineTaps {
  struct Tap {
    int64_t offset;
    float w00, w01, w10, w11;
  };
  std::vector<Tap> taps;
  // The furthest columns and rows touched relative to the pixel, lower and right neighbours
  // included. Starting from 0 keeps the pixel itself within them.
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  int64_t right = 0, down = 0;

  LineTaps(const Streaks& s, int32_t width, int32_t c) : right(c), down(int64_t(width) * c) {
    // Other kinds vary from pixel to pixel, so the list stays empty and the caller must test the
    // kind before using it.
    if (s.a.kind != Streak::kLine) return;
    for (size_t i = 0; i < s.u.size(); ++i) {
      // Floor, not truncation, because offsets can be negative: -2.25 gives cell -3 with fraction
      // 0.75, keeping the weights within 0..1.
      const double fx0 = std::floor(s.u[i]), fy0 = std::floor(s.v[i]);
      const float fx = float(s.u[i] - fx0), fy = float(s.v[i] - fy0);
      const int32_t ix = int32_t(fx0), iy = int32_t(fy0);
      minX = std::min(minX, ix), maxX = std::max(maxX, ix + 1);
      minY = std::min(minY, iy), maxY = std::max(maxY, iy + 1);
      taps.push_back({(int64_t(iy) * width + ix) * c, (1 - fx) * (1 - fy), fx * (1 - fy),
                      (1 - fx) * fy, fx * fy});
    }
  }
  // For a level streak of length 10, minX is -5 and maxX is 6, so in a width of 100 the columns 5
  // to 93 qualify; the others go through the clamping Sampler.
  bool Inside(int32_t x, int32_t y, int32_t w, int32_t h) const {
    return x + minX >= 0 && x + maxX < w && y + minY >= 0 && y + maxY < h;
  }
  // Does no bounds check: p must point at a pixel for which Inside holds.
  void Add(const uint8_t* p, int32_t c, float* acc) const {
    for (const Tap& t : taps) {
      const uint8_t* a = p + t.offset;
      for (int32_t k = 0; k < c; ++k)
        acc[k] +=
            t.w00 * a[k] + t.w01 * a[k + right] + t.w10 * a[k + down] + t.w11 * a[k + down + right];
    }
  }
};

}  // namespace

bool DirectionalBlur(ConstImage src, Image dst, const StreakArgs& args, uint32_t mask) {
  // Sharing one buffer is refused because taps read neighbouring pixels, which an in-place run
  // would already have overwritten.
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
  const LineTaps line(streaks, src.width, c);
  core::ParallelRows(src.height, 8, [&](int32_t y0, int32_t y1) {
    // Declared inside the row job, so each band has its own sums; bands write separate rows of dst
    // and only read src.
    float acc[4];
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 0; x < src.width; ++x) {
        std::fill_n(acc, 4, 0.0f);
        if (args.kind == Streak::kLine && line.Inside(x, y, src.width, src.height))
          line.Add(src.data + (int64_t(y) * src.width + x) * c, c, acc);
        else
          streaks.Taps(x, y, [&](double sx, double sy) { sampler.Add(sx, sy, acc); });
        uint8_t* o = dst.data + (int64_t(y) * src.width + x) * c;
        // Adding 0.5 before the truncation rounds to nearest, and the minimum stops float error
        // from passing 255.
        for (int32_t k = 0; k < c; ++k) o[k] = uint8_t(std::min(255.0f, acc[k] * inv + 0.5f));
      }
  });
  // All channels were blurred above, so the unselected ones are restored last, from the untouched
  // src.
  detail::RestoreUnselected(src, dst, detail::PixelMask(src, mask));
  return true;
}

}  // namespace crv::platform::filters
