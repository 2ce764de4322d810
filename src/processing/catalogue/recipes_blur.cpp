// The blur and neighbourhood names on the platform's neighbourhood filters.
#include <algorithm>
#include <cmath>

#include "platform/filters/neighbourhood/neighbourhood.h"
#include "platform/imaging/blur.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {
namespace {

namespace pf = platform::filters;

constexpr double kDegrees = 0.0174533;
// "Zoom Blur 2" passes no sample count: a fixed number of taps per streak.
constexpr int32_t kZoomTaps = 32;
// "Radial Blur 2"'s quality 0..1 as a tap count 1..64 (1 copies).
constexpr int32_t kRadialTaps = 63;

pf::Image Page(uint8_t* p, int32_t channels = 4) { return {p, PageW(), PageH(), channels}; }

bool Streaks(const pf::StreakArgs& a) {
  return SrcToDst([&](const uint8_t* s, uint8_t* d) {
    return pf::DirectionalBlur(Page(const_cast<uint8_t*>(s)), Page(d), a, pf::kAllChannels);
  });
}

// Source to destination on the source as it stands (no refresh, no alpha
// steps), then the destination written.
bool Unrefreshed(pf::RankFilter filter, int32_t radius) {
  uint8_t *s = Src32(), *d = Dst32();
  if (s == nullptr || d == nullptr || !pf::Rank(Page(s), Page(d), filter, radius, pf::kAllChannels))
    return false;
  WriteThroughSelection(d);
  return true;
}

bool PremultipliedRank(pf::RankFilter filter, int32_t radius) {
  return SrcToDst([&](const uint8_t* s, uint8_t* d) {
    return pf::Rank(Page(const_cast<uint8_t*>(s)), Page(d), filter, radius, pf::kAllChannels);
  });
}

int32_t MeanRadius(const FilterCall& call) { return Trunc(call.p1() * 0.2); }

// With f1 the sigma follows the page: p1 percent of 5 % of its longer side.
double GaussianSigma(const FilterCall& call) {
  return call.f[0] == 0 ? call.p1() * 0.4 + 0.6
                        : call.p1() * 0.01 * std::max(PageW(), PageH()) * 0.05;
}

}  // namespace

void Blur(const FilterCall& call) {
  SrcToDst([&](const uint8_t* s, uint8_t* d) {
    return platform::BlurImage(s, PageW(), PageH(), 4, PageW() * 4, d, PageW() * 4,
                               Trunc(call.p1()), pf::kAllChannels);
  });
}

void BlurMore(const FilterCall& call) {
  SrcToDst([&](const uint8_t* s, uint8_t* d) {
    return pf::BlurMore(Page(const_cast<uint8_t*>(s)), Page(d), Trunc(call.p1() * 0.2),
                        call.p2() * 0.01, pf::kAllChannels);
  });
}

void GaussianBlur(const FilterCall& call) {
  const double sigma = GaussianSigma(call);
  SrcToDst([&](const uint8_t* s, uint8_t* d) {
    return pf::GaussianBlur(Page(const_cast<uint8_t*>(s)), Page(d), sigma, pf::kAllChannels);
  });
}

// angle 3.6 p1 - 180 degrees, length p2 * 0.2 pixels, trunc(p3) taps.
void MotionBlur(const FilterCall& call) {
  Streaks({.kind = pf::Streak::kLine,
           .angle = (3.6 * call.p1() - 180) * kDegrees,
           .length = call.p2() * 0.2,
           .samples = Trunc(call.p3())});
}

// The length 2..22 pixels gives the taps: one per pixel of length, plus one.
void MotionBlur2(const FilterCall& call) {
  const double length = call.p2() * 0.2 + 2;
  Streaks({.kind = pf::Streak::kLine,
           .angle = (3.6 * call.p1() - 180) * kDegrees,
           .length = length,
           .samples = int32_t(std::ceil(length)) + 1});
}

// An arc of p1 * 0.2 degrees about the page centre, trunc(p2) taps.
void RadialBlur(const FilterCall& call) {
  Streaks({.kind = pf::Streak::kSpin,
           .length = call.p1() * 0.2,
           .samples = Trunc(call.p2()),
           .centreX = (PageW() - 1) / 2.0,
           .centreY = (PageH() - 1) / 2.0});
}

