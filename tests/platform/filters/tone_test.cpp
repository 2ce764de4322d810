// The tone operations: curves checked at hand-worked points, neutral settings
// as the identity, curves that promise it monotone, and alpha never touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "corvane.h"
#include "platform/filters/tone/histogram.h"
#include "platform/filters/tone/levels.h"
#include "platform/filters/tone/point_ops.h"
#include "platform/system/cpu_paths.h"

namespace {

namespace pf = crv::platform::filters;

// Stops at the first entry that differs, so one wrong level out of 256 is enough to fail.
bool IsIdentity(const pf::Lut t) {
  for (int v = 0; v < 256; ++v)
    if (t[v] != v) return false;
  return true;
}
// Equal neighbours pass, so clamped ends, flat steps and even a constant table count as rising; a
// single drop between two levels does not.
bool IsRising(const pf::Lut t) {
  for (int v = 1; v < 256; ++v)
    if (t[v] < t[v - 1]) return false;
  return true;
}

// Every pixel value with a varying alpha, so alpha damage shows.
std::vector<uint8_t> Ramp() {
  std::vector<uint8_t> px(256 * 4);
  for (int v = 0; v < 256; ++v) px[v * 4] = px[v * 4 + 1] = px[v * 4 + 2] = uint8_t(v);
  // Green is halved after the grey fill, so the pixels above black have colour: v = 200 gives
  // (200, 100, 200) with alpha 55. On a plain grey ramp an operation that scales the distance from
  // grey, as Vibrance does, would change nothing. Alpha falls to 0 at v = 255, so one transparent
  // pixel is included.
  for (int v = 0; v < 256; ++v) px[v * 4 + 3] = uint8_t(255 - v), px[v * 4 + 1] = uint8_t(v / 2);
  return px;
}

TEST(ToneCurves, BrightnessContrastAtWorkedPoints) {
  pf::Lut t;
  pf::BrightnessContrastLut(0, 0, t);
  EXPECT_TRUE(IsIdentity(t));
  pf::BrightnessContrastLut(0.2, 0, t);  // v + 51
  EXPECT_EQ(t[0], 51);
  EXPECT_EQ(t[100], 151);
  // 210 + 51 = 261 is over the top and must clamp, not wrap to 5.
  EXPECT_EQ(t[210], 255);
  pf::BrightnessContrastLut(0, -1, t);  // slope tan 0: all mid grey
  // Mid grey is 0.5 * 255 = 127.5, which rounds up to 128.
  EXPECT_EQ(t[0], 128);
  EXPECT_EQ(t[255], 128);
  pf::BrightnessContrastLut(0, 0.5, t);  // slope tan(67.5 deg) = 2.41421
  EXPECT_EQ(t[128], 129);                // (128/255 - 0.5) * 2.41421 + 0.5 = 0.50473
  // (200/255 - 0.5) * 2.41421 + 0.5 = 1.186, past white, so it clamps.
  EXPECT_EQ(t[200], 255);
  EXPECT_TRUE(IsRising(t));
  // By the same slope rule a contrast of 1 would be tan(90 deg), which has no finite value; the
  // curve must still run from 0 to 255 without a drop.
  pf::BrightnessContrastLut(0, 1, t);  // the steepest slope is held, still a rising curve
  EXPECT_TRUE(IsRising(t));
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[255], 255);
}

TEST(ToneCurves, GammaIsHeldAtZero) {
  pf::Lut t, held;
  pf::GammaLut(1, t);
  EXPECT_TRUE(IsIdentity(t));
  pf::GammaLut(2, t);
  EXPECT_EQ(t[64], 128);  // 255 sqrt(64 / 255) = 127.75
  EXPECT_TRUE(IsRising(t));
  // An exponent of 1 / gamma would divide by zero here, so 0 must give the same table as 0.01,
  // whose exponent is 100.
  pf::GammaLut(0, t);  // the slider's 0: the darkest valid curve
  pf::GammaLut(0.01, held);
  // Copied into vectors because == on two arrays compares their addresses, not their entries.
  EXPECT_EQ(std::vector<uint8_t>(t, t + 256), std::vector<uint8_t>(held, held + 256));
  EXPECT_EQ(t[254], 172);  // 255 (254 / 255)^100 = 172.1
  EXPECT_EQ(t[255], 255);
  EXPECT_TRUE(IsRising(t));
}

