// The neighbourhood filters against naive references at small sizes, on flat
// images, with channel masks, and at one and several threads.
#include "platform/filters/neighbourhood/neighbourhood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"

namespace {

namespace pf = crv::platform::filters;
using Bytes = std::vector<uint8_t>;

struct Pic {
  int32_t w, h, c;
  Bytes px;
  Pic(int32_t w_, int32_t h_, int32_t c_, uint32_t seed = 7) : w(w_), h(h_), c(c_) {
    px.resize(size_t(w) * h * c);
    for (auto& b : px) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  }
  pf::ConstImage In() const { return {px.data(), w, h, c}; }
  int at(int x, int y, int k) const {
    x = std::clamp(x, 0, w - 1), y = std::clamp(y, 0, h - 1);
    return px[(size_t(y) * w + x) * c + k];
  }
};

Bytes Out(const Pic& p) { return Bytes(p.px.size(), 0xAB); }
pf::Image View(const Pic& p, Bytes& b) { return {b.data(), p.w, p.h, p.c}; }

// The naive square filter: f over the (2r + 1)^2 values of each byte.
Bytes Naive(const Pic& p, int r, const std::function<int(std::vector<int>&)>& f) {
  Bytes out(p.px.size());
  std::vector<int> v;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      for (int k = 0; k < p.c; ++k) {
        v.clear();
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) v.push_back(p.at(x + dx, y + dy, k));
        out[(size_t(y) * p.w + x) * p.c + k] = uint8_t(f(v));
      }
  return out;
}

int MaxDiff(const Bytes& a, const Bytes& b) {
  int d = 0;
  for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(a[i] - b[i]));
  return d;
}

TEST(NeighbourhoodFilters, RankFiltersMatchNaiveSquares) {
  const Pic p(13, 9, 4);
  const auto mean = [](std::vector<int>& v) {
    double s = 0;
    for (int x : v) s += x;
    return int(std::lround(s / v.size()));
  };
  const auto geo = [](std::vector<int>& v) {
    double s = 0;
    for (int x : v) s += std::log(x + 1.0);
    return int(std::lround(std::exp(s / v.size()) - 1));
  };
  const auto harm = [](std::vector<int>& v) {
    double s = 0;
    for (int x : v) s += 1.0 / (x + 1.0);
    return int(std::lround(v.size() / s - 1));
  };
  const auto mx = [](std::vector<int>& v) { return *std::max_element(v.begin(), v.end()); };
  const auto mn = [](std::vector<int>& v) { return *std::min_element(v.begin(), v.end()); };
  const auto mid = [&](std::vector<int>& v) { return (mx(v) + mn(v) + 1) / 2; };
  const auto med = [](std::vector<int>& v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  const struct {
    pf::RankFilter f;
    int radius;
    std::function<int(std::vector<int>&)> ref;
    int tolerance;
  } cases[] = {
      {pf::RankFilter::kArithmeticMean, 1, mean, 1}, {pf::RankFilter::kGeometricMean, 1, geo, 1},
      {pf::RankFilter::kHarmonicMean, 2, harm, 1},   {pf::RankFilter::kMaximum, 2, mx, 0},
      {pf::RankFilter::kMinimum, 1, mn, 0},          {pf::RankFilter::kMidpoint, 1, mid, 0},
      {pf::RankFilter::kMedian, 1, med, 0},          {pf::RankFilter::kMedian, 3, med, 0},
  };
  for (const auto& t : cases) {
    Bytes out = Out(p);
    ASSERT_TRUE(pf::Rank(p.In(), View(p, out), t.f, t.radius, pf::kAllChannels));
    EXPECT_LE(MaxDiff(out, Naive(p, t.radius, t.ref)), t.tolerance)
        << int(t.f) << " radius " << t.radius;
  }
}

// A 5-tap sampled Gaussian (sigma 0.7 gives OpenCV's 5-wide kernel), separable.
TEST(NeighbourhoodFilters, GaussianMatchesAFiveTapKernel) {
  const Pic p(11, 8, 4);
  const double sigma = 0.7;
  double w[5], sum = 0;
  for (int i = 0; i < 5; ++i) sum += w[i] = std::exp(-(i - 2) * (i - 2) / (2 * sigma * sigma));
  Bytes ref(p.px.size());
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      for (int k = 0; k < 4; ++k) {
        double v = 0;
        for (int j = 0; j < 5; ++j)
          for (int i = 0; i < 5; ++i) v += w[i] * w[j] * p.at(x + i - 2, y + j - 2, k);
        ref[(size_t(y) * p.w + x) * 4 + k] = uint8_t(std::lround(v / (sum * sum)));
      }
  Bytes out = Out(p);
  ASSERT_TRUE(pf::GaussianBlur(p.In(), View(p, out), sigma, 271));
  EXPECT_LE(MaxDiff(out, ref), 1);
}

// Above sigma 16 the three boxes stay close to the true Gaussian.
TEST(NeighbourhoodFilters, LargeSigmaBoxesFollowTheGaussian) {
  Pic p(200, 3, 1);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 200; ++x) p.px[size_t(y) * 200 + x] = x < 100 ? 20 : 230;
  const double sigma = 20;
  Bytes out = Out(p);
  ASSERT_TRUE(pf::GaussianBlur(p.In(), View(p, out), sigma, pf::kAllChannels));
  for (int x = 0; x < 200; ++x) {
    double v = 0, s = 0;
    for (int d = -100; d <= 100; ++d) {
      const double g = std::exp(-d * d / (2 * sigma * sigma));
      v += g * p.at(x + d, 1, 0), s += g;
    }
    EXPECT_NEAR(out[200 + x], v / s, 4.0) << x;
  }
}

