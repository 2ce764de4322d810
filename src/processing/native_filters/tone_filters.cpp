// Per-pixel colour and alpha filters.
#include <algorithm>
#include <cmath>

#include "core/colour.h"
#include "core/layers.h"
#include "processing/native_filters/filter_access.h"

namespace crv::processing::native {
namespace {

template <class F>
void EveryPixel(Access& im, F f) {
  for (int32_t y = 0; y < im.H(); ++y)
    for (int32_t x = 0; x < im.W(); ++x) f(x, y, im.Read(x, y));
}

}  // namespace

// RGB := 255 where lum >= trunc(k1 255), else 0; alpha kept.
void BasicThreshold() {
  const int32_t t = int32_t(Params().k1 * 255);
  Access im;
  EveryPixel(im, [&](int32_t x, int32_t y, const Px& c) {
    const int32_t v = (c.r + c.g + c.b) / 3 >= t ? 255 : 0;
    im.WriteRGB(x, y, v, v, v);
  });
}

// a <= lo: transparent; lo < a < hi: the edge colour (opaque with f1);
// a >= hi: opaque with f1, else unchanged.
void AlphaEdgeColor() {
  const FilterParams& p = Params();
  const int32_t lo = int32_t(p.k4 * 255), hi = int32_t(p.k5 * 255);
  const int32_t r = int32_t(p.k1 * 255), g = int32_t(p.k2 * 255), b = int32_t(p.k3 * 255);
  const bool opaque = p.f1 == 1;
  Access im;
  EveryPixel(im, [&](int32_t x, int32_t y, Px c) {
    if (c.a <= lo) {
      c.a = 0;
    } else if (c.a < hi) {
      c.r = r, c.g = g, c.b = b;
      if (opaque) c.a = 255;
    } else if (opaque) {
      c.a = 255;
    } else {
      return;
    }
    im.Write(x, y, c);
  });
}

// L += (k1 - 0.5) 200, a += (k2 - 0.5) 200, b += (k3 - 0.5) 200. A zero shift
// leaves the pixel as it is rather than taking it through a lossy round trip.
void AdjustLab() {
  const FilterParams& p = Params();
  const double dl = (p.k1 - 0.5) * 200, da = (p.k2 - 0.5) * 200, db = (p.k3 - 0.5) * 200;
  Access im;
  EveryPixel(im, [&](int32_t x, int32_t y, const Px& c) {
    if (dl == 0 && da == 0 && db == 0) {
      im.WriteRGB(x, y, c.r, c.g, c.b);
      return;
    }
    double l, a, b;
    core::RGBToLab(c.r, c.g, c.b, l, a, b);
    uint8_t r, g, bl;
    core::LabToRGB(l + dl, a + da, b + db, r, g, bl);
    im.WriteRGB(x, y, r, g, bl);
  });
}

// A = trunc((1 - k1) 255) kept within 1..250; L = (max + min) / 510;
// v := trunc((1 - L) (255 - (255 - v)^2 / A) + L v^2 / A), integer divisions.
void HyperContrast() {
  int32_t a = int32_t((1 - Params().k1) * 255);
  if (a == 0) a = 1;
  if (a >= 250) a = 250;
  Access im;
  EveryPixel(im, [&](int32_t x, int32_t y, const Px& c) {
    const double l = (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 510.0;
    int32_t out[3];
    for (int i = 0; i < 3; ++i) {
      const int32_t v = c[i];
      const int32_t dark = 255 - (255 - v) * (255 - v) / a, light = v * v / a;
      out[i] = int32_t(std::clamp((1 - l) * dark + l * light, 0.0, 255.0));
    }
    im.WriteRGB(x, y, out[0], out[1], out[2]);
  });
}

void Grayscale() {
  Access im;
  EveryPixel(im, [&](int32_t x, int32_t y, const Px& c) {
    const int32_t v = (c.r + c.g + c.b) / 3;
    im.WriteRGB(x, y, v, v, v);
  });
}

void Invert() {
  Access im;
  EveryPixel(im, [&](int32_t x, int32_t y, const Px& c) {
    im.WriteRGB(x, y, 255 - c.r, 255 - c.g, 255 - c.b);
  });
}

// Each flagged channel in turn becomes the pixel's alpha in its pure colour,
// or transparent black where that channel is 0.
void Channel() {
  const FilterParams& p = Params();
  Access im;
  EveryPixel(im, [&](int32_t x, int32_t y, Px c) {
    if (p.f1 == 1) c = c.r == 0 ? Px{} : Px{255, 0, 0, c.r};
    if (p.f2 == 1) c = c.g == 0 ? Px{} : Px{0, 255, 0, c.g};
    if (p.f3 == 1) c = c.b == 0 ? Px{} : Px{0, 0, 255, c.b};
    im.Write(x, y, c);
  });
}

// v in 0..1 per channel with slider k: below 0.5 v - (0.5 - k) 2 v, else
// v + (k - 0.5) 2 (1 - v).
void AdjustRGBA() {
  const FilterParams& p = Params();
  const double k[4] = {p.k1, p.k2, p.k3, p.k4};
  Access im;
  uint8_t* dst = p.dst;
  EveryPixel(im, [&](int32_t x, int32_t y, const Px& c) {
    uint8_t* d = dst + int64_t(y) * p.rowBytes + int64_t(x) * 4;
    for (int i = 0; i < 4; ++i) {
      const double v = c[i] / 255.0;
      d[i] = FracTo8(k[i] < 0.5 ? v - (0.5 - k[i]) * v * 2 : v + (k[i] - 0.5) * (1 - v) * 2);
    }
  });
}

// For each flagged channel: below k1 255 it becomes trunc(k2 255); then above
// k3 255 it becomes trunc(k4 255).
void Clamp() {
  const FilterParams& p = Params();
  const double lo = p.k1 * 255, loValue = p.k2 * 255, hi = p.k3 * 255, hiValue = p.k4 * 255;
  const bool on[4] = {p.f1 == 1, p.f2 == 1, p.f3 == 1, p.f4 == 1};
  Access im;
  EveryPixel(im, [&](int32_t x, int32_t y, Px c) {
    for (int i = 0; i < 4; ++i) {
      if (!on[i]) continue;
      if (c[i] < lo) c[i] = int32_t(loValue);
      if (c[i] > hi) c[i] = int32_t(hiValue);
    }
    im.Write(x, y, c);
  });
}

// Factors 2 k1 (top) .. 2 k2 (bottom) down the area and 2 k3 (left) ..
// 2 k4 (right) across it, F = horizontal x vertical: f2 scales saturation,
// f3 lightness, f4 alpha. An area one row (column) deep keeps the top (left)
// factor, as there is no step to spread.
void Fader() {
  const FilterParams& p = Params();
  Access im;
  int32_t left = 0, top = 0, right = im.W() - 1, bottom = im.H() - 1;
  core::Extents e;
  if (p.f1 == 1 && core::FindDataExtentsLayer(Engine().core.currentLayerIndex, e)) {
    left = std::max(e.left, 0), top = std::max(e.top, 0);
    right = std::min(e.right, im.W() - 1), bottom = std::min(e.bottom, im.H() - 1);
  }
  const int32_t rows = bottom - top + 1, cols = right - left + 1;
  if (rows < 1 || cols < 1) return;
  const double ft = 2 * p.k1, fb = 2 * p.k2, fl = 2 * p.k3, fr = 2 * p.k4;
  const double vStep = rows > 1 ? (fb - ft) / (rows - 1) : 0.0;
  const double hStep = cols > 1 ? (fr - fl) / (cols - 1) : 0.0;
  double fv = ft;
  for (int32_t y = top; y <= bottom; ++y, fv += vStep) {
    double fh = fl;
    for (int32_t x = left; x <= right; ++x, fh += hStep) {
      const double f = fh * fv;
      Px c = im.Read(x, y);
      if (p.f2 == 1 || p.f3 == 1) {
        double h, s, l;
        core::RGBToHSL(c.r, c.g, c.b, h, s, l);
        if (p.f2 == 1) s *= f;
        if (p.f3 == 1) l *= f;
        im.WriteHSL(x, y, h, s, l);
      }
      if (p.f4 == 1) im.WriteChannel(x, y, 3, int64_t(f * c.a));
    }
  }
}

}  // namespace crv::processing::native