TEST(ToneCurves, FixedTables) {
  pf::Lut t;
  pf::PosterizeLut(t);
  // Four bands of 64 levels: each pair sits on either side of a band edge, 63 | 64 and 191 | 192.
  EXPECT_EQ((std::array<int, 4>{t[63], t[64], t[191], t[192]}),
            (std::array<int, 4>{0, 85, 170, 255}));
  EXPECT_TRUE(IsRising(t));
  pf::SolarizeLut(t);
  // The upper half is folded back: 128 becomes 255 - 128 = 127, the same as its neighbour below,
  // and 255 becomes 0.
  EXPECT_EQ((std::array<int, 3>{t[127], t[128], t[255]}), (std::array<int, 3>{127, 127, 0}));
  pf::InvertLut(t);
  EXPECT_EQ((std::array<int, 2>{t[0], t[200]}), (std::array<int, 2>{255, 55}));
  pf::ThresholdLut(100, 200, t);
  // Both limits belong to the white band; the values just outside, 99 and 201, are black.
  EXPECT_EQ((std::array<int, 4>{t[99], t[100], t[200], t[201]}),
            (std::array<int, 4>{0, 255, 255, 0}));
}

TEST(Levels, InputTableAtWorkedPoints) {
  pf::Lut t;
  // bk 0, wt 255: mid 127, steps 1 then 127/128.
  pf::LevelsInputLut(0, 255, t);
  EXPECT_EQ(t[126], 126);
  EXPECT_EQ(t[127], 127);
  // 127.99 gives 127, so the table cuts the fraction off where rounding would give 128.
  EXPECT_EQ(t[128], 127);  // 127 + 127/128
  EXPECT_EQ(t[200], 199);  // 127 + 73 * 127/128 = 199.43
  EXPECT_EQ(t[254], 253);
  // The upper ramp alone would reach 127 + 128 * 127/128 = 254, so the 255 here comes from the
  // white point's own rule.
  EXPECT_EQ(t[255], 255);
  EXPECT_TRUE(IsRising(t));
}

TEST(Levels, MeetingPointsThresholdAtTheBlackPoint) {
  const struct {
    // lastBlack is the highest input still expected at 0; the inputs above it must be 255, with no
    // level between.
    int bk, wt, lastBlack;
  } cases[] = {
      {100, 50, 99},  // black above white: the 0 rule wins below bk
      {80, 80, 79},   // equal points: no ramp, no division
      {10, 11, 10},   // mid == bk: only the upper ramp, one step from 0
      {255, 0, 254},
  };
  for (const auto& c : cases) {
    pf::Lut t;
    pf::LevelsInputLut(c.bk, c.wt, t);
    for (int v = 0; v < 256; ++v)
      ASSERT_EQ(t[v], v <= c.lastBlack ? 0 : 255) << c.bk << " " << c.wt << " at " << v;
  }
}

TEST(Levels, OutputRangeRisesOrFalls) {
  pf::Lut t;
  pf::LevelsOutputLut(0, 255, t);
  EXPECT_TRUE(IsIdentity(t));
  pf::LevelsOutputLut(50, 100, t);
  // The middle value is 50 + 128 * 50/255 = 75.1.
  EXPECT_EQ((std::array<int, 3>{t[0], t[128], t[255]}), (std::array<int, 3>{50, 75, 100}));
  pf::LevelsOutputLut(200, 100, t);  // output white below black: an inverted ramp
  // 200 - 51 * 100/255 = 180.
  EXPECT_EQ((std::array<int, 3>{t[0], t[51], t[255]}), (std::array<int, 3>{200, 180, 100}));
}

