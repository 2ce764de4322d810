// The colour, tone, noise and media names through the catalogue: colour names
// leave alpha alone and do change colours, neutral sliders give the layer
// back, hand-worked pixels for the exact formulas, the guarded settings, and
// seeds that repeat on any thread count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "processing/catalogue_fixture.h"

namespace {

using crv::test::CallArgs;
using crv::test::RunFilter;
using ToneRecipes = crv::test::CataloguePage;

// Built by a lambda that runs once, so the fields can be set one by one and the object still be
// const. The sliders stay away from 500, where names such as Gamma and Tint give the layer back
// unchanged.
const CallArgs kArgs = [] {
  CallArgs a;
  a.seed = 321;
  a.s = {300, 650, 450, 700, 200, 850};
  a.option = 1;
  a.variant = 2;
  a.f = {1, 0, 1, 0, 0, 0};
  a.r = 210, a.g = 120, a.b = 40;
  return a;
}();

// Entries left out of a braced list are 0, so With({500}) also sets the other five sliders to 0
// and switches all six flags off. The seed is a fixed 5 because seed 0 would draw a new one on
// each call.
CallArgs With(std::array<int32_t, 6> s, std::array<int32_t, 6> f = {}) {
  CallArgs a;
  a.seed = 5;
  a.s = s;
  a.f = f;
  return a;
}

// Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
std::vector<uint8_t> Alphas(const std::vector<uint8_t>& px) {
  std::vector<uint8_t> a;
  for (size_t i = 3; i < px.size(); i += 4) a.push_back(px[i]);
  return a;
}

TEST_F(ToneRecipes, ColourNamesChangeColoursAndKeepAlpha) {
  const char* const names[] = {"Brightness and Contrast",
                               "Levels",
                               "Gamma",
                               "Histogram Equalize",
                               "Histogram Stretch",
                               "Histogram Equalize PHASED OUT",
                               "Histogram Stretch PHASED OUT",
                               "Brightness Histogram Stretch HSL",
                               "Colorize",
                               "Adjust Color Balance",
                               "Duotone",
                               "Negative",
                               "Posterize",
                               "Solarize",
                               "Threshold",
                               "Tint",
                               "Watercolor Tint",
                               "Halftone",
                               "Color Noise",
                               "Hugo Noise",
                               "Perlin Noise",
                               "Fingerprint",
                               "Oil Paint",
                               "Stipple",
                               "Crackle",
                               "Scribble",
                               "Deinterlace"};
  for (const char* name : names) {
    // A new page for each name keeps one filter's result from becoming the next one's input.
    MakePage(64, 48);
    const std::vector<uint8_t> before = Layer();
    ASSERT_EQ(RunFilter(name, kArgs), 1) << name;
    const std::vector<uint8_t> after = Layer();
    EXPECT_NE(after, before) << name;
    // Deinterlace has to change the layer like the others, but its alpha is left unchecked.
    if (std::string(name) != "Deinterlace") EXPECT_EQ(Alphas(after), Alphas(before)) << name;
  }
}

TEST_F(ToneRecipes, NeutralSlidersGiveTheLayerBack) {
  // Neutral means different things here: a slider in the middle at 500, flags that select nothing
  // whatever the sliders say, or a block too small to merge pixels. The layer must come back byte
  // for byte.
  const struct {
    const char* name;
    CallArgs args;
  } cases[] = {
      {"Brightness and Contrast", With({500, 500})},
      {"Gamma", With({500})},
      {"Tint", With({500})},
      {"Adjust Color Balance", With({900, 100, 700, 800})},  // no range flag
      {"Levels", With({0, 1000, 0, 1000})},                  // no channel flag
      {"Mosaic", With({39})},                                // a block of 1
  };
  for (const auto& c : cases) {
    MakePage(24, 16);
    const std::vector<uint8_t> before = Layer();
    ASSERT_EQ(RunFilter(c.name, c.args), 1) << c.name;
    EXPECT_EQ(Layer(), before) << c.name;
  }
}

TEST_F(ToneRecipes, LevelsWorkedPixels) {
  // Fills the whole layer with one colour, so the pixel read back stands for all of them. Green 60
  // and blue 70 are there to show whether an adjustment of red leaks into the other channels.
  const auto levelsOfRed = [&](uint8_t red, const CallArgs& args) {
    std::vector<uint8_t> px(size_t(W) * H * 4);
    for (size_t i = 0; i < px.size(); i += 4)
      px[i] = red, px[i + 1] = 60, px[i + 2] = 70, px[i + 3] = 255;
    SetLayer(px);
    RunFilter("Levels", args);
    return LayerAt(3, 2);
  };
  // Red only; points 0 and trunc(100 * 2.559) = 255; output 0..255.
  const CallArgs full = With({0, 1000, 0, 1000}, {1});
  // Even the full range is not an exact identity: red 200 comes back as 199, while green and blue,
  // whose flags are off, stay as they were.
  EXPECT_EQ(levelsOfRed(200, full), (std::array<int, 4>{199, 60, 70, 255}));
  // Black point trunc(40 * 2.559) = 102 above white point trunc(20 * 2.559) = 51:
  // a hard threshold at the black point.
  const CallArgs crossed = With({400, 200, 0, 1000}, {1});
  EXPECT_EQ(levelsOfRed(101, crossed)[0], 0);
  // The threshold includes the black point itself: 101 gives 0 and 102 already gives 255.
  EXPECT_EQ(levelsOfRed(102, crossed)[0], 255);
  // Equal points divide nothing.
  EXPECT_EQ(levelsOfRed(30, With({300, 300, 0, 1000}, {1}))[0], 0);
  // Output range trunc(20 * 2.559) = 51 .. 255 on red 0: 51.
  EXPECT_EQ(levelsOfRed(0, With({0, 1000, 200, 1000}, {1}))[0], 51);
}

TEST_F(ToneRecipes, PointNamesWorkedPixels) {
  std::vector<uint8_t> px(size_t(W) * H * 4);
  // The three channels differ so that one pixel tests several branches: 200 is in the upper half
  // of the range, 100 is just below the Threshold limit of 101, and 20 is near black. Alpha 128
  // must survive each case.
  for (size_t i = 0; i < px.size(); i += 4)
    px[i] = 200, px[i + 1] = 100, px[i + 2] = 20, px[i + 3] = 128;
  // Negative gives 255 - 200 = 55, and Solarize does the same to 200 but leaves 100 and 20 alone.
  // The Posterize values fit four input bands of 64 with outputs 85 apart: 200 is in the last band
  // and gives 255, 100 in the second gives 85, 20 in the first gives 0. Threshold works per
  // channel: with limits 101 and 229 only 200 passes, while a lower limit of 0 lets all three
  // through.
  const struct {
    const char* name;
    CallArgs args;
    std::array<int, 4> pixel;
  } cases[] = {
      {"Negative", With({}), {55, 155, 235, 128}},
      {"Solarize", With({}), {55, 100, 20, 128}},
      {"Posterize", With({}), {255, 85, 0, 128}},
      // trunc(40 * 2.55) = 101 (40 * 2.55 is just under 102) .. trunc(90 * 2.55) = 229
      {"Threshold", With({400, 900}), {255, 0, 0, 128}},
      {"Threshold", With({0, 900}), {255, 255, 255, 128}},
      // Brightness 0.2: + 51
      {"Brightness and Contrast", With({600, 500}), {251, 151, 71, 128}},
  };
  for (const auto& c : cases) {
    // Reloads the pixel for each case, since the previous filter has overwritten the layer.
    SetLayer(px);
    ASSERT_EQ(RunFilter(c.name, c.args), 1);
    EXPECT_EQ(LayerAt(5, 5), c.pixel) << c.name;
  }
}

TEST_F(ToneRecipes, SeededNamesRepeatAndSeedZeroVaries) {
  const char* const names[] = {"Add Gaussian Noise",
                               "Add Negative Exponential Noise",
                               "Add Rayleigh Noise",
                               "Add Uniform Noise",
                               "Pointillism",
                               "Color Noise",
                               "Hugo Noise",
                               "Perlin Noise",
                               "Stipple",
                               "Crackle",
                               "Scribble",
                               "Watercolor and Ink"};
  CallArgs args = kArgs;
  args.option = 0;  // the noise names merge in Normal mode
  args.s[1] = 1000;
  for (const char* name : names) {
    // Makes the page anew on each run, so two results are comparable only because MakePage gives
    // the same content for the same size. The thread count is set before the filter runs and stays
    // set afterwards.
    const auto run = [&](int32_t seed, int32_t threads) {
      CRV_SetThreadCount(threads);
      MakePage(40, 90);
      args.seed = seed;
      RunFilter(name, args);
      return Layer();
    };
    const std::vector<uint8_t> one = run(77, 1);
    // Holds only if the random values a pixel gets do not depend on which thread handles it or on
    // how many threads there are.
    EXPECT_EQ(run(77, 4), one) << name;
    EXPECT_NE(run(78, 4), one) << name;
    // Each run with seed 0 draws its own seed. Three runs are compared, and the check fails only
    // when all three agree, so a single chance repeat between two draws does not break the test.
    const std::vector<uint8_t> a = run(0, 0), b = run(0, 0), c = run(0, 0);
    EXPECT_FALSE(a == b && b == c) << name;
  }
  CRV_SetThreadCount(0);
}

}  // namespace
