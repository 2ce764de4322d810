#include "platform/effects/effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/effects/kernels.h"

namespace {

namespace fx = crv::platform::effects;

// The path starts at the source directory given as a macro at build time, so the tests find the
// documents from whatever directory they run in.
std::string Doc(const char* name) { return std::string(CORVANE_SOURCE_DIR) + "/docs/" + name; }

TEST(EffectScript, ParsesGoodAndRejectsBadText) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"corvane-effects 1\nsize 4 3\n", true},
      {"# lead comment\n\ncorvane-effects 1   # trailing\r\nsize 4 3\r\neffect 51\nvalue 3 90",
       true},
      {"corvane-effects 1\nsize 4 3\nbackground 1 2 3 4\neffect 5\nvalue 4 99999\n", true},
      {"", false},
      {"size 4 3\n", false},                                           // no format line
      {"corvane-effects 2\nsize 4 3\n", false},                        // unknown version
      {"corvane-effects 1\n", false},                                  // no size
      {"corvane-effects 1\nsize 4 3\nsize 4 3\n", false},              // size twice
      {"corvane-effects 1\nsize 0 3\n", false},                        // empty image
      {"corvane-effects 1\nsize 16385 1\n", false},                    // side limit
      {"corvane-effects 1\nsize 16384 16384\n", false},                // 1 GiB of pixels
      {"corvane-effects 1\nsize 8192 8192\n", true},                   // exactly 256 MiB
      {"corvane-effects 1\nsize 4 x\n", false},                        // not a number
      {"corvane-effects 1\nsize 4 3 5\n", false},                      // extra word
      {"corvane-effects 1\nsize 4 99999999999\n", false},              // beyond 32 bits
      {"corvane-effects 1\neffect 5\nsize 4 3\n", false},              // effect before size
      {"corvane-effects 1\nsize 4 3\neffect 999\n", false},            // unknown id
      {"corvane-effects 1\nsize 4 3\nvalue 3 1\n", false},             // value without effect
      {"corvane-effects 1\nsize 4 3\neffect 51\nvalue 9 1\n", false},  // no such slot
      {"corvane-effects 1\nsize 4 3\neffect 51\nvalue 3 1.5\n", false},
      {"corvane-effects 1\nsize 4 3\nbackground 1 2 3 256\n", false},
      {"corvane-effects 1\nsize 4 3\nrender now\n", false},
  };
  // A fresh script per case keeps anything a previous parse stored from affecting the next result.
  for (const Case& c : cases) {
    fx::EffectScript script;
    EXPECT_EQ(fx::ParseEffectScript(c.text, script), c.ok) << c.text;
  }
  // The text before the NUL is accepted in the table above, so the NUL alone causes the refusal.
  // It needs a std::string, because a plain C string would end at that byte and hide it.
  std::string nul = "corvane-effects 1\nsize 4 3\n";
  nul.push_back('\0');
  fx::EffectScript script;
  EXPECT_FALSE(fx::ParseEffectScript(nul, script));
}

TEST(EffectScript, HeaderAndBackgroundAndClampedValues) {
  fx::EffectScript script;
  ASSERT_TRUE(fx::ParseEffectScript(
      "corvane-effects 1\nsize 5 2\nbackground 10 20 30 40\neffect 5\nvalue 4 99999\n", script));
  // Width and height sit at bytes 16 and 20 as 32-bit integers; memcpy reads them without assuming
  // that the byte array is aligned for int32_t.
  uint8_t header[fx::kHeaderBytes];
  fx::WriteScriptHeader(script, header);
  int32_t w, h;
  std::memcpy(&w, header + 16, 4);
  std::memcpy(&h, header + 20, 4);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(script.chain.Steps()[0].values[4], 500);  // roughness clamped to its range
  // No effect: every pixel is the background, stored B, G, R, A.
  script.chain.Clear();
  std::vector<uint8_t> pixels(5 * 2 * 4);
  ASSERT_TRUE(fx::RenderEffectScript(script, pixels.data()));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(pixels[i * 4 + 0], 30);
    EXPECT_EQ(pixels[i * 4 + 2], 10);
    EXPECT_EQ(pixels[i * 4 + 3], 40);
  }
}

