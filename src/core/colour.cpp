#include "core/colour.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

#include "core/engine_state.h"
#include "core/row_pool.h"

namespace crv::core {
namespace {

constexpr double kInv255 = 0.00392156862745098;
constexpr double kSixth = 0.16666666666666666;

// trunc(v * 255), kept inside a byte so out-of-range inputs cannot overflow.
uint8_t ToByte(double v) {
  double t = std::trunc(v * 255.0);
  if (!(t > 0.0)) return 0;  // also NaN
  if (t > 255.0) return 255;
  return static_cast<uint8_t>(t);
}

// sRGB transfer: linear from encoded 0..1 and back.
double Linearise(double c) { return c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92; }
double Compand(double v) {
  return v > 0.0031308 ? 1.055 * std::pow(v, 1.0 / 2.4) - 0.055 : 12.92 * v;
}

double LabF(double t) { return t > 0.008856 ? std::pow(t, 1.0 / 3.0) : 7.787 * t + 16.0 / 116.0; }
double LabFInverse(double f) {
  double f3 = f * f * f;
  return f3 > 0.008856 ? f3 : (f - 16.0 / 116.0) / 7.787;
}

}  // namespace

// The double twin of HueToChannelf (core/colour_hsl.h), used by HSLToRGB.
double HueToChannel(double m1, double m2, double h) {
  if (h > 360.0)
    h -= 360.0;
  else if (h < 0.0)
    h += 360.0;
  if (h < 60.0) return m1 + (m2 - m1) * h / 60.0;
  if (h < 180.0) return m2;
  if (h < 240.0) return m1 + (m2 - m1) * (240.0 - h) / 60.0;
  return m1;
}

void RGBToHSV(int32_t r, int32_t g, int32_t b, double& h, double& s, double& v) {
  double R = r * kInv255, G = g * kInv255, B = b * kInv255;
  double mx = std::max({R, G, B}), mn = std::min({R, G, B});
  double d = mx - mn;
  v = mx;
  if (d == 0.0) {
    h = -1.0;
    s = 0.0;
    return;
  }
  s = d / mx;
  if (R == mx)
    h = (G - B) / d;
  else if (G == mx)
    h = (B - R) / d + 2.0;
  else
    h = (R - G) / d + 4.0;
  h *= 60.0;
  if (h < 0.0) h += 360.0;
}

void HSVToRGB(double h, double s, double v, uint8_t& r, uint8_t& g, uint8_t& b) {
  double R, G, B;
  if (s == 0.0) {
    R = G = B = v;
  } else {
    double hh = (h == 360.0 ? 0.0 : h) / 60.0;
    double i = std::floor(hh);
    double f = hh - i;
    double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
    int sector = (i >= 0.0 && i < 6.0) ? static_cast<int>(i) : -1;
    switch (sector) {
      case 0:
        R = v, G = t, B = p;
        break;
      case 1:
        R = q, G = v, B = p;
        break;
      case 2:
        R = p, G = v, B = t;
        break;
      case 3:
        R = p, G = q, B = v;
        break;
      case 4:
        R = t, G = p, B = v;
        break;
      case 5:
        R = v, G = p, B = q;
        break;
      default:
        R = G = B = s;
        break;  // hue outside 0..360
    }
  }
  r = ToByte(R), g = ToByte(G), b = ToByte(B);
}

// L = (max + min) / 2; S = d / (max + min) below L = 0.5, else d / (2 - max - min);
// with dC = ((max - C) / 6 + d / 2) / d the hue is read off the maximum channel.
void RGBToHSL(int32_t r, int32_t g, int32_t b, double& h, double& s, double& l) {
  double R = r * kInv255, G = g * kInv255, B = b * kInv255;
  double mx = std::max({R, G, B}), mn = std::min({R, G, B});
  double d = mx - mn;
  l = (mx + mn) / 2.0;
  if (d == 0.0) {
    h = 0.0;
    s = 0.0;
    return;
  }
  s = l < 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
  double dR = ((mx - R) * kSixth + d / 2.0) / d;
  double dG = ((mx - G) * kSixth + d / 2.0) / d;
  double dB = ((mx - B) * kSixth + d / 2.0) / d;
  if (R == mx)
    h = dB - dG;
  else if (G == mx)
    h = 1.0 / 3.0 + dR - dB;
  else
    h = 2.0 / 3.0 + dG - dR;
  if (h < 0.0) h += 1.0;
  if (h > 1.0) h -= 1.0;
  h *= 360.0;
}

// m2 = L(1 + S) below L = 0.5, else L + S - SL; m1 = 2L - m2; channels at H + 120, H, H - 120.
void HSLToRGB(double h, double s, double l, uint8_t& r, uint8_t& g, uint8_t& b) {
  if (s == 0.0) {
    r = g = b = ToByte(l);
    return;
  }
  double m2 = l < 0.5 ? l * (1.0 + s) : (l + s) - s * l;
  double m1 = 2.0 * l - m2;
  r = ToByte(HueToChannel(m1, m2, h + 120.0));
  g = ToByte(HueToChannel(m1, m2, h));
  b = ToByte(HueToChannel(m1, m2, h - 120.0));
}

void RGBToXYZ(int32_t r, int32_t g, int32_t b, double& x, double& y, double& z) {
  double R = Linearise(r / 255.0) * 100.0;
  double G = Linearise(g / 255.0) * 100.0;
  double B = Linearise(b / 255.0) * 100.0;
  x = std::max(0.0, 0.4124 * R + 0.3576 * G + 0.1805 * B);
  y = std::max(0.0, 0.2126 * R + 0.7152 * G + 0.0722 * B);
  z = std::max(0.0, 0.0193 * R + 0.1192 * G + 0.9505 * B);
}

void XYZToRGB(double x, double y, double z, uint8_t& r, uint8_t& g, uint8_t& b) {
  x /= 100.0, y /= 100.0, z /= 100.0;
  double R = 3.2406 * x - 1.5372 * y - 0.4986 * z;
  double G = 1.8758 * y + 0.0415 * z - 0.9689 * x;
  double B = 0.0557 * x - 0.2040 * y + 1.0570 * z;
  r = ToByte(Compand(R)), g = ToByte(Compand(G)), b = ToByte(Compand(B));
}

void XYZToLab(double x, double y, double z, double& l, double& a, double& bb) {
  double fx = LabF(x / 95.047), fy = LabF(y / 100.0), fz = LabF(z / 108.883);
  l = 116.0 * fy - 16.0;
  a = 500.0 * (fx - fy);
  bb = 200.0 * (fy - fz);
}

void LabToXYZ(double l, double a, double bb, double& x, double& y, double& z) {
  double fy = (l + 16.0) / 116.0;
  double fx = fy + a / 500.0;
  double fz = fy - bb / 200.0;
  x = std::max(0.0, 95.047 * LabFInverse(fx));
  y = std::max(0.0, 100.0 * LabFInverse(fy));
  z = std::max(0.0, 108.883 * LabFInverse(fz));
}

void RGBToLab(int32_t r, int32_t g, int32_t b, double& l, double& a, double& bb) {
  double x, y, z;
  RGBToXYZ(r, g, b, x, y, z);
  XYZToLab(x, y, z, l, a, bb);
}

void LabToRGB(double l, double a, double bb, uint8_t& r, uint8_t& g, uint8_t& b) {
  double x, y, z;
  LabToXYZ(l, a, bb, x, y, z);
  XYZToRGB(x, y, z, r, g, b);
}

void CMYToRGB(double c, double m, double y, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = ToByte(1.0 - c), g = ToByte(1.0 - m), b = ToByte(1.0 - y);
}

// K = min(C, M, Y, 1); the rest is rescaled to what K leaves: (c - K) / (1 - K).
void CMYToCMYK(double c, double m, double y, double& oc, double& om, double& oy, double& k) {
  k = std::min({c, m, y, 1.0});
  if (k == 1.0) {
    oc = om = oy = 0.0;
    return;
  }
  oc = (c - k) / (1.0 - k);
  om = (m - k) / (1.0 - k);
  oy = (y - k) / (1.0 - k);
}

void RGBToCMYK(int32_t r, int32_t g, int32_t b, double& c, double& m, double& y, double& k) {
  CMYToCMYK(1.0 - r / 255.0, 1.0 - g / 255.0, 1.0 - b / 255.0, c, m, y, k);
}

void CMYKToRGB(double c, double m, double y, double k, uint8_t& r, uint8_t& g, uint8_t& b) {
  CMYToRGB(k + (1.0 - k) * c, k + (1.0 - k) * m, k + (1.0 - k) * y, r, g, b);
}

// One pass marks every triple in a 2^24-bit set indexed R + 256 G + 65536 B;
// the first clear bit in index order is the first unused triple in the order
// B outer, G inner, R innermost. Large buffers are marked in parts, each into
// its own set (2 MB, so the scattered bit writes stay in cache), then OR-ed.
int32_t FindUnusedColour(const uint8_t* rgba32, int64_t pixelCount) {
  if (rgba32 == nullptr) return 0;
  constexpr int64_t kWords = (int64_t(1) << 24) / 64;
  constexpr int64_t kPartPixels = int64_t(1) << 20;
  pixelCount = std::max<int64_t>(pixelCount, 0);
  const int32_t parts =
      int32_t(std::clamp<int64_t>(pixelCount / kPartPixels, 1, Engine().core.pool.ThreadCount()));
  // Left uninitialised here: each part clears its own set on its own thread.
  std::unique_ptr<uint64_t[]> sets(new uint64_t[size_t(parts * kWords)]);
  // Runs on the row pool: part p writes only its own set sets[p * kWords ...].
  ParallelRows(parts, 1, [&](int32_t p0, int32_t p1) {
    for (int32_t p = p0; p < p1; ++p) {
      uint64_t* used = sets.get() + p * kWords;
      std::fill_n(used, kWords, 0);
      const int64_t end = pixelCount * (p + 1) / parts;
      for (int64_t i = pixelCount * p / parts; i < end; ++i) {
        const uint8_t* px = rgba32 + i * 4;
        const uint32_t key = uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16;
        used[key >> 6] |= uint64_t(1) << (key & 63);
      }
    }
  });
  // Runs on the row pool: block b writes only words [b * kBlock, (b + 1) * kBlock) of set 0.
  constexpr int64_t kBlock = 4096;
  ParallelRows(int32_t(kWords / kBlock), 4, [&](int32_t b0, int32_t b1) {
    for (int64_t w = b0 * kBlock; w < b1 * kBlock; ++w)
      for (int32_t p = 1; p < parts; ++p) sets[w] |= sets[p * kWords + w];
  });
  for (int64_t w = 0; w < kWords; ++w)
    if (sets[w] != ~uint64_t(0)) return int32_t(w * 64 + std::countr_one(sets[w]));
  return 256;
}

int32_t FindUnusedColour(const uint8_t* rgba32) {
  const CoreState& core = Engine().core;
  return FindUnusedColour(rgba32, int64_t(core.pageWidth) * core.pageHeight);
}

}  // namespace crv::core
