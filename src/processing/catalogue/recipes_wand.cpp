// The filters the wand runs, with the values each passes.
#include <algorithm>
#include <iterator>

#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {
namespace {

using platform::magick::WandFilter;
using platform::magick::WandFilterArgs;

// A radius or sigma from a slider far outside the dialog's range would make
// the wand build a kernel larger than the page for nothing: it is held to
// twice the page's longer side.
double Held(double v) {
  const double limit = 2.0 * std::max(PageW(), PageH());
  return std::clamp(v, -limit, limit);
}

// radius p1, sigma p1 + (p2 - 50) * 0.1
WandFilterArgs RadiusSigma(const FilterCall& call) {
  return {.a = Held(call.p1()), .b = Held(call.p1() + (call.p2() - 50) * 0.1)};
}

}  // namespace

void Normalize(const FilterCall&) { Wand(WandFilter::kNormalize, {}); }

// The midpoint 10 is in the wand's quantum units, so the curve sits near black.
void SigmoidalContrast(const FilterCall& call) {
  Wand(WandFilter::kSigmoidalContrast, {.a = call.p1() * 0.2, .b = 10.0, .flag = call.f[0] == 1});
}

void Darkness(const FilterCall& call) {
  Wand(WandFilter::kBlueShift, {.a = 1.0 - call.p1() * 0.01});
}

void ReduceColors(const FilterCall& call) {
  constexpr uint32_t kColours[] = {2, 3, 4, 8, 16, 32, 64, 128, 256};
  const bool known = call.option >= 0 && call.option < int32_t(std::size(kColours));
  Wand(WandFilter::kQuantize,
       {.flag = call.f[0] == 1, .count = known ? kColours[call.option] : 4u});
}

void Charcoal2(const FilterCall& call) {
  Wand(WandFilter::kCharcoal, {.a = Held(0.04 * call.p1()), .b = Held(0.04 * call.p2())});
}

void HazeBlur(const FilterCall& call) { Wand(WandFilter::kAdaptiveBlur, RadiusSigma(call)); }

void Denoise(const FilterCall&) { Wand(WandFilter::kEnhance, {}); }

void AdaptiveSharpen(const FilterCall& call) {
  Wand(WandFilter::kAdaptiveSharpen, RadiusSigma(call));
}

void Emboss4(const FilterCall& call) {
  Wand(WandFilter::kShade, {.a = 3.6 * call.p1(), .b = call.p2(), .flag = true});
}

}  // namespace crv::processing::catalogue