// The turn p1 / 360 (of a full circle) about the chosen centre; the quality
// p2 * 0.01 sets the taps.
void RadialBlur2(const FilterCall& call) {
  Streaks({.kind = pf::Streak::kSpin,
           .length = call.p1(),  // p1 / 360 of a turn
           .samples = 1 + Trunc(call.p2() * 0.01 * kRadialTaps),
           .centreX = double(Trunc(call.p3() * 0.01 * PageW())),
           .centreY = double(Trunc(call.p4() * 0.01 * PageH()))});
}

// Streaks towards the page centre of p1 * 0.2 percent of each pixel's
// distance, trunc(p2) taps.
void ZoomBlur(const FilterCall& call) {
  Streaks({.kind = pf::Streak::kZoom,
           .length = call.p1() * 0.2 * 0.01,
           .samples = Trunc(call.p2()),
           .centreX = (PageW() - 1) / 2.0,
           .centreY = (PageH() - 1) / 2.0});
}

// Streaks of the fraction p1 * 0.01 of the way to the chosen centre.
void ZoomBlur2(const FilterCall& call) {
  Streaks({.kind = pf::Streak::kZoom,
           .length = call.p1() * 0.01,
           .samples = kZoomTaps,
           .centreX = double(Trunc(call.p2() * 0.01 * PageW())),
           .centreY = double(Trunc(call.p3() * 0.01 * PageH()))});
}

void SurfaceBlur(const FilterCall& call) {
  const int32_t radius = std::max(1, Trunc(call.f[0] == 1 ? call.p1() : call.p1() * 0.2));
  const double sigma = std::max(0.1, call.p2() * 0.25);
  Rgb24([&](const uint8_t* s, uint8_t* d) {
    return pf::Bilateral(Page(const_cast<uint8_t*>(s), 3), Page(d, 3), radius, sigma);
  });
}

void ArithmeticMean(const FilterCall& call) {
  PremultipliedRank(pf::RankFilter::kArithmeticMean, MeanRadius(call));
}
void Midpoint(const FilterCall& call) {
  PremultipliedRank(pf::RankFilter::kMidpoint, MeanRadius(call));
}
void GeometricMean(const FilterCall& call) {
  Unrefreshed(pf::RankFilter::kGeometricMean, MeanRadius(call));
}
void HarmonicMean(const FilterCall& call) {
  Unrefreshed(pf::RankFilter::kHarmonicMean, MeanRadius(call));
}
void Maximum2(const FilterCall& call) { Unrefreshed(pf::RankFilter::kMaximum, MeanRadius(call)); }
void Minimum2(const FilterCall& call) { Unrefreshed(pf::RankFilter::kMinimum, MeanRadius(call)); }
void Median(const FilterCall& call) { Unrefreshed(pf::RankFilter::kMedian, MeanRadius(call)); }

void Maximum(const FilterCall& call) { Effect(25, {{3, Trunc(call.p1() * 0.25 + 1)}}); }

void Minimum(const FilterCall& call) {
  Refresh();
  uint8_t* s = Src32();
  if (s == nullptr) return;
  Premultiply(s);
  if (!RunEffect(26, {{3, Trunc(call.p1() * 0.25 + 1)}})) return;
  Unpremultiply(s);
  WriteThroughSelection(s);
}

void Despeckle(const FilterCall&) {
  InPlace([](uint8_t* buf) {
    TempBuffer copy(PagePixels() * 4);
    if (!copy) return false;
    std::copy_n(buf, PagePixels() * 4, copy.get());
    return pf::Despeckle(Page(copy.get()), Page(buf), pf::kColourChannels);
  });
}

void DustAndScratches(const FilterCall& call) {
  Rgb24([&](const uint8_t* s, uint8_t* d) {
    return pf::DustAndScratches(Page(const_cast<uint8_t*>(s), 3), Page(d, 3),
                                std::max(2, Trunc(call.p1())), Trunc(255 - call.p2() * 2.559),
                                call.p3() * 0.01, pf::kColourChannels);
  });
}

bool BlurMoreBufferRGB24(uint8_t* buffer, int32_t width, int32_t height, int32_t size,
                         int32_t amount) {
  if (buffer == nullptr || width <= 0 || height <= 0) return false;
  TempBuffer scratch(int64_t(width) * height * 3);
  if (!scratch) return false;
  if (!pf::BlurMore({buffer, width, height, 3}, {scratch.get(), width, height, 3}, size / 5,
                    amount * 0.01, pf::kAllChannels))
    return false;
  std::copy_n(scratch.get(), int64_t(width) * height * 3, buffer);
  return true;
}

}  // namespace crv::processing::catalogue