// Every operation keeps a flat image flat (the smoothing ones keep it as it is).
TEST(NeighbourhoodFilters, FlatImagesStayFlat) {
  Pic rgba(40, 30, 4), rgb(40, 30, 3);
  for (size_t i = 0; i < rgba.px.size(); ++i) rgba.px[i] = uint8_t(40 + 50 * (i % 4));
  for (size_t i = 0; i < rgb.px.size(); ++i) rgb.px[i] = uint8_t(60 + 40 * (i % 3));
  using Op = std::function<bool(pf::ConstImage, pf::Image)>;
  const struct {
    const char* name;
    const Pic& pic;
    Op op;
    bool unchanged;
  } cases[] = {
      {"gaussian", rgba, [](auto s, auto d) { return pf::GaussianBlur(s, d, 3, 15); }, true},
      {"gaussian boxes", rgba, [](auto s, auto d) { return pf::GaussianBlur(s, d, 40, 15); }, true},
      {"blur more", rgba, [](auto s, auto d) { return pf::BlurMore(s, d, 3, 0.7, 15); }, true},
      {"median", rgba,
       [](auto s, auto d) { return pf::Rank(s, d, pf::RankFilter::kMedian, 4, 15); }, true},
      {"harmonic", rgba,
       [](auto s, auto d) { return pf::Rank(s, d, pf::RankFilter::kHarmonicMean, 2, 15); }, true},
      {"geometric", rgba,
       [](auto s, auto d) { return pf::Rank(s, d, pf::RankFilter::kGeometricMean, 2, 15); }, true},
      {"streak", rgba,
       [](auto s, auto d) {
         return pf::DirectionalBlur(s, d, {.angle = 0.4, .length = 9, .samples = 7}, 15);
       },
       true},
      {"spin", rgba,
       [](auto s, auto d) {
         return pf::DirectionalBlur(
             s, d,
             {.kind = pf::Streak::kSpin, .length = 20, .samples = 9, .centreX = 5, .centreY = 7},
             15);
       },
       true},
      {"zoom", rgba,
       [](auto s, auto d) {
         return pf::DirectionalBlur(
             s, d,
             {.kind = pf::Streak::kZoom, .length = 0.5, .samples = 9, .centreX = 30, .centreY = 3},
             15);
       },
       true},
      {"bilateral", rgb, [](auto s, auto d) { return pf::Bilateral(s, d, 3, 10); }, true},
      {"bilateral wide", rgb, [](auto s, auto d) { return pf::Bilateral(s, d, 12, 10); }, true},
      {"sharpen more", rgb, [](auto s, auto d) { return pf::SharpenMore(s, d, 2, 0.8, 7); }, true},
      {"unsharp", rgb, [](auto s, auto d) { return pf::UnsharpMask(s, d, 0, 0.9, 2, 7); }, true},
      {"adaptive unsharp", rgba,
       [](auto s, auto d) { return pf::AdaptiveUnsharpMask(s, d, 0, 0.9, 2); }, true},
      {"dust", rgb, [](auto s, auto d) { return pf::DustAndScratches(s, d, 3, 0, 1, 7); }, true},
      {"despeckle", rgba, [](auto s, auto d) { return pf::Despeckle(s, d, 7); }, true},
      {"tone map", rgb, [](auto s, auto d) { return pf::ToneMap(s, d, 40, 60, 0.4); }, false},
      {"detail", rgb, [](auto s, auto d) { return pf::EnhanceDetail(s, d, 40, 50); }, false},
      {"gauzy", rgb, [](auto s, auto d) { return pf::Gauzy(s, d, 0.2, 0.5, 0.3, 0); }, false},
  };
  for (const auto& t : cases) {
    Bytes out = Out(t.pic);
    ASSERT_TRUE(t.op(t.pic.In(), View(t.pic, out))) << t.name;
    if (t.unchanged) {
      EXPECT_EQ(out, t.pic.px) << t.name;
      continue;
    }
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], out[i % t.pic.c]) << t.name;
  }
}