TEST(EffectScript, DocumentedExamplesRenderDeterministically) {
  for (const char* name : {"plasma-grit.effects", "marble-tip.effects", "texture-canvas.effects",
                           "texture-bark.effects", "texture-tiles.effects"}) {
    fx::EffectScript script;
    ASSERT_TRUE(fx::LoadEffectScript(Doc(name).c_str(), script)) << name;
    const size_t bytes = size_t(script.width) * script.height * 4;
    std::vector<uint8_t> a(bytes), b(bytes, 7);
    ASSERT_TRUE(fx::RenderEffectScript(script, a.data()));
    ASSERT_TRUE(fx::RenderEffectScript(script, b.data()));
    EXPECT_EQ(a, b) << name;
    // Something was drawn: the image is not one flat colour.
    bool varied = false;
    for (size_t i = 4; i < bytes && !varied; i += 4) varied = std::memcmp(&a[i], &a[0], 4) != 0;
    EXPECT_TRUE(varied) << name;
  }
  fx::EffectScript script;
  EXPECT_FALSE(fx::LoadEffectScript(Doc("no-such.effects").c_str(), script));
  EXPECT_FALSE(fx::LoadEffectScript(Doc("effect-scripts.md").c_str(), script));
  EXPECT_FALSE(fx::LoadEffectScript(nullptr, script));
}

TEST(EffectChain, RejectsUnknownIdsSlotsAndSizes) {
  fx::EffectChain chain;
  std::vector<uint8_t> pixels(16, 1);
  EXPECT_FALSE(chain.ExecuteOnImage(pixels.data(), 2, 2));  // empty chain
  EXPECT_FALSE(chain.AddEffect(99));
  ASSERT_TRUE(chain.AddEffect(51));
  EXPECT_FALSE(chain.SetEffectValue(1, 3, 10));
  EXPECT_FALSE(chain.SetEffectValue(0, 7, 10));
  EXPECT_TRUE(chain.SetEffectValue(0, 3, 10));
  EXPECT_FALSE(chain.ExecuteOnImage(nullptr, 2, 2));
  EXPECT_FALSE(chain.ExecuteOnImage(pixels.data(), 0, 2));
  EXPECT_FALSE(chain.ExecuteOnImage(pixels.data(), 2, 16385));
  EXPECT_TRUE(chain.ExecuteOnImage(pixels.data(), 2, 2));
}

