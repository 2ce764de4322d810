// "Vignette": a blurred weight plane (an ellipse or rectangle of value t on a
// ground) fades colour towards a fade colour and alpha towards a target.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "processing/native_filters/filter_access.h"

namespace crv::processing::native {
namespace {

struct Plane {
  uint8_t* p;
  explicit Plane(int64_t n) : p(core::x_NewCharUndoReduce(n)) {}
  ~Plane() { core::FreeBlock(p); }
  Plane(const Plane&) = delete;
  Plane& operator=(const Plane&) = delete;
};

// One box pass of radius r along rows (step 1) or columns (step w), edges
// clamped, rounded mean.
void BoxPass(const uint8_t* in, uint8_t* out, int32_t w, int32_t h, int32_t r, bool vertical) {
  const int32_t n = vertical ? h : w, lines = vertical ? w : h;
  const int64_t step = vertical ? w : 1, lineStep = vertical ? 1 : w;
  for (int32_t line = 0; line < lines; ++line) {
    const uint8_t* s = in + line * lineStep;
    uint8_t* d = out + line * lineStep;
    auto at = [&](int32_t i) { return uint32_t(s[std::clamp(i, 0, n - 1) * step]); };
    uint32_t sum = 0;
    for (int32_t i = -r; i <= r; ++i) sum += at(i);
    const uint32_t count = 2 * r + 1;
    for (int32_t i = 0; i < n; ++i) {
      d[i * step] = uint8_t((sum + count / 2) / count);
      sum += at(i + r + 1);
      sum -= at(i - r);
    }
  }
}

// A Gaussian of standard deviation sigma as three box passes per axis (box
// widths chosen so their variances add up to sigma^2).
void GaussianBlur8(uint8_t* plane, uint8_t* scratch, int32_t w, int32_t h, double sigma) {
  const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
  const int32_t r = std::max(0, int32_t((ideal - 1.0) / 2.0 + 0.5));
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(plane, scratch, w, h, r, false);
    BoxPass(scratch, plane, w, h, r, true);
  }
}

}  // namespace

void Vignette() {
  const FilterParams& p = Params();
  Access im;
  const int32_t w = im.W(), h = im.H();
  if (w < 1 || h < 1) return;
  const int64_t n = int64_t(w) * h;
  Plane weights(n), scratch(n);
  if (weights.p == nullptr || scratch.p == nullptr) return;
  // Ground and shape values.
  uint8_t ground = 0, t = 255;
  if (p.f3 == 0) ground = uint8_t(255 - p.k6 * 255);
  if (p.f3 == 1) t = uint8_t(p.k6 * 255);
  std::memset(weights.p, ground, size_t(n));
  // Insets.
  const int32_t ry = int32_t(p.k5 * h), rx = int32_t(p.k5 * w);
  int32_t a = (w - 2 * rx) / 2, b = (h - 2 * ry) / 2;
  if (p.f5 == 1) a = b = w < h ? (h - 2 * ry) / 2 : (w - 2 * rx) / 2;
  if (p.f4 == 1) {
    // The rectangle left a, top b, right w - a - 1, bottom h - b (exclusive).
    if (a < w - a - 1 && b < h - b)
      for (int32_t y = std::max(b, 0); y < std::min(h - b, h); ++y)
        for (int32_t x = std::max(a, 0); x < std::min(w - a - 1, w); ++x)
          weights.p[int64_t(y) * w + x] = t;
  } else {
    const double cx = w / 2, cy = h / 2;
    const double ex = std::max(2, (w - 2 * a) / 2), ey = std::max(2, (h - 2 * b) / 2);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const double u = (x - cx) / ex, v = (y - cy) / ey;
        if (u * u + v * v <= 1.0) weights.p[int64_t(y) * w + x] = t;
      }
  }
  double radius = p.k4 * std::max(w, h) * 0.1;
  if (radius == 0) radius = 0.1;
  GaussianBlur8(weights.p, scratch.p, w, h, radius);

  const double k1 = p.k1 == 0 ? 0.001 : p.k1;
  double fade[3] = {k1, p.k2, p.k3};
  if (p.f6 == 1) {
    const brush::Colour64& dab = Engine().brush.tool.dabColor;
    fade[0] = (dab.r >> 8) / 255.0, fade[1] = (dab.g >> 8) / 255.0, fade[2] = (dab.b >> 8) / 255.0;
  }
  const double target = p.f2 == 1 ? 0.0 : 1.0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      double v = weights.p[int64_t(y) * w + x] / 255.0;
      if (p.f3 == 1) v = 1 - v;
      const double u = 1 - v;
      const Px c = im.Read(x, y);
      double out[4] = {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
      if (p.f1 == 1)
        for (int i = 0; i < 3; ++i) out[i] = c.a != 0 ? u * fade[i] + v * out[i] : fade[i];
      out[3] = u * target + v * out[3];
      im.Write(x, y, {FracTo8(out[0]), FracTo8(out[1]), FracTo8(out[2]), FracTo8(out[3])});
    }
}

}  // namespace crv::processing::native
