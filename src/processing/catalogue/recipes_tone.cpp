// Tone and colour recipes: curves and histograms on the layer's RGBA copy,
// colour point operations, and the three one-shot 24-bit point filters. The
// operations change colours only, so alpha stays as it was.
#include "core/colour.h"
#include "platform/filters/media/media.h"
#include "platform/filters/tone/histogram.h"
#include "platform/filters/tone/levels.h"
#include "platform/filters/tone/point_ops.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {
namespace {

namespace pf = platform::filters;

// On the layer's RGBA copy (InPlace); op(buf, pixel count).
template <class Op>
void OnLayer(const Op& op) {
  InPlace([&](uint8_t* buf) {
    op(buf, PagePixels());
    return true;
  });
}

void ColourLut(const pf::Lut lut) {
  OnLayer([&](uint8_t* buf, int64_t n) { pf::ApplyColourLut(buf, n, 4, lut); });
}

// A table on the 24-bit source in place.
void ColourLut24(const pf::Lut lut) {
  Rgb24(
      [&](const uint8_t*, uint8_t* buf) {
        pf::ApplyColourLut(buf, PagePixels(), 3, lut);
        return true;
      },
      true);
}

int32_t Level(double p) { return Trunc(p * 2.559); }

}  // namespace

void BrightnessContrast(const FilterCall& call) {
  pf::Lut lut;
  pf::BrightnessContrastLut(call.p1() * 0.02 - 1, call.p2() * 0.02 - 1, lut);
  ColourLut(lut);
}

// The channels of f1..f4 (alpha included when f4 asks for it) through the
// input table, then the output table.
void Levels(const FilterCall& call) {
  OnLayer([&](uint8_t* buf, int64_t n) {
    int32_t bk = Level(call.p1()), wt = Level(call.p2());
    if (call.f[4] == 1) {
      pf::Histogram hist;
      pf::BrightnessHistogram(buf, n, 4, hist);
      pf::LevelsAutoPoints(hist, n, bk, wt);
    }
    pf::Lut in, out, both;
    pf::LevelsInputLut(bk, wt, in);
    pf::LevelsOutputLut(Level(call.p3()), Level(call.p4()), out);
    for (int v = 0; v < 256; ++v) both[v] = out[in[v]];  // the two tables in one pass
    const uint8_t* luts[4] = {};
    for (int c = 0; c < 4; ++c)
      if (call.f[c] == 1) luts[c] = both;
    pf::ApplyLuts(buf, n, 4, luts);
  });
}

void Gamma(const FilterCall& call) {
  pf::Lut lut;
  pf::GammaLut(call.p1() * 0.02, lut);
  ColourLut(lut);
}

void HistogramEqualize(const FilterCall& call) {
  OnLayer([&](uint8_t* buf, int64_t n) {
    pf::EqualizeBrightness(buf, n, 4, Level(call.p1()), Level(call.p2()));
  });
}

void HistogramStretch(const FilterCall& call) {
  OnLayer([&](uint8_t* buf, int64_t n) { pf::StretchBrightness(buf, n, 4, call.p1(), call.p2()); });
}

void HistogramEqualizeChannels(const FilterCall& call) {
  OnLayer([&](uint8_t* buf, int64_t n) {
    pf::EqualizeChannels(buf, n, 4, Level(call.p1()), Level(call.p2()));
  });
}

void HistogramStretchChannels(const FilterCall& call) {
  OnLayer([&](uint8_t* buf, int64_t n) { pf::StretchChannels(buf, n, 4, call.p1(), call.p2()); });
}

void BrightnessHistogramStretchHSL(const FilterCall& call) {
  OnLayer(
      [&](uint8_t* buf, int64_t n) { pf::StretchLightnessHSL(buf, n, 4, call.p1(), call.p2()); });
}

void Colorize(const FilterCall& call) {
  Effect(28, {{3, Level(call.p1())}, {4, Level(call.p2())}, {5, Level(call.p3())}});
}

// The three ranges share the sliders' shifts; a range whose flag is off gets none.
void AdjustColorBalance(const FilterCall& call) {
  const int32_t shift[3] = {Trunc(call.p1() - 50), Trunc(call.p2() - 50), Trunc(call.p3() - 50)};
  const int32_t none[3] = {0, 0, 0};
  const auto range = [&](int i) { return call.f[i] == 1 ? shift : none; };
  OnLayer([&](uint8_t* buf, int64_t n) {
    pf::ColourBalance(buf, n, 4, range(0), range(1), range(2), Trunc(call.p4() - 50));
  });
}

void Duotone(const FilterCall& call) {
  uint8_t colour[3];
  core::HSLToRGB(3.6 * call.p1(), 0.5, 0.5, colour[0], colour[1], colour[2]);
  OnLayer([&](uint8_t* buf, int64_t n) { pf::Duotone(buf, n, 4, colour); });
}

void Vibrance(const FilterCall& call) {
  Refresh();
  uint8_t* s = Src32();
  if (s == nullptr) return;
  Premultiply(s);
  pf::Vibrance(s, PagePixels(), 4, call.p1() * 0.2 - 10);
  Unpremultiply(s);
  WriteThroughSelection(s);
}

void Negative(const FilterCall&) {
  pf::Lut lut;
  pf::InvertLut(lut);
  ColourLut24(lut);
}

void Posterize(const FilterCall&) {
  pf::Lut lut;
  pf::PosterizeLut(lut);
  ColourLut24(lut);
}

void Solarize(const FilterCall&) {
  pf::Lut lut;
  pf::SolarizeLut(lut);
  ColourLut24(lut);
}

void Threshold(const FilterCall& call) {
  pf::Lut lut;
  pf::ThresholdLut(Trunc(call.p1() * 2.55), Trunc(call.p2() * 2.55), lut);
  ColourLut(lut);
}

void Tint(const FilterCall& call) {
  const int32_t amount = Trunc(3.6 * call.p1() - 180);
  OnLayer([&](uint8_t* buf, int64_t n) { pf::Tint(buf, n, 4, amount); });
}

void WatercolorTint(const FilterCall& call) {
  const int32_t mode = (call.f[0] == 1 ? 1 : 0) + (call.f[1] == 1 ? 2 : 0);
  Rgb24([&](const uint8_t* src, uint8_t* dst) {
    return pf::WatercolorTint(src, PageW(), PageH(), dst, call.p1() * 0.01, mode);
  });
}

}  // namespace crv::processing::catalogue
