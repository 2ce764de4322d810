#include "core/colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"

namespace {

using namespace crv::core;

struct Rgb {
  int r, g, b;
};

void ExpectBytes(uint8_t r, uint8_t g, uint8_t b, Rgb want, const char* what) {
  EXPECT_EQ(int(r), want.r) << what;
  EXPECT_EQ(int(g), want.g) << what;
  EXPECT_EQ(int(b), want.b) << what;
}

TEST(ColourHSV, FromRGBTakesTiesInOrderRGB) {
  struct Case {
    Rgb in;
    double h, s, v;
  } cases[] = {
      {{128, 128, 128}, -1.0, 0.0, 128 / 255.0},  // grey: no hue
      {{255, 0, 0}, 0.0, 1.0, 1.0},
      {{0, 255, 0}, 120.0, 1.0, 1.0},    // (B - R) / d + 2 = 2
      {{0, 0, 255}, 240.0, 1.0, 1.0},    // (R - G) / d + 4 = 4
      {{255, 0, 255}, 300.0, 1.0, 1.0},  // R wins the tie: (G - B) / d = -1 -> -60 + 360
      {{255, 255, 0}, 60.0, 1.0, 1.0},   // R wins the tie: (G - B) / d = 1
      {{0, 0, 0}, -1.0, 0.0, 0.0},
      {{102, 51, 0}, 30.0, 1.0, 0.4},  // (G - B) / d = 0.5
  };
  for (const Case& c : cases) {
    double h, s, v;
    RGBToHSV(c.in.r, c.in.g, c.in.b, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-9) << c.in.r << "," << c.in.g << "," << c.in.b;
    EXPECT_NEAR(s, c.s, 1e-9);
    EXPECT_NEAR(v, c.v, 1e-9);
  }
}

TEST(ColourHSV, ToRGBCoversEverySectorAndTruncates) {
  // V = 0.75, S = 0.5, f = 0.5: p = 0.375, q = t = 0.5625 -> bytes 95, 143, 191 (truncated).
  struct Case {
    double h, s, v;
    Rgb want;
  } cases[] = {
      {30, 0.5, 0.75, {191, 143, 95}},   // (V, t, p)
      {90, 0.5, 0.75, {143, 191, 95}},   // (q, V, p)
      {150, 0.5, 0.75, {95, 191, 143}},  // (p, V, t)
      {210, 0.5, 0.75, {95, 143, 191}},  // (p, q, V)
      {270, 0.5, 0.75, {143, 95, 191}},  // (t, p, V)
      {330, 0.5, 0.75, {191, 95, 143}},  // (V, p, q)
      {360, 1.0, 1.0, {255, 0, 0}},      // 360 counts as 0
      {30, 0.5, 1.0, {255, 191, 127}},   // t = 0.75, p = 0.5
      {-1, 0.0, 0.5, {127, 127, 127}},   // grey: all V
      {-30, 0.5, 0.8, {127, 127, 127}},  // negative hue: all channels = S
      {420, 0.5, 0.8, {127, 127, 127}},  // beyond 360 as well
      {0, 1.0, 2.0, {255, 0, 0}},        // out-of-range value stays a byte
  };
  for (const Case& c : cases) {
    uint8_t r, g, b;
    HSVToRGB(c.h, c.s, c.v, r, g, b);
    ExpectBytes(r, g, b, c.want, "hsv");
  }
}

TEST(ColourHSL, FromRGB) {
  struct Case {
    Rgb in;
    double h, s, l;
  } cases[] = {
      {{255, 255, 255}, 0.0, 0.0, 1.0},      {{255, 0, 0}, 0.0, 1.0, 0.5},  // dB - dG = 0
      {{0, 0, 255}, 240.0, 1.0, 0.5},                                       // 2/3 + dG - dR
      {{255, 0, 255}, 300.0, 1.0, 0.5},       // R wins: 1/2 - 2/3 = -1/6, + 1
      {{64, 128, 0}, 90.0, 1.0, 64 / 255.0},  // 1/3 + 7/12 - 2/3 = 1/4
  };
  for (const Case& c : cases) {
    double h, s, l;
    RGBToHSL(c.in.r, c.in.g, c.in.b, h, s, l);
    EXPECT_NEAR(h, c.h, 1e-9) << c.in.r << "," << c.in.g << "," << c.in.b;
    EXPECT_NEAR(s, c.s, 1e-9);
    EXPECT_NEAR(l, c.l, 1e-9);
  }
}

TEST(ColourHSL, ToRGB) {
  struct Case {
    double h, s, l;
    Rgb want;
  } cases[] = {
      {0, 0, 1.0, {255, 255, 255}},
      {120, 1.0, 0.25, {0, 127, 0}},      // m2 = 0.5, m1 = 0
      {30, 0.5, 0.75, {223, 191, 159}},   // m2 = 0.875, m1 = 0.625; G = m1 + 0.25 * 30/60
      {200, 0.5, 0.75, {159, 201, 223}},  // G = 0.625 + 0.25 * 40/60 = 0.7917
  };
  for (const Case& c : cases) {
    uint8_t r, g, b;
    HSLToRGB(c.h, c.s, c.l, r, g, b);
    ExpectBytes(r, g, b, c.want, "hsl");
  }
}

TEST(ColourHSL, FloatPairAndHueChannel) {
  struct Case {
    float h, want;
  } ramp[] = {
      {30, 0.5f},   {100, 0.8f}, {210, 0.5f},   {300, 0.2f},
      {-330, 0.5f}, {390, 0.5f}, {-400, -0.2f},  // wrapped once only: -40 -> 0.2 + 0.6 * -40/60
  };
  for (const Case& c : ramp) EXPECT_NEAR(HueToChannelf(0.2f, 0.8f, c.h), c.want, 1e-6) << c.h;

  // (1, 0.5, 0): L = 0.5, S = 1, H = dB - dG = 2/3 - 7/12 = 1/12 -> 30 degrees.
  float h, s, l;
  RGBToHSLf(1.0f, 0.5f, 0.0f, h, s, l);
  EXPECT_NEAR(h, 30.0f, 1e-4);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(l, 0.5f);
  float r, g, b;
  HSLToRGBf(30.0f, 1.0f, 0.5f, r, g, b);  // m2 = 1, m1 = 0
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_NEAR(g, 0.5f, 1e-6);
  EXPECT_FLOAT_EQ(b, 0.0f);
  HSLToRGBf(77.0f, 0.0f, 0.3f, r, g, b);
  EXPECT_FLOAT_EQ(r, 0.3f);
  EXPECT_FLOAT_EQ(b, 0.3f);
}

// The float HSL pair is branch-free and runs its channels in SSE lanes; it must
// equal this plain branching transcription bit for bit.
namespace naive {
void RGBToHSLf(float r, float g, float b, float& h, float& s, float& l) {
  float mx = std::max({r, g, b}), mn = std::min({r, g, b});
  float d = mx - mn;
  l = (mx + mn) / 2.0f;
  if (d == 0.0f) {
    h = 0.0f;
    s = 0.0f;
    return;
  }
  s = l < 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
  float dR = ((mx - r) * 0.16666667f + d / 2.0f) / d;
  float dG = ((mx - g) * 0.16666667f + d / 2.0f) / d;
  float dB = ((mx - b) * 0.16666667f + d / 2.0f) / d;
  if (r == mx)
    h = dB - dG;
  else if (g == mx)
    h = 1.0f / 3.0f + dR - dB;
  else
    h = 2.0f / 3.0f + dG - dR;
  if (h < 0.0f) h += 1.0f;
  if (h > 1.0f) h -= 1.0f;
  h *= 360.0f;
}
float HueToChannelf(float m1, float m2, float h) {
  if (h > 360.0f)
    h -= 360.0f;
  else if (h < 0.0f)
    h += 360.0f;
  if (h < 60.0f) return m1 + (m2 - m1) * h / 60.0f;
  if (h < 180.0f) return m2;
  if (h < 240.0f) return m1 + (m2 - m1) * (240.0f - h) / 60.0f;
  return m1;
}
void HSLToRGBf(float h, float s, float l, float& r, float& g, float& b) {
  if (s == 0.0f) {
    r = g = b = l;
    return;
  }
  float m2 = l < 0.5f ? l * (1.0f + s) : (l + s) - s * l;
  float m1 = 2.0f * l - m2;
  r = HueToChannelf(m1, m2, h + 120.0f);
  g = HueToChannelf(m1, m2, h);
  b = HueToChannelf(m1, m2, h - 120.0f);
}
}  // namespace naive

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

// Channels: the blend modes' inputs (c / 65280 and premultiplied products)
// and the ends.
float RandomChannel(std::mt19937& rng) {
  const float edges[] = {0.0f, 1.0f, 0.5f, 65535.0f / 65280.0f, 1e-7f, 0.25f};
  switch (rng() % 4) {
    case 0:
      return edges[rng() % 6];
    case 1:
      return float(rng() % 65536) / 65280.0f;
    default:
      return std::uniform_real_distribution<float>(0.0f, 1.01f)(rng);
  }
}

TEST(ColourHSL, FloatPairMatchesBranchingFormBitForBit) {
  std::mt19937 rng(2024);
  auto channel = [&] { return RandomChannel(rng); };
  for (int i = 0; i < 400000; ++i) {
    float c[3] = {channel(), channel(), channel()};
    if (i % 5 == 0) c[rng() % 3] = c[rng() % 3];  // equal maxima pick the first channel
    float h, s, l, wh, ws, wl;
    RGBToHSLf(c[0], c[1], c[2], h, s, l);
    naive::RGBToHSLf(c[0], c[1], c[2], wh, ws, wl);
    ASSERT_EQ(Bits(h), Bits(wh)) << c[0] << " " << c[1] << " " << c[2];
    ASSERT_EQ(Bits(s), Bits(ws));
    ASSERT_EQ(Bits(l), Bits(wl));

    // Hues beyond one turn either way, saturations and lightnesses at the ends.
    const float hue = std::uniform_real_distribution<float>(-500.0f, 900.0f)(rng);
    const float hs[] = {wh, hue, 0.0f, 60.0f, 180.0f, 240.0f, 360.0f, -120.0f};
    const float sat = i % 7 == 0 ? 0.0f : ws, lum = i % 3 == 0 ? 0.5f : wl;
    for (float hh : hs) {
      float r, g, b, wr, wg, wb;
      HSLToRGBf(hh, sat, lum, r, g, b);
      naive::HSLToRGBf(hh, sat, lum, wr, wg, wb);
      ASSERT_EQ(Bits(r), Bits(wr)) << hh << " " << sat << " " << lum;
      ASSERT_EQ(Bits(g), Bits(wg));
      ASSERT_EQ(Bits(b), Bits(wb));
      ASSERT_EQ(Bits(HueToChannelf(wl, ws, hh)), Bits(naive::HueToChannelf(wl, ws, hh)));
    }
  }
}

#if defined(__SSE2__)
// The four-lane pair (one colour per lane) against the one-colour pair, with
// ties between channels, greys and zero saturations among the lanes.
TEST(ColourHSL, FourLanesMatchTheFloatPairBitForBit) {
  using crv::core::hsl::F4;
  std::mt19937 rng(77);
  auto lanes = [](const float v[4]) { return F4(_mm_loadu_ps(v)); };
  auto unpack = [](F4 x, float o[4]) { _mm_storeu_ps(o, x.v); };
  for (int i = 0; i < 100000; ++i) {
    float c[3][4], hsl[3][4];
    for (int k = 0; k < 4; ++k) {
      for (auto& ch : c) ch[k] = RandomChannel(rng);
      if (rng() % 4 == 0) c[rng() % 3][k] = c[rng() % 3][k];
      if (rng() % 8 == 0) c[1][k] = c[2][k] = c[0][k];
    }
    F4 h = 0.0f, s = 0.0f, l = 0.0f;
    RGBToHSLx4(lanes(c[0]), lanes(c[1]), lanes(c[2]), h, s, l);
    unpack(h, hsl[0]), unpack(s, hsl[1]), unpack(l, hsl[2]);
    for (int k = 0; k < 4; ++k) {
      float wh, ws, wl;
      RGBToHSLf(c[0][k], c[1][k], c[2][k], wh, ws, wl);
      ASSERT_EQ(Bits(hsl[0][k]), Bits(wh)) << c[0][k] << " " << c[1][k] << " " << c[2][k];
      ASSERT_EQ(Bits(hsl[1][k]), Bits(ws));
      ASSERT_EQ(Bits(hsl[2][k]), Bits(wl));
    }
    // Hues beyond one turn either way and at the ramp corners, some greys.
    const float corners[] = {0.0f, 60.0f, 180.0f, 240.0f, 360.0f, -120.0f};
    for (int k = 0; k < 4; ++k) {
      hsl[0][k] = rng() % 3 == 0 ? corners[rng() % 6]
                                 : std::uniform_real_distribution<float>(-500.0f, 900.0f)(rng);
      if (rng() % 5 == 0) hsl[1][k] = 0.0f;
      if (rng() % 4 == 0) hsl[2][k] = 0.5f;
    }
    F4 r = 0.0f, g = 0.0f, b = 0.0f;
    HSLToRGBx4(lanes(hsl[0]), lanes(hsl[1]), lanes(hsl[2]), r, g, b);
    float rgb[3][4];
    unpack(r, rgb[0]), unpack(g, rgb[1]), unpack(b, rgb[2]);
    for (int k = 0; k < 4; ++k) {
      float wr, wg, wb;
      HSLToRGBf(hsl[0][k], hsl[1][k], hsl[2][k], wr, wg, wb);
      ASSERT_EQ(Bits(rgb[0][k]), Bits(wr)) << hsl[0][k] << " " << hsl[1][k] << " " << hsl[2][k];
      ASSERT_EQ(Bits(rgb[1][k]), Bits(wg));
      ASSERT_EQ(Bits(rgb[2][k]), Bits(wb));
    }
  }
}
#endif

TEST(ColourXYZ, FromRGB) {
  double x, y, z;
  RGBToXYZ(255, 255, 255, x, y, z);  // the matrix rows summed
  EXPECT_NEAR(x, 95.05, 1e-9);
  EXPECT_NEAR(y, 100.0, 1e-9);
  EXPECT_NEAR(z, 108.9, 1e-9);
  RGBToXYZ(10, 0, 0, x, y, z);  // linear part: 10/255/12.92 * 100 = 0.303527
  EXPECT_NEAR(x, 0.4124 * 0.3035270, 1e-6);
  EXPECT_NEAR(y, 0.2126 * 0.3035270, 1e-6);
  EXPECT_NEAR(z, 0.0193 * 0.3035270, 1e-6);
  RGBToXYZ(128, 128, 128, x, y, z);  // ((0.50196 + 0.055) / 1.055)^2.4 = 0.215861
  EXPECT_NEAR(y, 21.5861, 1e-3);
}

TEST(ColourXYZ, ToRGBCompandsTruncatesAndClamps) {
  struct Case {
    double x, y, z;
    Rgb want;
  } cases[] = {
      {0, 0, 0, {0, 0, 0}},
      {200, 200, 200, {255, 255, 255}},  // clamped above
      // x = z = 0, y = 0.5: R, B negative -> 0; G = 0.9379 -> 1.055 G^(1/2.4) - 0.055 = 0.97219
      {0, 50, 0, {0, 247, 0}},
  };
  for (const Case& c : cases) {
    uint8_t r, g, b;
    XYZToRGB(c.x, c.y, c.z, r, g, b);
    ExpectBytes(r, g, b, c.want, "xyz");
  }
}

TEST(ColourLab, RoundTripAndWhite) {
  double l, a, b;
  XYZToLab(95.047, 100, 108.883, l, a, b);
  EXPECT_NEAR(l, 100, 1e-9);
  EXPECT_NEAR(a, 0, 1e-9);
  EXPECT_NEAR(b, 0, 1e-9);
  XYZToLab(0, 0, 0, l, a, b);  // linear segment: f = 16/116
  EXPECT_NEAR(l, 0, 1e-9);
  // x = 1, y = 0.125, z = 0.001: fx = 1, fy = 0.5, fz = 7.787e-3 + 16/116 = 0.145718
  XYZToLab(95.047, 12.5, 0.108883, l, a, b);
  EXPECT_NEAR(l, 42.0, 1e-9);
  EXPECT_NEAR(a, 250.0, 1e-9);
  EXPECT_NEAR(b, 70.8563932, 1e-6);

  double x, y, z;
  LabToXYZ(42.0, 250.0, 70.8563932, x, y, z);
  EXPECT_NEAR(x, 95.047, 1e-6);
  EXPECT_NEAR(y, 12.5, 1e-6);
  EXPECT_NEAR(z, 0.108883, 1e-6);
  LabToXYZ(0, -500, 0, x, y, z);  // fx = 16/116 - 1 < 0: clamped at 0
  EXPECT_EQ(x, 0.0);

  RGBToLab(255, 255, 255, l, a, b);  // white (95.05, 100, 108.9) against D65
  EXPECT_NEAR(l, 100, 1e-6);
  EXPECT_NEAR(a, 0, 0.02);
  EXPECT_NEAR(b, 0, 0.02);
  uint8_t r, g, bb;
  // (95.047, 100, 108.883): B = 0.999834 -> companded 0.999927 -> 254.98 truncates to 254.
  LabToRGB(100, 0, 0, r, g, bb);
  ExpectBytes(r, g, bb, {255, 255, 254}, "lab white");
}

TEST(ColourCMYK, Conversions) {
  double c, m, y, k;
  RGBToCMYK(0, 0, 0, c, m, y, k);
  EXPECT_EQ(k, 1.0);
  EXPECT_EQ(c + m + y, 0.0);
  RGBToCMYK(255, 255, 255, c, m, y, k);
  EXPECT_EQ(c + m + y + k, 0.0);
  RGBToCMYK(102, 51, 0, c, m, y, k);  // CMY (0.6, 0.8, 1) -> K 0.6, (0, 0.5, 1)
  EXPECT_NEAR(k, 0.6, 1e-12);
  EXPECT_NEAR(c, 0.0, 1e-12);
  EXPECT_NEAR(m, 0.5, 1e-12);
  EXPECT_NEAR(y, 1.0, 1e-12);
  CMYToCMYK(1.2, 1.5, 1.1, c, m, y, k);  // K is capped at 1
  EXPECT_EQ(k, 1.0);
  EXPECT_EQ(c + m + y, 0.0);
  CMYToCMYK(0.5, 0.75, 1.0, c, m, y, k);
  EXPECT_EQ(k, 0.5);
  EXPECT_EQ(m, 0.5);
  EXPECT_EQ(y, 1.0);

  uint8_t r, g, b;
  CMYToRGB(0.1, 0.5, 1.0, r, g, b);  // 229.5, 127.5, 0
  ExpectBytes(r, g, b, {229, 127, 0}, "cmy");
  CMYKToRGB(0.5, 0.25, 0.0, 0.5, r, g, b);  // CMY (0.75, 0.625, 0.5) -> 63.75, 95.625, 127.5
  ExpectBytes(r, g, b, {63, 95, 127}, "cmyk");
}

// Every triple once: pixel i holds (i & 255, (i >> 8) & 255, i >> 16).
std::vector<uint8_t> AllTriples() {
  std::vector<uint8_t> px(size_t(1) << 26);
  for (uint32_t i = 0; i < (1u << 24); ++i) {
    px[i * 4 + 0] = uint8_t(i), px[i * 4 + 1] = uint8_t(i >> 8), px[i * 4 + 2] = uint8_t(i >> 16);
    px[i * 4 + 3] = uint8_t(i * 7);  // alpha plays no part
  }
  return px;
}

TEST(ColourFindUnused, FirstFreeTripleInBOuterGInnerROrder) {
  EXPECT_EQ(FindUnusedColour(nullptr, 10), 0);
  std::vector<uint8_t> px = AllTriples();
  EXPECT_EQ(FindUnusedColour(px.data(), int64_t(1) << 24), 256);  // every triple used

  // Drop (9, 0, 3), (0, 200, 2) and (250, 100, 2) by overwriting them with black:
  // B is compared first, then G, then R, so (250, 100, 2) = 250 + 25600 + 131072 wins.
  for (uint32_t i : {9u + (3u << 16), (200u << 8) + (2u << 16), 250u + (100u << 8) + (2u << 16)})
    px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = 0;
  EXPECT_EQ(FindUnusedColour(px.data(), int64_t(1) << 24), 156922);

  // Every R for G = B = 0 but not (0, 1, 0): 256, the same as all used.
  std::vector<uint8_t> row(256 * 4, 0);
  for (int r = 0; r < 256; ++r) row[r * 4] = uint8_t(r);
  EXPECT_EQ(FindUnusedColour(row.data(), 256), 256);
  EXPECT_EQ(FindUnusedColour(row.data(), 1), 1);  // only black: (1, 0, 0)
}

TEST(ColourFindUnused, PageSizedBuffer) {
  CRV_CreateImage(nullptr, 4, 2, 8, 0);
  // Eight pixels of (0, 0, 0) .. (6, 0, 0) and (8, 0, 0): 7 is the first free R.
  uint8_t px[8 * 4] = {};
  for (int i = 0; i < 8; ++i) px[i * 4] = uint8_t(i < 7 ? i : 8);
  EXPECT_EQ(FindUnusedColour(px), 7);
  CRV_DeleteImage();
}

}  // namespace