TEST(Levels, AutomaticPointsCutOnePercent) {
  pf::Histogram h = {};
  // From below, level 5 holds 50 pixels, short of 100, and level 20 brings the sum to 150, so
  // black lands on 20. From above, level 240 alone holds 150 and becomes white.
  h[5] = 50, h[20] = 100, h[128] = 9700, h[240] = 150;  // 10000 pixels, n = 100
  // Starting at -1, outside the valid levels, shows that both results are written.
  int32_t bk = -1, wt = -1;
  pf::LevelsAutoPoints(h, 10000, bk, wt);
  EXPECT_EQ(bk, 20);
  EXPECT_EQ(wt, 240);
  pf::Histogram flat = {};
  flat[128] = 10000;
  pf::LevelsAutoPoints(flat, 10000, bk, wt);
  EXPECT_EQ(bk, 128);
  EXPECT_EQ(wt, 128);
  // With nothing counted there is no level to stop at, and the points must be the full range, even
  // though the pixel count passed is not zero.
  pf::Histogram none = {};
  pf::LevelsAutoPoints(none, 10000, bk, wt);
  EXPECT_EQ(bk, 0);
  EXPECT_EQ(wt, 255);
}

TEST(Histograms, EqualizeAndStretchTables) {
  pf::Histogram h = {};
  // The running counts are 1, 2 and 4. Less the first they are 0, 1 and 3 out of 3, which gives 0,
  // 85 and 255.
  h[10] = 1, h[20] = 1, h[30] = 2;
  pf::Lut t;
  pf::EqualizeLut(h, 0, 255, t);
  EXPECT_EQ((std::array<int, 3>{t[10], t[20], t[30]}), (std::array<int, 3>{0, 85, 255}));
  EXPECT_TRUE(IsRising(t));
  pf::Histogram flat = {};
  // With one used level the count less the first is 0 out of 0, so the table must fall back to a
  // copy.
  flat[77] = 9;
  pf::EqualizeLut(flat, 0, 255, t);
  EXPECT_TRUE(IsIdentity(t));

  pf::Histogram s = {};
  s[50] = 10, s[100] = 80, s[200] = 10;
  // Without cuts the range is 50..200, so 100 goes to (100 - 50) * 255/150 = 85.
  pf::StretchLut(s, 0, 0, t);
  EXPECT_EQ((std::array<int, 3>{t[50], t[100], t[200]}), (std::array<int, 3>{0, 85, 255}));
  EXPECT_TRUE(IsRising(t));
  pf::StretchLut(s, 10, 10, t);  // both cuts land on 100: an empty range copies
  EXPECT_TRUE(IsIdentity(t));
  pf::StretchLut(s, 60, 60, t);
  EXPECT_TRUE(IsIdentity(t));
}

TEST(Histograms, LightnessStretchKeepsHueAndSaturation) {
  // Lightness 20, 60 and 100 stretch to 0, 0.5 and 1.
  std::vector<uint8_t> px = {20, 20, 20, 255, 70, 50, 50, 128, 120, 80, 80, 255};
  pf::StretchLightnessHSL(px.data(), 3, 4, 0, 0);
  // The middle pixel has saturation 20/120 = 1/6. At lightness 0.5 its channels lie 1/12 either
  // side of the middle: 0.5833 * 255 = 148.75 and 0.4167 * 255 = 106.25. At lightness 1 the third
  // pixel is white whatever its saturation.
  EXPECT_EQ(px, (std::vector<uint8_t>{0, 0, 0, 255, 149, 106, 106, 128, 255, 255, 255, 255}));
}

TEST(Histograms, BrightnessEqualizeMovesColoursByTheGreysChange) {
  // Greys 0 and 255 equalise into 40..200.
  std::vector<uint8_t> px = {0, 0, 0, 255, 255, 255, 255, 9};
  pf::EqualizeBrightness(px.data(), 2, 4, 40, 200);
  EXPECT_EQ(px, (std::vector<uint8_t>{40, 40, 40, 255, 200, 200, 200, 9}));
}

