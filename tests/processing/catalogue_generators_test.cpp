// The drawn generators, the relief names and the script-file families as the
// catalogue runs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/rng.h"
#include "corvane.h"
#include "interchange/new_rgba.h"
#include "platform/clipboard/clipboard.h"
#include "platform/effects/effects.h"
#include "processing/catalogue/script_texture.h"
#include "processing/catalogue_fixture.h"
#include "support/xvfb.h"

namespace {

using crv::Engine;
using crv::test::CallArgs;
using crv::test::RunFilter;
namespace fx = crv::platform::effects;
namespace cat = crv::processing::catalogue;

class Generators : public crv::test::CataloguePage {
 protected:
  // One file per test: ctest runs the tests of this suite side by side.
  std::string script = ::testing::TempDir() + "/generators_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".effects";
  void TearDown() override {
    std::remove(script.c_str());
    CataloguePage::TearDown();
  }
  void WriteScript(const std::string& body) {
    std::ofstream(script) << "corvane-effects 1\n" << body;
  }
  // An opaque page in one colour, so layer reads round-trip exactly.
  void Opaque(int32_t w, int32_t h) {
    MakePage(w, h);
    std::vector<uint8_t> px(size_t(w) * h * 4, 60);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    SetLayer(px);
  }
  // The effect run directly on the layer as it stands, in R, G, B, A order.
  std::vector<uint8_t> Direct(int32_t id, const std::vector<std::pair<int32_t, int32_t>>& values) {
    std::vector<uint8_t> px = Layer();
    for (size_t i = 0; i < px.size(); i += 4) std::swap(px[i], px[i + 2]);
    fx::EffectChain chain;
    EXPECT_TRUE(chain.AddEffect(id));
    for (const auto& [slot, value] : values) chain.SetEffectValue(0, slot, value);
    EXPECT_TRUE(chain.ExecuteOnImage(px.data(), W, H));
    for (size_t i = 0; i < px.size(); i += 4) std::swap(px[i], px[i + 2]);
    return px;
  }
};

// "Lines" passes trunc(GeneratorDensity * p1) as its count: density 1 on a
// 100 x 100 page, 200 on 2000 x 1000; "Points" uses GeneratorDensity1000,
// 2000 on the larger page.
TEST_F(Generators, CountsScaleWithThePagesDensity) {
  struct Case {
    const char* name;
    int32_t id, w, h, s1, count;
  };
  const Case cases[] = {
      {"Lines", 1, 100, 100, 500, 50},
      {"Lines", 1, 2000, 1000, 10, 200},
      {"Points", 43, 2000, 1000, 10, 2000},
  };
  for (const Case& c : cases) {
    Opaque(c.w, c.h);
    CallArgs a;
    a.seed = 9, a.s = {c.s1, 0, 0, 0, 0, 0}, a.option = 1, a.variant = 1;
    a.r = 200, a.g = 30, a.b = 90;
    const auto direct = [&](int32_t count) {
      if (c.id == 1)
        return Direct(1, {{14, 0},
                          {3, 9},
                          {4, count},
                          {5, 0},
                          {18, 0},
                          {6, 0},
                          {7, 0},
                          {17, 0},
                          {15, 0},
                          {16, 0},
                          {8, 200},
                          {9, 30},
                          {10, 90}});
      return Direct(
          43, {{12, 0}, {3, 9}, {4, count}, {5, 0}, {14, 0}, {13, 0}, {6, 200}, {7, 30}, {8, 90}});
    };
    const std::vector<uint8_t> expected = direct(c.count), wrong = direct(c.count + 1);
    RunFilter(c.name, a);
    const std::vector<uint8_t> got = Layer();
    EXPECT_EQ(got, expected) << c.name << " " << c.w;
    EXPECT_NE(got, wrong) << c.name << " " << c.w;
  }
}

// With option 0 the ink is white whatever rgb says: a replaced sine plasma
// is then grey everywhere; with option 1 it takes the colour.
TEST_F(Generators, OptionZeroDrawsWhite) {
  CallArgs a;
  a.s = {300, 200, 100, 400, 0, 0}, a.r = 200, a.g = 10, a.b = 10;
  RunFilter("Sine Plasma", a);
  std::vector<uint8_t> px = Layer();
  int32_t bright = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    ASSERT_EQ(px[i], px[i + 1]);
    ASSERT_EQ(px[i], px[i + 2]);
    bright += px[i] > 128;
  }
  EXPECT_GT(bright, 0);
  MakePage(W, H);
  a.option = 1;
  RunFilter("Sine Plasma", a);
  px = Layer();
  bool coloured = false;
  for (size_t i = 0; i < px.size(); i += 4) coloured |= px[i] > px[i + 1];
  EXPECT_TRUE(coloured);
}