// Effect 51 at a quarter turn moves whole pixels of a 4 x 4 image about its
// centre (2, 2): turning clockwise on screen, the top row becomes the right
// column, so dest (x, y) reads source (y, 3 - x).
TEST(EffectRotate, QuarterTurnMovesPixelsAndKeepsSize) {
  std::vector<uint8_t> src(4 * 4 * 4);
  for (int i = 0; i < 16; ++i)
    src[i * 4] = uint8_t(i * 10), src[i * 4 + 1] = uint8_t(i), src[i * 4 + 3] = 255;
  std::vector<uint8_t> out = src;
  fx::EffectChain chain;
  ASSERT_TRUE(chain.AddEffect(51));
  chain.SetEffectValue(0, 3, 90);
  ASSERT_TRUE(chain.ExecuteOnImage(out.data(), 4, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // For example, dest (0, 0) reads source (0, 3), index 12, whose first byte is 120, and dest
      // (3, 0) reads index 0.
      const int from = (3 - x) * 4 + y;
      EXPECT_EQ(out[(y * 4 + x) * 4], src[from * 4]) << x << "," << y;
      EXPECT_EQ(out[(y * 4 + x) * 4 + 3], 255);
    }
  // 360 degrees and scale 100 leave the image as it was.
  std::vector<uint8_t> same = src;
  chain.SetEffectValue(0, 3, 360);
  ASSERT_TRUE(chain.ExecuteOnImage(same.data(), 4, 4));
  EXPECT_EQ(same, src);
  // Scale 50 shrinks about the centre: the corners now come from outside and are transparent.
  chain.SetEffectValue(0, 3, 0);
  // The full turn left the image equal to src, so it can be reused here. Slot 4 was not set until
  // now, which is why the earlier steps ran at scale 100.
  chain.SetEffectValue(0, 4, 50);
  ASSERT_TRUE(chain.ExecuteOnImage(same.data(), 4, 4));
  EXPECT_EQ(same[3], 0);
  EXPECT_GT(same[(1 * 4 + 1) * 4 + 3], 0);
}

// Every byte is sampled alike, alpha included. At 200 % on a 4 x 1 row, dest
// pixel 0 reads padded x = (-1.5 * 0.5 + 2 - 0.5 + 1) = 1.75: source pixel 0
// with weight 64 and pixel 1 with weight 192 (of 256), rounded:
// (64 a + 192 b + 128) >> 8.
TEST(EffectRotate, SamplesEveryByteAlike) {
  std::vector<uint8_t> px = {0, 200, 40, 255, 100, 0, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  fx::EffectChain chain;
  ASSERT_TRUE(chain.AddEffect(51));
  chain.SetEffectValue(0, 4, 200);
  ASSERT_TRUE(chain.ExecuteOnImage(px.data(), 4, 1));
  // 19328 >> 8 = 75, 12928 >> 8 = 50, 10368 >> 8 = 40, 16448 >> 8 = 64.
  EXPECT_EQ((std::vector<uint8_t>(px.begin(), px.begin() + 4)),
            (std::vector<uint8_t>{75, 50, 40, 64}));
}

// 51 is a fifth of 255, so the products divide exactly and rounding cannot blur the expected
// values: 155 / 5 = 31, 100 / 5 = 20, 200 / 5 = 40. The blending styles keep alpha at 200,
// replacing sets it to 255, and the two alpha styles leave the colour at 100.
TEST(EffectStyles, PinnedValues) {
  struct Case {
    int style;
    uint8_t image, f, expected, alpha;
  } cases[] = {
      // Ink white, so P = f. Image channel 100, alpha 200.
      {fx::kStyleNormal, 100, 51, 131, 200},   // 100 + 155 * 51 / 255 = 131
      {fx::kStyleMultiply, 100, 51, 20, 200},  // 100 * 51 / 255 = 20
      {fx::kStyleScreen, 100, 51, 131, 200},   // 255 - 155 * 204 / 255 = 131
      {fx::kStyleSubtract, 100, 51, 49, 200},
      {fx::kStyleReplace, 100, 51, 51, 255},
      {99, 100, 51, 51, 255},  // unknown styles replace
      {fx::kStyleAlpha, 100, 51, 100, 51},
      {fx::kStyleAlphaScale, 100, 51, 100, 40},  // 200 * 51 / 255 = 40
  };
  const uint8_t ink[3] = {255, 255, 255};
  for (const Case& c : cases) {
    // ApplyStyle changes the pixel in place, so each case builds its own. Ink, image and f are
    // equal across the three colours, so checking px[0] is enough.
    uint8_t px[4] = {c.image, c.image, c.image, 200};
    const uint8_t f[3] = {c.f, c.f, c.f};
    fx::ApplyStyle(c.style, ink, f, px);
    EXPECT_EQ(px[0], c.expected) << c.style;
    EXPECT_EQ(px[3], c.alpha) << c.style;
  }
}

TEST(EffectGenerators, SeedDecidesAndValuesSpanTheRange) {
  for (int id : {5, 11, 21}) {
    // Each call uses a new chain and a zeroed image, leaving the seed in slot 3 as the only
    // difference between renders. If an effect failed to draw, both seeds would give the same
    // zeros and the inequality below would fail.
    auto render = [id](int seed) {
      fx::EffectChain chain;
      chain.AddEffect(id);
      chain.SetEffectValue(0, 3, seed);
      std::vector<uint8_t> px(64 * 64 * 4, 0);
      chain.ExecuteOnImage(px.data(), 64, 64);
      return px;
    };
    const auto a = render(1), b = render(1), c = render(2);
    EXPECT_EQ(a, b) << id;
    EXPECT_NE(a, c) << id;
    // The limits start reversed so that the first pixel replaces both. Only byte 0 of each pixel
    // is sampled, and the bounds demand real contrast without pinning exact output.
    int lo = 255, hi = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      lo = std::min<int>(lo, a[i]), hi = std::max<int>(hi, a[i]);
    EXPECT_LT(lo, 80) << id;
    EXPECT_GT(hi, 170) << id;
  }
}

}  // namespace
