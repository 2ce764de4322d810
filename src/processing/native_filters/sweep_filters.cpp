// The sweep filters: eight directed passes, each pixel pair (c, n) compared
// in visiting order, only n written. They read their own writes (inPlace is
// forced on), so they stay sequential.
#include <cmath>
#include <cstdlib>

#include "processing/native_filters/filter_access.h"

namespace crv::processing::native {
namespace {

struct Sweep {
  bool vertical;
  int32_t x0, x1, dx, y0, y1, dy;
};

// The eight sweeps on a w x h image (ends exclusive, "while x != x1").
void Sweeps(int32_t w, int32_t h, Sweep out[8]) {
  const Sweep s[8] = {
      {false, 0, w - 2, 1, 0, h - 2, 1},  {false, w - 1, 1, -1, h - 1, 1, -1},
      {false, w - 1, 1, -1, 1, h - 1, 1}, {false, 0, w - 2, 1, h - 1, 1, -1},
      {true, 0, w - 2, 1, 0, h - 2, 1},   {true, w - 1, 1, -1, h - 1, 1, -1},
      {true, w - 1, 1, -1, 0, h - 2, 1},  {true, 0, w - 2, 1, h - 1, 1, -1},
  };
  for (int i = 0; i < 8; ++i) out[i] = s[i];
}

// Visits every pair of every sweep: rows outer, columns inner. A range that
// runs against its step (images under 3 pixels) is empty rather than endless.
template <class Pair>
void RunSweeps(Pair pair) {
  FilterParams& p = Params();
  p.inPlace = 1;
  Sweep s[8];
  Sweeps(p.width, p.height, s);
  auto before = [](int32_t v, int32_t end, int32_t d) { return d > 0 ? v < end : v > end; };
  for (const Sweep& sw : s)
    for (int32_t y = sw.y0; before(y, sw.y1, sw.dy); y += sw.dy)
      for (int32_t x = sw.x0; before(x, sw.x1, sw.dx); x += sw.dx) {
        const int32_t nx = sw.vertical ? x : x + sw.dx, ny = sw.vertical ? y + sw.dy : y;
        pair(x, y, nx, ny, sw.dx, sw.dy);
      }
}

// n := blend(n, c, w) on all four channels, c at (x, y) and n at (nx, ny).
void BlendPair(Access& im, int32_t x, int32_t y, int32_t nx, int32_t ny, int32_t w) {
  const Px c = im.Read(x, y), n = im.Read(nx, ny);
  Px out;
  for (int i = 0; i < 4; ++i) out[i] = Blend(n[i], c[i], w);
  im.Write(nx, ny, out);
}

}  // namespace

// T1 = trunc((1 - k3) 255), T2 = trunc((1 - k4) 255), d the diagonal
// (x + dx, y + dy). lum(c) - lum(n) > T1 and lum(d) >= lum(c):
// n := k1 n + (1 - k1) c; else lum(n) - lum(c) > T2 and lum(d) <= lum(c):
// n := k2 n + (1 - k2) c (all four channels, truncated).
void AntiAlias() {
  const FilterParams& p = Params();
  const int32_t t1 = int32_t((1 - p.k3) * 255), t2 = int32_t((1 - p.k4) * 255);
  const double k1 = p.k1, k2 = p.k2;
  Access im;
  RunSweeps([&](int32_t x, int32_t y, int32_t nx, int32_t ny, int32_t dx, int32_t dy) {
    const int32_t lc = im.Lum(x, y), ln = im.Lum(nx, ny), ld = im.Lum(x + dx, y + dy);
    double k;
    if (lc - ln > t1 && ld >= lc)
      k = k1;
    else if (ln - lc > t2 && ld <= lc)
      k = k2;
    else
      return;
    const Px c = im.Read(x, y), n = im.Read(nx, ny);
    Px out;
    for (int i = 0; i < 4; ++i) out[i] = int32_t(k * n[i] + (1 - k) * c[i]);
    im.Write(nx, ny, out);
  });
}

// w1 = trunc(k1 65535) when lum(c) > lum(n), w2 = trunc(k2 65535) when
// lum(c) < lum(n): n := blend(n, c, weight) when the weight is above 0.
void ValueBlur() {
  const FilterParams& p = Params();
  const int32_t w1 = int32_t(p.k1 * 65535), w2 = int32_t(p.k2 * 65535);
  Access im;
  RunSweeps([&](int32_t x, int32_t y, int32_t nx, int32_t ny, int32_t, int32_t) {
    const int32_t lc = im.Lum(x, y), ln = im.Lum(nx, ny);
    const int32_t w = lc > ln ? w1 : lc < ln ? w2 : 0;
    if (w <= 0) return;
    BlendPair(im, x, y, nx, ny, w);
  });
}

// k1' = 1 - k1 / 2; |lum(c) - lum(n)| < trunc(k2 255): n := blend(n, c, trunc(k1' 65535)).
void NoiseReduction() {
  const FilterParams& p = Params();
  const int32_t w = int32_t((1 - p.k1 * 0.5) * 65535), t = int32_t(p.k2 * 255);
  Access im;
  RunSweeps([&](int32_t x, int32_t y, int32_t nx, int32_t ny, int32_t, int32_t) {
    if (std::abs(im.Lum(x, y) - im.Lum(nx, ny)) >= t) return;
    BlendPair(im, x, y, nx, ny, w);
  });
}

// Per colour channel with its own pair of sliders: R (k2 threshold, k1
// weight), G (k4, k3), B (k6, k5); weights 1 - k / 2. Alpha untouched.
void NoiseReductionRGB() {
  const FilterParams& p = Params();
  const int32_t t[3] = {int32_t(p.k2 * 255), int32_t(p.k4 * 255), int32_t(p.k6 * 255)};
  const int32_t w[3] = {int32_t((1 - 0.5 * p.k1) * 65535), int32_t((1 - 0.5 * p.k3) * 65535),
                        int32_t((1 - 0.5 * p.k5) * 65535)};
  Access im;
  RunSweeps([&](int32_t x, int32_t y, int32_t nx, int32_t ny, int32_t, int32_t) {
    const Px c = im.Read(x, y), n = im.Read(nx, ny);
    for (int i = 0; i < 3; ++i)
      if (std::abs(c[i] - n[i]) < t[i]) im.WriteChannel(nx, ny, i, Blend(n[i], c[i], w[i]));
  });
}

}  // namespace crv::processing::native