// Sizes that leave nothing to do copy instead of reaching OpenCV's asserts.
TEST(NeighbourhoodFilters, EmptySizesCopy) {
  const Pic p(9, 7, 4);
  using Op = std::function<bool(pf::ConstImage, pf::Image)>;
  const Op ops[] = {
      [](auto s, auto d) { return pf::GaussianBlur(s, d, 0, 15); },
      [](auto s, auto d) { return pf::GaussianBlur(s, d, -2, 15); },
      [](auto s, auto d) { return pf::BlurMore(s, d, 0, 1, 15); },
      [](auto s, auto d) { return pf::Rank(s, d, pf::RankFilter::kMedian, 0, 15); },
      [](auto s, auto d) { return pf::Rank(s, d, pf::RankFilter::kArithmeticMean, 0, 15); },
      [](auto s, auto d) { return pf::SharpenMore(s, d, 0, 1, 15); },
      [](auto s, auto d) { return pf::DirectionalBlur(s, d, {.length = 5, .samples = 0}, 15); },
      [](auto s, auto d) { return pf::DirectionalBlur(s, d, {.length = 5, .samples = 1}, 15); },
  };
  for (const Op& op : ops) {
    Bytes out = Out(p);
    ASSERT_TRUE(op(p.In(), View(p, out)));
    EXPECT_EQ(out, p.px);
  }
  Bytes out = Out(p);
  EXPECT_FALSE(pf::Rank(p.In(), {nullptr, 9, 7, 4}, pf::RankFilter::kMedian, 1, 15));
  EXPECT_FALSE(pf::GaussianBlur(p.In(), {out.data(), 8, 7, 4}, 1, 15));
}

TEST(NeighbourhoodFilters, ChannelMasksLeaveOtherBytes) {
  const Pic p(16, 12, 4);
  for (uint32_t mask : {8u, 7u, 264u, 5u}) {
    Bytes out = Out(p), full = Out(p);
    ASSERT_TRUE(pf::GaussianBlur(p.In(), View(p, out), 2.5, mask));
    ASSERT_TRUE(pf::GaussianBlur(p.In(), View(p, full), 2.5, 15));
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], (mask >> (i % 4)) & 1 ? full[i] : p.px[i]) << mask << " byte " << i;
  }
}

// Three taps one pixel apart along x: the rounded mean of each pixel and its
// two neighbours in the row.
TEST(NeighbourhoodFilters, LineStreakIsAMeanAlongTheAngle) {
  const Pic p(10, 6, 4);
  Bytes out = Out(p);
  ASSERT_TRUE(
      pf::DirectionalBlur(p.In(), View(p, out), {.angle = 0, .length = 2, .samples = 3}, 15));
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      for (int k = 0; k < 4; ++k) {
        const double m = (p.at(x - 1, y, k) + p.at(x, y, k) + p.at(x + 1, y, k)) / 3.0;
        EXPECT_NEAR(out[(size_t(y) * p.w + x) * 4 + k], m, 0.51) << x << "," << y;
      }
}

TEST(NeighbourhoodFilters, BlurMoreMixesTheBoxMean) {
  const Pic p(8, 8, 3);
  Bytes out = Out(p);
  ASSERT_TRUE(pf::BlurMore(p.In(), View(p, out), 1, 0.5, 15));
  const Bytes mean = Naive(p, 1, [](std::vector<int>& v) {
    int s = 0;
    for (int x : v) s += x;
    return int(std::lround(s / 9.0));
  });
  for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], (p.px[i] + mean[i]) / 2.0, 1.01);
}

// A transparent page with an opaque square: the outer glow starts at the
// opacity next to the square and is gone beyond its width; the inner glow
// tints the square's edge and leaves its middle.
TEST(NeighbourhoodFilters, GlowsFollowTheDistanceToTheShape) {
  const int w = 40, h = 40;
  Bytes px(size_t(w) * h * 4, 0);
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x) {
      uint8_t* q = &px[(size_t(y) * w + x) * 4];
      q[0] = 100, q[1] = 100, q[2] = 100, q[3] = 255;
    }
  const int32_t red = 255;
  Bytes outer = px;
  ASSERT_TRUE(pf::OuterGlow({outer.data(), w, h, 4}, 4, 0.8, red));
  const auto A = [&](const Bytes& b, int x, int y, int k) {
    return b[(size_t(y) * w + x) * 4 + k];
  };
  EXPECT_EQ(A(outer, 9, 20, 3), 204);  // distance 1: 0.8 * 255
  EXPECT_EQ(A(outer, 9, 20, 0), 255);
  EXPECT_EQ(A(outer, 7, 20, 3), 102);  // distance 3: 0.8 * (1 - 2 / 4)
  EXPECT_EQ(A(outer, 5, 20, 3), 0);    // distance 5: beyond the width
  EXPECT_EQ(A(outer, 20, 20, 0), 100);
  Bytes inner = px;
  ASSERT_TRUE(pf::InnerGlow({inner.data(), w, h, 4}, 4, 1.0, red));
  EXPECT_EQ(A(inner, 10, 20, 0), 255);
  EXPECT_EQ(A(inner, 10, 20, 1), 0);
  EXPECT_EQ(A(inner, 20, 20, 0), 100);
  EXPECT_EQ(A(inner, 20, 20, 3), 255);
  EXPECT_EQ(A(inner, 5, 5, 3), 0);
}