// Variant 0 reaches the library as style 12 (replace: every alpha 255),
// variant 1 as style 0 (normal: alphas kept).
TEST_F(Generators, VariantsAreRenumberedAsStyles) {
  const std::vector<uint8_t> before = Layer();
  CallArgs a;
  a.s = {300, 200, 100, 400, 0, 0};
  RunFilter("Fractal Plasma", a);
  for (size_t i = 3; i < before.size(); i += 4) ASSERT_EQ(Layer()[i], 255) << i;
  MakePage(W, H);
  a.variant = 1;
  RunFilter("Fractal Plasma", a);
  const std::vector<uint8_t> normal = Layer();
  for (size_t i = 3; i < before.size(); i += 4) ASSERT_EQ(normal[i], before[i]) << i;
  EXPECT_NE(normal, before);
}

TEST_F(Generators, SeedsRepeat) {
  for (const char* name : {"Lines", "Circles", "Worms", "Trees", "Blobs", "Fibers"}) {
    CallArgs a;
    a.seed = 77, a.s = {500, 50, 300, 300, 300, 300}, a.variant = 1;
    MakePage(W, H);
    RunFilter(name, a);
    const std::vector<uint8_t> first = Layer();
    MakePage(W, H);
    RunFilter(name, a);
    EXPECT_EQ(Layer(), first) << name;
    MakePage(W, H);
    a.seed = 78;
    RunFilter(name, a);
    EXPECT_NE(Layer(), first) << name;
  }
}

// The script renders B, G, R, A; every family's tile is R, G, B, A.
TEST_F(Generators, ScriptTexturesKeepRedRed) {
  WriteScript("size 6 6\nbackground 255 0 0 255\n");
  cat::TextureTile t;
  ASSERT_TRUE(cat::ScriptTexture(script.c_str(), 1.0, false, t));
  EXPECT_EQ(t.width, 6);
  ASSERT_GE(t.rgba.size(), 4u);
  EXPECT_EQ(t.rgba[0], 255);
  EXPECT_EQ(t.rgba[2], 0);
  ASSERT_TRUE(cat::ScriptTexture(script.c_str(), 0.1, true, t));  // inverted, at least 4 x 4
  EXPECT_EQ(t.width, 4);
  EXPECT_EQ(t.rgba[0], 0);
  EXPECT_EQ(t.rgba[1], 255);
  EXPECT_FALSE(cat::ScriptTexture((script + ".missing").c_str(), 1.0, false, t));
  EXPECT_TRUE(t.rgba.empty());
}

TEST_F(Generators, TexturizeBumpNeverChangesAlpha) {
  WriteScript("size 8 8\neffect 5\nvalue 3 5\n");
  const std::vector<uint8_t> before = Layer();
  CallArgs a;
  a.s = {600, 300, 700, 800, 0, 0}, a.path = script.c_str();
  for (int32_t flag : {0, 1}) {
    a.f = {flag, flag, 0, 0, 0, 0};
    SetLayer(before);
    RunFilter("Texturize Bump Material", a);
    const std::vector<uint8_t> after = Layer();
    EXPECT_NE(after, before) << flag;
    for (size_t i = 3; i < before.size(); i += 4) ASSERT_EQ(after[i], before[i]) << i;
  }
}

