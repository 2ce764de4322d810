// The effect-library distortions and pattern tiles of the catalogue: the
// values each name derives reach its effect, the alpha moves exactly as the
// effect moves a plane, and the pattern tiles repeat, are opaque and cache
// their script.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "platform/effects/effects.h"
#include "processing/catalogue/pattern_tile.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue_fixture.h"

namespace {

using crv::Engine;
using crv::test::CallArgs;
using crv::test::RunFilter;
namespace cat = crv::processing::catalogue;
namespace fx = crv::platform::effects;

struct SlotValue {
  int32_t slot, value;
};

void ApplyEffect(int32_t id, const std::vector<SlotValue>& values, std::vector<uint8_t>& img,
                 int32_t w, int32_t h) {
  fx::EffectChain chain;
  ASSERT_TRUE(chain.AddEffect(id));
  for (const SlotValue& v : values) ASSERT_TRUE(chain.SetEffectValue(0, v.slot, v.value));
  ASSERT_TRUE(chain.ExecuteOnImage(img.data(), w, h));
}

CallArgs Args(std::array<int32_t, 6> s, int32_t seed = 1, std::array<int32_t, 6> f = {},
              int32_t option = 0) {
  CallArgs a;
  a.seed = seed, a.s = s, a.f = f, a.option = option;
  return a;
}

struct NameCase {
  const char* name;
  bool plain;  // else premultiplied
  CallArgs args;
  int32_t id;
  std::vector<SlotValue> values;  // worked out by hand from the sliders on a 24 x 16 page
};

const std::vector<NameCase>& Cases() {
  static const std::vector<NameCase> cases = {
      // 3 = trunc(60 * 7.2 - 360), 4 = 40, 5 = 80, 7 = f1
      {"Twirl", false, Args({600, 400, 800}, 1, {1}), 6, {{3, 72}, {4, 40}, {5, 80}, {7, 1}}},
      // 2.4, 3.2, 30 / 3, 40 / 3, 24 * 0.5 - 1, 16 * 0.6 - 1
      {"Sine Distortion",
       false,
       Args({100, 200, 300, 400, 500, 600}),
       13,
       {{3, 2}, {4, 3}, {5, 10}, {6, 13}, {7, 11}, {8, 8}, {9, 0}}},
      {"Kaleidoscope", false, Args({500, 500, 120}), 49, {{3, 12}, {4, 8}, {5, 4}, {6, 0}}},
      {"Scratch",
       true,
       Args({500, 100, 300}, 77, {1, 1}),
       56,
       {{3, 77}, {4, 50}, {5, 40}, {6, 108}, {7, 1}, {9, 1}}},
      {"Waves", false, Args({50, 20, 250}), 16, {{3, 50}, {4, 10}, {6, 90}, {5, 0}}},
      {"Divider", true, Args({30, 250}), 17, {{3, 3}, {4, 25}}},
      {"Carpet", true, Args({300, 400}), 18, {{3, 150}, {4, 200}}},
      {"Glass", true, Args({200, 200}, 5), 39, {{3, 5}, {4, 200}, {5, 5}}},
      {"Voxel", true, Args({0}), 22, {{3, 4}}},
      {"Zoom", false, Args({150, 650, 350}, 1, {1}), 50, {{3, 151}, {4, 300}, {5, -300}, {7, 1}}},
      {"Tilt", false, Args({700, 350}), 54, {{3, 400}, {4, -300}}},
      {"Seamless", true, Args({800}), 52, {{3, 240}}},
      // 3 = trunc(60 * 7.2 - 360), 4 = 15 * 10
      {"Rotate", false, Args({600, 150}), 51, {{3, 72}, {4, 150}}},
  };
  return cases;
}

using Distortions = crv::test::CataloguePage;

// EffectAlphaPass: the result's alpha is the effect run on the alpha plane
// alone (with the premultiply round trip's 254 -> 255); the plain names'
// colours are the effect run on the layer itself.
TEST_F(Distortions, AlphaIsTheEffectOfTheAlphaPlane) {
  const auto page = Layer();
  for (const NameCase& c : Cases()) {
    SetLayer(page);
    ASSERT_EQ(RunFilter(c.name, c.args), 1);
    const auto out = Layer();
    EXPECT_NE(out, page) << c.name << " changed nothing";
    std::vector<uint8_t> plane(page.size(), 0);
    for (size_t i = 0; i < page.size(); i += 4) plane[i] = page[i + 3];
    ApplyEffect(c.id, c.values, plane, W, H);
    auto whole = page;
    ApplyEffect(c.id, c.values, whole, W, H);
    for (size_t i = 0; i < page.size(); i += 4) {
      const int alpha = !c.plain && plane[i] == 254 ? 255 : plane[i];
      ASSERT_EQ(out[i + 3], alpha) << c.name << " pixel " << i / 4;
      if (c.plain && alpha > 0)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(out[i + k], whole[i + k]) << c.name << " " << i / 4;
    }
  }
}

// Effects that move every byte alike run once, byte 3 carrying the alpha, and
// skip the reorders: the same bytes as the reorders and both passes.
TEST_F(Distortions, OnePassGivesTheBytesOfBothPasses) {
  MakePage(37, 23, 9);  // odd sizes, alphas 0, 254 and in between
  const auto page = Layer();
  std::vector<std::pair<const char*, CallArgs>> calls;
  for (const NameCase& c : Cases()) calls.push_back({c.name, c.args});
  calls.push_back({"Maximum", Args({300})});
  calls.push_back({"Minimum", Args({300})});
  for (const auto& [name, args] : calls) {
    SetLayer(page);
    ASSERT_EQ(RunFilter(name, args), 1);
    const auto onePass = Layer();
    SetLayer(page);
    cat::SetGeneralAlphaPassForTesting(true);
    const int32_t done = RunFilter(name, args);
    cat::SetGeneralAlphaPassForTesting(false);
    ASSERT_EQ(done, 1);
    EXPECT_NE(onePass, page) << name << " changed nothing";
    EXPECT_EQ(onePass, Layer()) << name;
  }
}

TEST_F(Distortions, SeededNamesRepeatTheirSeed) {
  const auto page = Layer();
  for (const char* name : {"Glass", "Scratch", "Patternizer"}) {
    std::vector<uint8_t> runs[3];
    const int32_t seeds[3] = {321, 321, 20000};
    for (int i = 0; i < 3; ++i) {
      SetLayer(page);
      ASSERT_EQ(RunFilter(name, Args({400, 300, 500, 500, 500, 1000}, seeds[i])), 1);
      runs[i] = Layer();
    }
    EXPECT_EQ(runs[0], runs[1]) << name;
    EXPECT_NE(runs[0], runs[2]) << name;
  }
}

TEST_F(Distortions, LowSlidersAreGuarded) {
  // Kaleidoscope below s3 = 30 has no segments, Waves at s2 = 0 no
  // wavelength, Voxel its smallest block: none of them fails or hangs, and
  // the first two keep the image (up to the premultiply round trip).
  const auto page = Layer();
  for (const char* name : {"Kaleidoscope", "Waves"}) {
    SetLayer(page);
    ASSERT_EQ(RunFilter(name, Args({500, 0, 20})), 1);
    const auto out = Layer();
    for (size_t i = 0; i < page.size(); i += 4)
      ASSERT_EQ(out[i + 3], page[i + 3] == 254 ? 255 : page[i + 3]) << name;
  }
  for (const char* name : {"Glass", "Carpet", "Divider", "Twirl", "Scratch", "Seamless"}) {
    SetLayer(page);
    EXPECT_EQ(RunFilter(name, Args({})), 1) << name;
  }
}

TEST(PatternCentre, SixtyFourBitsReducedIntoTheTile) {
  struct Case {
    int32_t seed, tw, th, x, y;
  } cases[] = {
      {32767, 10, 10, 0, 0},                // i = 100, reduced to 0
      {16384, 10, 20, 0, 5},                // i = trunc(100.003) = 100: 100 mod 10, 100 div 20
      {16384, 24, 16, 0, 12},               // i = trunc(192.006) = 192
      {-16384, 10, 20, 0, 5},               // i = -100, reduced to 100
      {1000, 7, 3, 0, 0},                   // i = trunc(0.641) = 0
      {INT32_MAX, 10000, 10000, 3051, 0},   // i = 6553800003051, reduced to 3051
      {INT32_MIN, 16384, 16384, 0, 16383},  // i = -17592722931712, reduced to 16383 * 16384
  };
  for (const Case& c : cases) {
    const cat::TileCentre got = cat::PatternCentre(c.seed, c.tw, c.th);
    EXPECT_EQ(got.x, c.x) << c.seed;
    EXPECT_EQ(got.y, c.y) << c.seed;
  }
}

using Patterns = crv::test::CataloguePage;

std::vector<uint8_t> Opaque(std::vector<uint8_t> px) {
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  return px;
}

TEST_F(Patterns, PatternizerWholePageIsItsKaleidoscopeAndOpaque) {
  const auto page = Opaque(Layer());
  SetLayer(page);
  // s6 = 1000: the tile is the page; s4 = s5 = 500: no rotation, no tilt;
  // only the kaleidoscope, centre (0, 12) for seed 16384, one mirrored segment.
  ASSERT_EQ(RunFilter("Patternizer", Args({0, 0, 0, 500, 500, 1000}, 16384)), 1);
  auto expected = page;
  ApplyEffect(49, {{3, 0}, {4, 12}, {5, 1}, {6, 0}}, expected, W, H);
  EXPECT_EQ(Layer(), expected);
}

TEST_F(Patterns, PatternizerRepeatsAReducedTile) {
  // s6 = 500 on 24 x 16: a tile of 12 x 8 with waves, sine, twirl and the
  // kaleidoscope, all clamped at the edges, so an opaque page gives an
  // opaque tile that hides the page under it.
  SetLayer(Opaque(Layer()));
  ASSERT_EQ(RunFilter("Patternizer", Args({300, 300, 300, 500, 500, 500}, 9, {1, 1})), 1);
  const auto out = Layer();
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const size_t i = (size_t(y) * W + x) * 4;
      ASSERT_EQ(out[i + 3], 255);
      const size_t j = (size_t(y % 8) * W + x % 12) * 4;
      for (int k = 0; k < 4; ++k) ASSERT_EQ(out[i + k], out[j + k]) << x << "," << y;
    }
}