TEST(NeighbourhoodFilters, CannyFindsAStep) {
  Pic p(30, 20, 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) p.px[size_t(y) * 30 + x] = x < 15 ? 30 : 200;
  Bytes out = Out(p);
  ASSERT_TRUE(pf::CannyEdges(p.In(), View(p, out), 1.0, 0.3, 0.1));
  for (int y = 0; y < 20; ++y) {
    int edges = 0;
    for (int x = 0; x < 30; ++x) {
      const uint8_t e = out[size_t(y) * 30 + x];
      EXPECT_TRUE(e == 0 || e == 255);
      if (e != 0) {
        ++edges;
        EXPECT_NEAR(x, 14.5, 1.5) << y;
      }
    }
    EXPECT_GE(edges, 1) << y;
  }
}

// A step far above the range sigma survives both bilateral paths.
TEST(NeighbourhoodFilters, BilateralKeepsStrongEdges) {
  Pic p(40, 10, 3);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x)
      for (int k = 0; k < 3; ++k) p.px[(size_t(y) * 40 + x) * 3 + k] = x < 20 ? 10 : 240;
  for (int radius : {3, 15}) {
    Bytes out = Out(p);
    ASSERT_TRUE(pf::Bilateral(p.In(), View(p, out), radius, 5));
    EXPECT_EQ(out, p.px) << radius;
  }
}

TEST(NeighbourhoodFilters, ResultsDoNotDependOnTheThreadCount) {
  const Pic rgba(300, 220, 4, 3), rgb(300, 220, 3, 4), grey(300, 220, 1, 5);
  using Op = std::function<bool(pf::ConstImage, pf::Image)>;
  const struct {
    const Pic& pic;
    Op op;
  } cases[] = {
      {rgba, [](auto s, auto d) { return pf::GaussianBlur(s, d, 4, 15); }},
      {rgba, [](auto s, auto d) { return pf::GaussianBlur(s, d, 30, 8); }},
      {rgba, [](auto s, auto d) { return pf::BlurMore(s, d, 4, 0.6, 15); }},
      {rgba, [](auto s, auto d) { return pf::Rank(s, d, pf::RankFilter::kMedian, 5, 15); }},
      {rgba, [](auto s, auto d) { return pf::Rank(s, d, pf::RankFilter::kGeometricMean, 3, 15); }},
      {rgba, [](auto s, auto d) { return pf::Rank(s, d, pf::RankFilter::kMidpoint, 3, 15); }},
      {rgba,
       [](auto s, auto d) {
         return pf::DirectionalBlur(s, d,
                                    {.kind = pf::Streak::kSpin,
                                     .length = 10,
                                     .samples = 12,
                                     .centreX = 100,
                                     .centreY = 90},
                                    15);
       }},
      {rgb, [](auto s, auto d) { return pf::Bilateral(s, d, 4, 20); }},
      {rgb, [](auto s, auto d) { return pf::Bilateral(s, d, 12, 20); }},
      {rgb, [](auto s, auto d) { return pf::ToneMap(s, d, 30, 50, 0.4); }},
      {rgb, [](auto s, auto d) { return pf::EnhanceDetail(s, d, 30, 50); }},
      {rgba, [](auto s, auto d) { return pf::AdaptiveUnsharpMask(s, d, 20, 0.8, 2); }},
      {grey, [](auto s, auto d) { return pf::CannyEdges(s, d, 1.2, 0.3, 0.1); }},
  };
  int i = 0;
  for (const auto& t : cases) {
    Bytes one = Out(t.pic), many = Out(t.pic);
    CRV_SetThreadCount(1);
    ASSERT_TRUE(t.op(t.pic.In(), View(t.pic, one)));
    CRV_SetThreadCount(4);
    ASSERT_TRUE(t.op(t.pic.In(), View(t.pic, many)));
    EXPECT_EQ(one, many) << "case " << i++;
  }
  CRV_SetThreadCount(0);
}

}  // namespace