TEST_F(Generators, FiveNamesOfAFamilyAgree) {
  WriteScript("size 10 7\neffect 5\nvalue 3 5\n");
  const char* groups[] = {"Material", "Nature", "Surface", "Other", "Utility"};
  for (const char* family : {"Backgrounds", "Texturize Emboss", "Texturize Bump"}) {
    std::vector<uint8_t> first;
    for (const char* group : groups) {
      MakePage(W, H);
      CallArgs a;
      a.seed = 3, a.s = {600, 500, 700, 800, 500, 0}, a.path = script.c_str();
      RunFilter((std::string(family) + " " + group).c_str(), a);
      if (first.empty()) {
        first = Layer();
        MakePage(W, H);
        EXPECT_NE(first, Layer()) << family;
      } else {
        EXPECT_EQ(Layer(), first) << family << " " << group;
      }
    }
  }
}

// A script that cannot be read leaves the layer as it was.
TEST_F(Generators, FamiliesWriteNothingWithoutAScript) {
  const std::vector<uint8_t> before = Layer();
  CallArgs a;
  a.s = {600, 500, 700, 800, 500, 0}, a.path = "/nonexistent/none.effects";
  for (const char* name :
       {"Backgrounds Nature", "Texturize Emboss Nature", "Texturize Bump Nature"})
    RunFilter(name, a);
  EXPECT_EQ(Layer(), before);
}

// Backgrounds without offsets start the tiling at the page's top-left
// corner: the 4 x 4 tile of an 8 x 8 script halved, laid at full opacity.
TEST_F(Generators, BackgroundsTileFromTheCorner) {
  WriteScript("size 8 8\nbackground 10 200 30 255\n");
  CallArgs a;
  a.s = {500, 1000, 0, 0, 0, 0}, a.path = script.c_str();
  RunFilter("Backgrounds Utility", a);
  for (const auto [x, y] : {std::pair{0, 0}, {5, 3}, {W - 1, H - 1}}) {
    const auto p = LayerAt(x, y);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 200);
    EXPECT_EQ(p[3], 255);
  }
}

// Clip Fill tiles the import buffer and deletes it; without pixels (or
// without a buffer) it writes nothing.
TEST_F(Generators, ClipFillTilesTheImportBuffer) {
  crv::test::DisplayEnv env;
  unsetenv("DISPLAY");
  crv::platform::clipboard::PutInProcess(crv::platform::imaging::Image{});  // empty clipboard
  const std::vector<uint8_t> before = Layer();
  CallArgs a;
  a.s = {1000, 1000, 0, 0, 0, 0};
  RunFilter("Clip Fill", a);
  EXPECT_EQ(Layer(), before);
  auto& in = Engine().interchange;
  ASSERT_TRUE(crv::interchange::CreateNewRGBA(3, 2));
  for (int32_t i = 0; i < 6; ++i) {
    const uint8_t px[4] = {uint8_t(40 * i), 7, 9, 255};
    std::copy(px, px + 4, in.NewRGBA + i * 4);
  }
  RunFilter("Clip Fill", a);
  EXPECT_EQ(in.NewRGBA, nullptr);
  EXPECT_EQ(LayerAt(0, 0)[0], 0);
  EXPECT_EQ(LayerAt(4, 0)[0], 40);  // s1 = 1000: the image at its own size
  EXPECT_EQ(LayerAt(2, 3)[0], 200);
  EXPECT_EQ(LayerAt(2, 3)[3], 255);
  EXPECT_FALSE(crv::interchange::CreateNewRGBA(0, 5));  // a 0-sized image has no pixels
  SetLayer(before);
  RunFilter("Clip Fill", a);
  EXPECT_EQ(Layer(), before);
  EXPECT_EQ(in.NewRGBA, nullptr);
}