// An odd number of pixels over many bands, every fourth of them (by the
// pattern) transparent: the counts must equal a direct count, whatever the
// thread count, and the channel maps must use them.
TEST(Histograms, ManyBandsCountLikeADirectCount) {
  constexpr int64_t kCount = 611 * 433;
  for (const int32_t bpp : {3, 4}) {
    std::vector<uint8_t> px(size_t(kCount) * bpp);
    uint32_t seed = 5;
    // A fixed seed makes each run use the same bytes. The top byte is taken because the low bits
    // of such a generator repeat after short periods.
    for (auto& b : px) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    if (bpp == 4)
      for (int64_t i = 0; i < kCount; i += 4) px[size_t(i) * 4 + 3] = 0;
    pf::Histogram grey = {}, channel[3] = {};
    for (int64_t i = 0; i < kCount; ++i) {
      const uint8_t* p = &px[size_t(i) * bpp];
      // Random alpha bytes can be 0 too, so the test is on alpha itself and not on the position.
      if (bpp == 4 && p[3] == 0) continue;
      // The weights add up to 256, so white gives exactly 255 and the index stays inside the
      // histogram.
      ++grey[(77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8];
      for (int c = 0; c < 3; ++c) ++channel[c][p[c]];
    }
    std::vector<uint8_t> expected = px;
    pf::Lut t[3];
    // The expected tables come from EqualizeLut itself, so this checks the counting and the
    // mapping, not the curve. Transparent pixels are left out of the counts but are still mapped
    // below.
    for (int c = 0; c < 3; ++c) pf::EqualizeLut(channel[c], 20, 230, t[c]);
    for (int64_t i = 0; i < kCount; ++i)
      for (int c = 0; c < 3; ++c) expected[size_t(i) * bpp + c] = t[c][px[size_t(i) * bpp + c]];
    for (const int32_t threads : {1, 4}) {
      CRV_SetThreadCount(threads);
      // Left uninitialised on purpose of the comparison: BrightnessHistogram has to set all 256
      // counts itself, not add to what is there.
      pf::Histogram counted;
      pf::BrightnessHistogram(px.data(), kCount, bpp, counted);
      EXPECT_TRUE(std::equal(counted, counted + 256, grey)) << bpp << " " << threads;
      std::vector<uint8_t> equalised = px;
      pf::EqualizeChannels(equalised.data(), kCount, bpp, 20, 230);
      EXPECT_EQ(equalised, expected) << bpp << " " << threads;
    }
    // The lightness stretch counts its own level: one thread and four agree.
    std::vector<uint8_t> one = px, four = px;
    CRV_SetThreadCount(1);
    pf::StretchLightnessHSL(one.data(), kCount, bpp, 3, 3);
    CRV_SetThreadCount(4);
    pf::StretchLightnessHSL(four.data(), kCount, bpp, 3, 3);
    EXPECT_EQ(one, four) << bpp;
    // Two runs that did nothing would also agree, so the result must differ from the input.
    EXPECT_NE(one, px) << bpp;
    if (bpp == 3) continue;
    // Transparent pixels are not counted: whiter ones leave the others as they were.
    std::vector<uint8_t> whiter = px;
    for (int64_t i = 0; i < kCount; i += 4) std::fill_n(&whiter[size_t(i) * 4], 3, uint8_t(255));
    pf::StretchLightnessHSL(whiter.data(), kCount, bpp, 3, 3);
    // The whitened pixels come out different themselves, so their colours are taken from the first
    // result; the comparison then rests on the other pixels.
    for (int64_t i = 0; i < kCount; i += 4)
      std::copy_n(&one[size_t(i) * 4], 3, &whiter[size_t(i) * 4]);
    EXPECT_EQ(whiter, one);
  }
  // EXPECT failures do not leave the test, so this call is reached and the count of 4 does not
  // carry over to later tests.
  CRV_SetThreadCount(0);
}

TEST(ColourOps, WorkedPixels) {
  const uint8_t colour[3] = {200, 100, 50};
  std::vector<uint8_t> px = {0, 0, 0, 1, 64, 64, 64, 2, 128, 128, 128, 3, 255, 255, 255, 4};
  pf::Duotone(px.data(), 4, 4, colour);
  // Up to 128 the colour is scaled, 200 * 64/128 = 100, and 128 gives the colour itself; above
  // that it runs on to white.
  EXPECT_EQ(px,
            (std::vector<uint8_t>{0, 0, 0, 1, 100, 50, 25, 2, 200, 100, 50, 3, 255, 255, 255, 4}));

  std::vector<uint8_t> v = {150, 100, 100, 7, 100, 100, 100, 8};
  pf::Vibrance(v.data(), 2, 4, 10);  // k = 1 + (1 - 50/255), grey 115
  // Red is 115 + 35 * 1.804 = 178.1 and the others 115 - 15 * 1.804 = 87.9. The grey pixel has no
  // distance from its grey to scale.
  EXPECT_EQ(v, (std::vector<uint8_t>{178, 88, 88, 7, 100, 100, 100, 8}));

  std::vector<uint8_t> t = {100, 100, 100};
  pf::Tint(t.data(), 1, 3, 180);  // d = 40, green less round(40 * 106 / 150) = 28
  EXPECT_EQ(t, (std::vector<uint8_t>{140, 72, 140}));

  const int32_t red[3] = {50, 0, 0}, none[3] = {0, 0, 0};
  std::vector<uint8_t> b = {0, 0, 0, 5};
  pf::ColourBalance(b.data(), 1, 4, red, none, none, -50);  // black is all shadow: +100 red
  EXPECT_EQ(b, (std::vector<uint8_t>{100, 0, 0, 5}));
  b = {0, 0, 0, 5};
  pf::ColourBalance(b.data(), 1, 4, red, none, none,
                    50);  // grey kept: each channel less 77*100/256
  // Red is 100 - 30 = 70; green and blue would be -30 and clamp to 0.
  EXPECT_EQ(b, (std::vector<uint8_t>{70, 0, 0, 5}));
}

// RGBA goes four pixels at a time and RGB one by one: the colour bytes agree
// for every setting, the large shifts and gains that clamp included, and
// alpha stays.
TEST(ColourOps, RgbaAndRgbAgree) {
  // 4099 is 4 * 1024 + 3, so groups of four leave three pixels over and the tail is tested as
  // well.
  constexpr int64_t kCount = 4099;
  std::vector<uint8_t> rgba(size_t(kCount) * 4);
  uint32_t seed = 11;
  for (auto& b : rgba) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  // A pixel with alpha 0 would drop out of the RGBA histogram but not the RGB one, and the two
  // runs would then build different tables.
  for (int64_t i = 0; i < kCount; ++i)  // every pixel counted, as in RGB
    rgba[size_t(i * 4 + 3)] = std::max<uint8_t>(rgba[size_t(i * 4 + 3)], 1);
  const auto balance = [](std::array<int32_t, 9> s, int32_t preserve) {
    // The closure must hold its own copy of the nine shifts: s is gone once balance returns, and
    // the pointers passed on are into that copy.
    return [=](uint8_t* p, int64_t n, int32_t bpp) {
      pf::ColourBalance(p, n, bpp, &s[0], &s[3], &s[6], preserve);
    };
  };
  const auto vibrance = [](double amount) {
    return [=](uint8_t* p, int64_t n, int32_t bpp) { pf::Vibrance(p, n, bpp, amount); };
  };
  const struct {
    const char* name;
    std::function<void(uint8_t*, int64_t, int32_t)> run;
  } cases[] = {
      {"balance, bench settings", balance({10, -5, 20, 10, -5, 20, 10, -5, 20}, 20)},
      {"balance, largest shifts", balance({50, -50, 50, -50, 50, -50, 50, 50, -50}, 50)},
      {"balance, no preserve", balance({-50, -50, -50, 0, 0, 0, 50, 50, 50}, -50)},
      {"balance, small shifts", balance({3, 0, -7, 0, 9, 0, -1, 0, 2}, 0)},
      {"vibrance 10", vibrance(10)},
      {"vibrance -10", vibrance(-10)},
      {"vibrance 3.7", vibrance(3.7)},
      {"equalize brightness",
       [](uint8_t* p, int64_t n, int32_t bpp) { pf::EqualizeBrightness(p, n, bpp, 30, 220); }},
      {"stretch HSL lightness",
       [](uint8_t* p, int64_t n, int32_t bpp) { pf::StretchLightnessHSL(p, n, bpp, 4, 6); }},
      {"equalize brightness, falling",
       [](uint8_t* p, int64_t n, int32_t bpp) { pf::EqualizeBrightness(p, n, bpp, 255, 0); }},
  };
  for (const bool baseline : {false, true})
    for (const auto& c : cases) {
      crv::platform::ForceBaselinePaths(baseline);
      std::vector<uint8_t> four = rgba, three(size_t(kCount) * 3);
      // Drops the alpha bytes: colour byte 7 is channel 1 of pixel 2, read from RGBA byte 2 * 4 +
      // 1 = 9.
      for (int64_t i = 0; i < kCount * 3; ++i) three[size_t(i)] = rgba[size_t(i / 3 * 4 + i % 3)];
      c.run(four.data(), kCount, 4);
      c.run(three.data(), kCount, 3);
      // Differences are summed so that a broken path gives one failure per case, not thousands.
      // More than a third of the colour bytes must also move, or two paths that both did nothing
      // would pass.
      int64_t differing = 0, moved = 0;
      for (int64_t i = 0; i < kCount; ++i) {
        for (int ch = 0; ch < 3; ++ch) {
          differing += four[size_t(i * 4 + ch)] != three[size_t(i * 3 + ch)];
          moved += four[size_t(i * 4 + ch)] != rgba[size_t(i * 4 + ch)];
        }
        differing += four[size_t(i * 4 + 3)] != rgba[size_t(i * 4 + 3)];
      }
      EXPECT_EQ(differing, 0) << c.name << (baseline ? ", baseline" : "");
      EXPECT_GT(moved, kCount) << c.name;
    }
  crv::platform::ForceBaselinePaths(false);
}

TEST(ColourOps, NeutralSettingsAreTheIdentityAndAlphaIsKept) {
  const std::vector<uint8_t> ramp = Ramp();
  const struct {
    const char* name;
    void (*run)(uint8_t*, int64_t);
    bool identity;
  } cases[] = {
      {"vibrance 0", [](uint8_t* p, int64_t n) { pf::Vibrance(p, n, 4, 0); }, true},
      {"tint 0", [](uint8_t* p, int64_t n) { pf::Tint(p, n, 4, 0); }, true},
      {"balance none",
       [](uint8_t* p, int64_t n) {
         // With no shift there is no change of grey to make up for, so a positive last argument
         // must not alter anything either.
         const int32_t z[3] = {0, 0, 0};
         pf::ColourBalance(p, n, 4, z, z, z, 40);
       },
       true},
      {"vibrance 7", [](uint8_t* p, int64_t n) { pf::Vibrance(p, n, 4, 7); }, false},
      {"tint -90", [](uint8_t* p, int64_t n) { pf::Tint(p, n, 4, -90); }, false},
      {"equalize", [](uint8_t* p, int64_t n) { pf::EqualizeBrightness(p, n, 4, 30, 220); }, false},
      {"equalize channels", [](uint8_t* p, int64_t n) { pf::EqualizeChannels(p, n, 4, 30, 220); },
       false},
      {"stretch channels", [](uint8_t* p, int64_t n) { pf::StretchChannels(p, n, 4, 20, 20); },
       false},
      {"stretch brightness", [](uint8_t* p, int64_t n) { pf::StretchBrightness(p, n, 4, 20, 20); },
       false},
      {"stretch hsl", [](uint8_t* p, int64_t n) { pf::StretchLightnessHSL(p, n, 4, 20, 20); },
       false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> px = ramp;
    c.run(px.data(), 256);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(px[v * 4 + 3], ramp[v * 4 + 3]) << c.name;
    // Checked both ways: a neutral setting must change no byte, and the others must change at
    // least one, so an operation that does nothing fails.
    EXPECT_EQ(px == ramp, c.identity) << c.name;
  }
}

}  // namespace