TEST_F(Patterns, PatternizerKeepsThePageTileWithoutRoomForTheSmallOne) {
  const auto page = Layer();
  ASSERT_EQ(RunFilter("Patternizer", Args({0, 300, 0, 500, 500, 1000}, 3)), 1);
  const auto whole = Layer();
  // s6 = 500 asks for a 12 x 8 tile (384 bytes); refusing it keeps the page.
  SetLayer(page);
  crv::core::SetAllocFailHook([](size_t bytes) { return bytes == 12 * 8 * 4; });
  ASSERT_EQ(RunFilter("Patternizer", Args({0, 300, 0, 500, 500, 500}, 3)), 1);
  crv::core::SetAllocFailHook({});
  EXPECT_EQ(Layer(), whole);
  SetLayer(page);
  ASSERT_EQ(RunFilter("Patternizer", Args({0, 300, 0, 500, 500, 500}, 3)), 1);
  EXPECT_NE(Layer(), whole);  // with room, the small tile repeats
}

class PatternExplorer : public crv::test::CataloguePage {
 protected:
  void TearDown() override {
    Engine().processing.patternCache = {};
    for (const std::string& p : files_) std::remove(p.c_str());
    CataloguePage::TearDown();
  }
  std::string Script(const char* name, int32_t seed) {
    const std::string path = ::testing::TempDir() + "/pattern_explorer_" + name + ".effects";
    std::ofstream(path) << "corvane-effects 1\nsize 6 4\neffect 21\nvalue 3 " << seed
                        << "\nvalue 14 1\n";
    files_.push_back(path);
    return path;
  }
  std::vector<uint8_t> Run(const std::string& path) {
    CallArgs a = Args({0, 0, 0, 500, 500, 1000});
    a.path = path.c_str();
    EXPECT_EQ(RunFilter("Pattern Explorer", a), 1);
    return Layer();
  }

 private:
  std::vector<std::string> files_;
};

TEST_F(PatternExplorer, CachesByPathAndRefusesOverLongPaths) {
  const auto page = Layer();
  // No cached tile and no script: nothing is written.
  EXPECT_EQ(Run(""), page);
  const std::string a = Script("a", 1);
  const auto first = Run(a);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(first[(size_t(y) * W + x) * 4 + k], first[(size_t(y % 4) * W + x % 6) * 4 + k]);
  EXPECT_EQ(first[3], 255);
  // The same path again: the cache answers, the changed file is not read.
  Script("a", 2);
  SetLayer(page);
  EXPECT_EQ(Run(a), first);
  // A new path renders its script.
  const std::string b = Script("b", 3);
  SetLayer(page);
  const auto second = Run(b);
  EXPECT_NE(second, first);
  // An over-long path or a missing file keeps the cached tile, which is tiled again.
  SetLayer(page);
  EXPECT_EQ(Run(std::string(1100, 'x')), second);
  EXPECT_EQ(Engine().processing.patternCache.path, b);
  SetLayer(page);
  EXPECT_EQ(Run(::testing::TempDir() + "/no_such.effects"), second);
}

}  // namespace