// An image on the clipboard is the tile, in place of the import buffer.
TEST_F(Generators, ClipFillTilesTheClipboardImage) {
  crv::test::DisplayEnv env;
  unsetenv("DISPLAY");
  const uint8_t picture[2 * 2 * 4] = {250, 0, 0,   255, 0, 250, 0, 255,  //
                                      0,   0, 250, 255, 9, 9,   9, 255};
  CRV_RGBA32ToClipboardRect(picture, 0, 0, 2, 2, 0);
  ASSERT_TRUE(crv::interchange::CreateNewRGBA(1, 1));  // an older import, not used
  CallArgs a;
  a.s = {1000, 1000, 0, 0, 0, 0};
  RunFilter("Clip Fill", a);
  EXPECT_EQ(Engine().interchange.NewRGBA, nullptr);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const uint8_t* want = picture + ((y % 2) * 2 + x % 2) * 4;
      const auto got = LayerAt(x, y);
      EXPECT_EQ(got[0], want[0]) << x << "," << y;
      EXPECT_EQ(got[1], want[1]) << x << "," << y;
      EXPECT_EQ(got[3], 255) << x << "," << y;
    }
  crv::platform::clipboard::PutInProcess(crv::platform::imaging::Image{});
}

// The relief names that allocate the 24-bit buffers themselves run with
// none allocated beforehand.
TEST_F(Generators, EmbossAndBevelAllocateTheirBuffers) {
  for (const char* name : {"Emboss", "Bevel"}) {
    MakePage(W, H);
    const std::vector<uint8_t> before = Layer();
    ASSERT_EQ(Engine().processing.source24.pixels, nullptr);
    CallArgs a;
    a.s = {400, 300, 600, 500, 200, 100};
    RunFilter(name, a);
    EXPECT_NE(Layer(), before) << name;
    EXPECT_EQ(Engine().processing.source24.pixels, nullptr) << name;
  }
}

// Sliders far beyond the dialog's range still give a bounded amount of work
// (a hang would show as the test's timeout) and change the layer.
TEST_F(Generators, ExtremeSlidersStayBounded) {
  for (const char* name : {"Lines", "Points", "Circles", "Rectangles", "Splines", "Worms", "Fibers",
                           "Trees", "Blobs"}) {
    MakePage(W, H);
    const std::vector<uint8_t> before = Layer();
    CallArgs a;
    a.seed = 5, a.s = {1 << 30, 1 << 30, 1 << 30, 1 << 30, 1 << 30, 1 << 30}, a.variant = 1;
    a.option = 1, a.r = 255;
    RunFilter(name, a);
    EXPECT_NE(Layer(), before) << name;
  }
}

// With f2 = 1 the tiling starts ox = rand() mod tw to the left and oy =
// rand() mod th above, drawn from the engine's generator in that order.
TEST_F(Generators, BackgroundsOffsetsComeFromTheEnginesGenerator) {
  WriteScript("size 7 5\neffect 5\nvalue 3 21\n");
  cat::TextureTile t;
  ASSERT_TRUE(cat::ScriptTexture(script.c_str(), 1.0, false, t));
  crv::core::SeedRand(99);
  const int32_t ox = crv::core::Rand() % t.width, oy = crv::core::Rand() % t.height;
  ASSERT_TRUE(ox != 0 || oy != 0);
  crv::core::SeedRand(99);
  CallArgs a;
  a.seed = 1;  // seed 0 would draw from the generator first
  a.s = {1000, 1000, 0, 0, 0, 0}, a.f = {0, 1, 0, 0, 0, 0}, a.path = script.c_str();
  RunFilter("Backgrounds Other", a);
  for (const auto [x, y] : {std::pair{0, 0}, {3, 2}, {W - 1, H - 1}}) {
    const uint8_t* want = &t.rgba[(size_t((y + oy) % t.height) * t.width + (x + ox) % t.width) * 4];
    const auto got = LayerAt(x, y);
    for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR(got[size_t(c)], want[c], 1) << x << "," << y;
  }
}

}  // namespace
