// Colorize (28): one hue and saturation, lightness from each pixel's grey
// moved by the lightness value; alpha kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/effects/effects.h"

namespace {

namespace fx = crv::platform::effects;

std::vector<uint8_t> Colorized(std::vector<uint8_t> bgra, int32_t hue, int32_t sat, int32_t light) {
  fx::EffectChain chain;
  EXPECT_TRUE(chain.AddEffect(28));
  chain.SetEffectValue(0, 3, hue);
  chain.SetEffectValue(0, 4, sat);
  chain.SetEffectValue(0, 5, light);
  EXPECT_TRUE(chain.ExecuteOnImage(bgra.data(), int32_t(bgra.size() / 4), 1));
  return bgra;
}

TEST(EffectColorize, WorkedPixelsAndAlpha) {
  const fx::EffectSpec* colorize = fx::FindEffect(28);
  ASSERT_NE(colorize, nullptr);
  for (int32_t slot : {3, 4, 5}) EXPECT_NE(fx::FindSlot(*colorize, slot), nullptr) << slot;
  // White at lightness 64 gives l = 0.5: full red is HSL(0, 1, 0.5); stored B, G, R, A.
  EXPECT_EQ(Colorized({255, 255, 255, 9}, 0, 255, 64), (std::vector<uint8_t>{0, 0, 255, 9}));
  // Black at lightness 255 is white, white at lightness 0 black, whatever the hue.
  EXPECT_EQ(Colorized({0, 0, 0, 80}, 100, 255, 255), (std::vector<uint8_t>{255, 255, 255, 80}));
  EXPECT_EQ(Colorized({255, 255, 255, 1}, 100, 255, 0), (std::vector<uint8_t>{0, 0, 0, 1}));
  // Saturation 0 keeps a grey (lightness 128 keeps its level).
  EXPECT_EQ(Colorized({0, 0, 0, 7, 255, 255, 255, 8}, 30, 0, 128),
            (std::vector<uint8_t>{0, 0, 0, 7, 255, 255, 255, 8}));
}

}  // namespace
