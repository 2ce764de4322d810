// Filters over a pixel's neighbours; they visit interior pixels only, so the
// outermost rows and columns keep their values.
#include <cmath>
#include <cstdlib>

#include "core/colour.h"
#include "processing/native_filters/filter_access.h"

namespace crv::processing::native {
namespace {

template <class F>
void Interior(const Access& im, F f) {
  for (int32_t y = 1; y + 1 < im.H(); ++y)
    for (int32_t x = 1; x + 1 < im.W(); ++x) f(x, y);
}

int32_t LumSum3x3(const Access& im, int32_t x, int32_t y) {
  int32_t s = 0;
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) s += im.Lum(x + dx, y + dy);
  return s;
}

}  // namespace

// T = (1 - k1) 255. The first of l, r, u, d whose lum differs from lum(c) by
// more than T picks w (k2 when c is brighter, else k3); per channel
// t0 = trunc((1 - w) c), t1 = trunc(t0 + w l), t2 = trunc(t0 + t1 + w r),
// t3 = trunc(t0 + t2 + w u), t4 = trunc(t0 + t3 + w d); result t4 / 4.
void AdaptiveBlur() {
  const FilterParams& p = Params();
  const double t = (1 - p.k1) * 255;
  Access im;
  Interior(im, [&](int32_t x, int32_t y) {
    const int32_t lc = im.Lum(x, y);
    const int32_t nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
    double w = -1;
    for (int i = 0; i < 4 && w < 0; ++i) {
      const int32_t ln = im.Lum(nx[i], ny[i]);
      if (std::abs(ln - lc) > t) w = lc > ln ? p.k2 : p.k3;
    }
    if (w < 0) return;
    const Px c = im.Read(x, y), l = im.Read(x - 1, y), r = im.Read(x + 1, y), u = im.Read(x, y - 1),
             d = im.Read(x, y + 1);
    Px out;
    for (int ch = 0; ch < 4; ++ch) {
      const int64_t t0 = int64_t((1 - w) * c[ch]);
      const int64_t t1 = int64_t(t0 + w * l[ch]);
      const int64_t t2 = int64_t(t0 + t1 + w * r[ch]);
      const int64_t t3 = int64_t(t0 + t2 + w * u[ch]);
      const int64_t t4 = int64_t(t0 + t3 + w * d[ch]);
      out[ch] = int32_t(std::clamp<int64_t>(t4 / 4, 0, 255));
    }
    im.Write(x, y, out);
  });
}

// m = trunc(sum of lum over 3 x 3 / 9); |lum(c) - m| > k1 255: every channel
// becomes the truncated 3 x 3 mean.
void DetailBlur() {
  const double t = Params().k1 * 255;
  Access im;
  Interior(im, [&](int32_t x, int32_t y) {
    const int32_t m = LumSum3x3(im, x, y) / 9;
    if (!(std::abs(im.Lum(x, y) - m) > t)) return;
    Px sum;
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const Px q = im.Read(x + dx, y + dy);
        for (int ch = 0; ch < 4; ++ch) sum[ch] += q[ch];
      }
    for (int ch = 0; ch < 4; ++ch) sum[ch] /= 9;
    im.Write(x, y, sum);
  });
}

// Stage 1: RGB := 255 where lum >= trunc(k1 255), else 0; commit. Stage 2
// (interior, on the committed image): a dark pixel with
// lum < trunc(S / 9) - trunc(k2 255) (S the 3 x 3 lum sum) turns white.
void LineArtCleaner() {
  const FilterParams& p = Params();
  const int32_t t = int32_t(p.k1 * 255), margin = int32_t(p.k2 * 255);
  Access im;
  for (int32_t y = 0; y < im.H(); ++y)
    for (int32_t x = 0; x < im.W(); ++x) {
      const int32_t v = im.Lum(x, y) >= t ? 255 : 0;
      im.WriteRGB(x, y, v, v, v);
    }
  Commit();
  Interior(im, [&](int32_t x, int32_t y) {
    const int32_t lc = im.Lum(x, y);
    if (lc < t && lc < LumSum3x3(im, x, y) / 9 - margin) im.WriteRGB(x, y, 255, 255, 255);
  });
}

// Lightness and saturation pushed away from a reference neighbour (option
// 0 left, 1 upper, 2 upper-left, else the pixel itself) by k1.
void BasRelief() {
  const FilterParams& p = Params();
  const double k = p.k1;
  const int32_t rx = (p.option == 0 || p.option == 2) ? -1 : 0;
  const int32_t ry = (p.option == 1 || p.option == 2) ? -1 : 0;
  Access im;
  Interior(im, [&](int32_t x, int32_t y) {
    const Px c = im.Read(x, y), n = im.Read(x + rx, y + ry);
    double h, s, l, hn, sn, ln;
    core::RGBToHSL(c.r, c.g, c.b, h, s, l);
    core::RGBToHSL(n.r, n.g, n.b, hn, sn, ln);
    if (l > ln) l += (1 - l) * k;
    if (l < ln) l -= l * k;
    if (s > sn) s += k * (1 - s);
    if (s < sn) s -= k * s;
    im.WriteHSL(x, y, h, s, l);
  });
}

}  // namespace crv::processing::native
