// The effect-library distortions: each name one effect run through
// EffectAlphaPass, the alpha plane moving exactly as the colours do.
#include <algorithm>

#include "processing/catalogue/pipelines.h"
#include "processing/catalogue/recipes.h"

namespace crv::processing::catalogue {
namespace {

// Turns the sliders, flags, option and seed of a call into the numbered values of one effect. Each
// recipe is a single EffectAlphaPass call made of an effect number, pairs of value number and
// value, and a fill choice. The first number of a pair says where its value goes, so the pairs
// belong to that one effect and can't be carried over to another.
constexpr AlphaPassFill kPremultiplied = AlphaPassFill::kPremultiplied;
constexpr AlphaPassFill kPlain = AlphaPassFill::kPlain;

}  // namespace

void Twirl(const FilterCall& c) {
  // Slider 1 is centred on 50: 0 gives -360, 50 gives 0 and 100 gives 360. Sliders 2 and 3 are
  // raised to at least 1, so neither sends 0.
  EffectAlphaPass(6,
                  {{3, Trunc(c.p1() * 7.2 - 360)},
                   {4, Trunc(std::max(c.p2(), 1.0))},
                   {5, Trunc(std::max(c.p3(), 1.0))},
                   {7, c.f[0]}},
                  kPremultiplied);
}

void SineDistortion(const FilterCall& c) {
  const double w = c.width, h = c.height;
  // Sliders 1 and 5 are percentages of the page width, 2 and 6 of its height. The last two lose
  // one: with w = 800, slider 5 at 50 gives 400 - 1 = 399, and at 0 it gives -1.
  EffectAlphaPass(13,
                  {{3, Trunc(w * 0.01 * c.p1())},
                   {4, Trunc(h * 0.01 * c.p2())},
                   {5, Trunc(c.p3() / 3)},
                   {6, Trunc(c.p4() / 3)},
                   {7, Trunc(w * 0.01 * c.p5() - 1)},
                   {8, Trunc(h * 0.01 * c.p6() - 1)},
                   {9, c.f[0]}},
                  kPremultiplied);
}

void Kaleidoscope(const FilterCall& c) {
  EffectAlphaPass(49,
                  {{3, Trunc(c.width * 0.01 * c.p1())},
                   {4, Trunc(c.height * 0.01 * c.p2())},
                   {5, Trunc(c.p3() / 3)},
                   {6, c.option}},
                  kPremultiplied);
}

void Scratch(const FilterCall& c) {
  EffectAlphaPass(56,
                  {{3, c.seed},
                   {4, Trunc(c.p1())},
                   {5, Trunc(c.p2() * 4)},
                   {6, Trunc(c.p3() * 3.6)},
                   {7, c.f[0]},
                   {9, c.f[1]}},
                  kPlain);
}

void Waves(const FilterCall& c) {
  EffectAlphaPass(
      16, {{3, Trunc(c.p1() * 10)}, {4, Trunc(c.p2() * 5)}, {6, Trunc(c.p3() * 3.6)}, {5, c.f[0]}},
      kPremultiplied);
}

void Divider(const FilterCall& c) {
  EffectAlphaPass(17, {{3, Trunc(c.p1())}, {4, Trunc(c.p2())}}, kPlain);
}

void Carpet(const FilterCall& c) {
  EffectAlphaPass(18, {{3, Trunc(c.p1() * 5)}, {4, Trunc(c.p2() * 5)}}, kPlain);
}

void Glass(const FilterCall& c) {
  EffectAlphaPass(39, {{3, c.seed}, {4, Trunc(c.p1() * 10)}, {5, Trunc(c.p2() * 0.25)}}, kPlain);
}

void Voxel(const FilterCall& c) { EffectAlphaPass(22, {{3, Trunc(c.p1() + 4)}}, kPlain); }

void Zoom(const FilterCall& c) {
  // Sliders 2 and 3 are centred: 0 gives -1000, 50 gives 0 and 100 gives 1000.
  EffectAlphaPass(50,
                  {{3, Trunc(c.p1() * 10 + 1)},
                   {4, Trunc(c.p2() * 20 - 1000)},
                   {5, Trunc(c.p3() * 20 - 1000)},
                   {7, c.f[0]}},
                  kPremultiplied);
}

void Tilt(const FilterCall& c) {
  EffectAlphaPass(54, {{3, Trunc(c.p1() * 20 - 1000)}, {4, Trunc(c.p2() * 20 - 1000)}},
                  kPremultiplied);
}

void Seamless(const FilterCall& c) { EffectAlphaPass(52, {{3, Trunc(c.p1() * 3)}}, kPlain); }

}  // namespace crv::processing::catalogue
