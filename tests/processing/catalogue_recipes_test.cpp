// The recipes wired onto existing code: each checked against the operation
// it stands for, run directly on the same page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/engine_state.h"
#include "core/transfer.h"
#include "corvane.h"
#include "platform/magick/magick.h"
#include "processing/adjust.h"
#include "processing/catalogue/catalogue.h"
#include "processing/catalogue/pipelines.h"
#include "processing/catalogue_fixture.h"
#include "processing/native_filters/native_filters.h"

namespace {

using crv::Engine;
using crv::test::CallArgs;
using crv::test::RunFilter;
namespace cat = crv::processing::catalogue;
namespace nf = crv::processing::native;
namespace mg = crv::platform::magick;

using Recipes = crv::test::CataloguePage;

// The six sliders all hold different values and the flags alternate, so a recipe that reads the
// wrong slider or a neighbouring flag passes a different value on.
const CallArgs kArgs = [] {
  CallArgs a;
  a.seed = 99;
  a.s = {350, 620, 480, 700, 150, 900};
  a.option = 1;
  a.variant = 3;
  a.f = {1, 0, 1, 0, 1, 0};
  a.r = 200, a.g = 40, a.b = 90;
  return a;
}();

// Copies the argument row field by field, so that a direct native call gets the same seed,
// sliders, flags, option, variant and colour as the catalogue call. The path of CallArgs is not
// carried over.
nf::NativeArgs NativeOf(const CallArgs& a) {
  nf::NativeArgs n;
  n.seed = a.seed;
  for (int i = 0; i < 6; ++i) n.s[i] = a.s[i], n.f[i] = a.f[i];
  n.option = a.option, n.variant = a.variant;
  n.r = a.r, n.g = a.g, n.b = a.b;
  return n;
}

// Runs each name twice from the same page, once through RunFilter and once by calling the native
// filter on the buffers, and compares the two layers byte for byte. "Smart Blur" is the one row
// whose two names differ: it runs "Noise Reduction".
TEST_F(Recipes, NativeNamesRunTheirNativeFilter) {
  const struct {
    const char* name;
    const char* native;
    // True where the recipe works on premultiplied colour. The direct run then needs the pre step
    // on the source and the post step on the destination, or the two results part at translucent
    // pixels.
    bool premultiplied;
  } cases[] = {
      {"Hyper Contrast", "Hyper Contrast", false},
      {"Adjust Lab", "Adjust Lab", false},
      {"Channel", "Channel", false},
      {"Fader", "Fader", false},
      {"Adjust RGBA", "Adjust RGBA", false},
      {"Basic Threshold", "Basic Threshold", false},
      {"Alpha Edge Color", "Alpha Edge Color", false},
      {"Line Art Cleaner", "Line Art Cleaner", false},
      {"Clamp", "Clamp", false},
      {"Bas Relief", "Bas Relief", false},
      {"Vignette", "Vignette", false},
      {"Borderize", "Borderize", false},
      {"Reflection", "Reflection", false},
      {"Mirror", "Mirror", false},
      {"Gallery Wrap Mirror Auto", "Gallery Wrap Mirror Auto", false},
      {"Auto Tile", "Auto Tile", false},
      {"Auto Mirror", "Auto Mirror", false},
      {"Box Blur", "Box Blur", true},
      {"Anti Alias", "Anti Alias", true},
      {"Adaptive Blur", "Adaptive Blur", true},
      {"Detail Blur", "Detail Blur", true},
      {"Value Blur", "Value Blur", true},
      {"Noise Reduction", "Noise Reduction", true},
      {"Noise Reduction RGB", "Noise Reduction RGB", true},
      {"Smart Blur", "Noise Reduction", true},
  };
  const auto page = Layer();
  for (const auto& c : cases) {
    SetLayer(page);
    ASSERT_EQ(RunFilter(c.name, kArgs), 1);
    const auto viaCatalogue = Layer();
    SetLayer(page);
    // SetLayer changes only the layer. Without this refresh the direct run would read whatever the
    // catalogue run left in the source buffer.
    CRV_IPLUpdateSrcBuffer32();
    if (c.premultiplied) CRV_AdjustRGBA32PreFilter(Src(), W, H);
    // The filter reads the source buffer and leaves its result in the destination buffer, so the
    // pre step must come before this call and the post step after it.
    nf::SetNativeFilterParams(c.native, NativeOf(kArgs));
    if (c.premultiplied) CRV_AdjustRGBA32PostFilter(Dst(), W, H);
    // The result goes back into the layer before the comparison, so both sides have passed through
    // the layer's own pixel format. W * 4 is the row length in bytes.
    CRV_LoadRGBA32(Dst(), W * 4, 1);
    EXPECT_EQ(viaCatalogue, Layer()) << c.name;
  }
}

TEST_F(Recipes, WandNamesPassTheirValues) {
  // The call each name stands for, with the values kArgs gives:
  // p1 = 35, p2 = 62, option 1 -> 3 colours, f1 = 1.
  const struct {
    const char* name;
    mg::WandFilter filter;
    // Fields that a row does not name keep their defaults. With p1 = 35 and p2 = 62, Darkness gets
    // 1 - 0.35 = 0.65, Charcoal 2 gets 1.4 and 2.48, Haze Blur gets 35 and 35 + 12 * 0.1 = 36.2,
    // and Emboss4 gets 126 and 62.
    mg::WandFilterArgs args;
  } cases[] = {
      {"Normalize", mg::WandFilter::kNormalize, {}},
      {"Sigmoidal Contrast",
       mg::WandFilter::kSigmoidalContrast,
       {.a = 7.0, .b = 10.0, .flag = true}},
      {"Darkness", mg::WandFilter::kBlueShift, {.a = 1.0 - 35 * 0.01}},
      {"Reduce Colors", mg::WandFilter::kQuantize, {.flag = true, .count = 3}},
      {"Charcoal 2", mg::WandFilter::kCharcoal, {.a = 0.04 * 35, .b = 0.04 * 62}},
      {"Haze Blur", mg::WandFilter::kAdaptiveBlur, {.a = 35, .b = 35 + (62 - 50) * 0.1}},
      {"Denoise", mg::WandFilter::kEnhance, {}},
      {"Adaptive Sharpen", mg::WandFilter::kAdaptiveSharpen, {.a = 35, .b = 35 + (62 - 50) * 0.1}},
      {"Emboss4", mg::WandFilter::kShade, {.a = 3.6 * 35, .b = 62, .flag = true}},
  };
  const auto page = Layer();
  for (const auto& c : cases) {
    SetLayer(page);
    ASSERT_EQ(RunFilter(c.name, kArgs), 1);
    const auto viaCatalogue = Layer();
    std::vector<uint8_t> direct(page.size());
    // The direct call reads the saved page, not the layer, which already holds the catalogue's
    // result at this point.
    ASSERT_TRUE(mg::FilterRGBA32(page.data(), direct.data(), W, H, c.filter, c.args).ok())
        << c.name;
    // The load must start from the same layer as the recipe did, because what a write leaves in
    // place comes from the layer beneath it.
    SetLayer(page);
    CRV_LoadRGBA32(direct.data(), W * 4, 1);
    EXPECT_EQ(viaCatalogue, Layer()) << c.name;
  }
}

TEST_F(Recipes, ReduceColorsFallsBackToFourColours) {
  CallArgs a;
  // Option 1 stands for 3 colours in the test above. 9 is outside the choices, and the recipe must
  // still run and give at most four.
  a.option = 9;
  ASSERT_EQ(RunFilter("Reduce Colors", a), 1);
  std::vector<uint32_t> colours;
  const auto l = Layer();
  // Packs red, green and blue into one integer and leaves alpha out, so pixels that differ only in
  // alpha count as one colour.
  for (size_t i = 0; i < l.size(); i += 4) colours.push_back(l[i] | l[i + 1] << 8 | l[i + 2] << 16);
  std::sort(colours.begin(), colours.end());
  // std::unique drops only neighbouring repeats, hence the sort before it. The distance to its
  // result is the number of distinct colours.
  EXPECT_LE(std::unique(colours.begin(), colours.end()) - colours.begin(), 4);
}

TEST_F(Recipes, HueShiftsKeepNeutralSlidersAndTurnHues) {
  const auto page = Layer();
  CallArgs neutral;
  neutral.s = {500, 500, 500};
  for (const char* name : {"Adjust HSL", "Adjust HSV"}) {
    ASSERT_EQ(RunFilter(name, neutral), 1);
    EXPECT_EQ(Layer(), page) << name;
  }
  // Hue slider 0 turns by -180 degrees: red becomes cyan; a grey pixel
  // keeps its grey and takes only the lightness shift.
  uint8_t px[8] = {255, 0, 0, 255, 100, 100, 100, 7};
  CRV_ProcessBuffer_HSLAdjust(px, 2, 1, -180, 0, 0);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{0, 255, 255, 255}));
  EXPECT_EQ((std::vector<int>{px[4], px[5], px[6], px[7]}), (std::vector<int>{100, 100, 100, 7}));
  // l = 100 / 255 + 0.1 = 0.49216 -> 125; red at l 0.6: m1 = 0.2 -> 51.
  CRV_ProcessBuffer_HSLAdjust(px, 2, 1, 180, 0, 10);
  // The buffer still holds the cyan of the first call, so another half turn brings the hue back to
  // red. Its lightness rises from 0.5 to 0.6, which keeps red at 255 and lifts the other two
  // channels to 51.
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2]}), (std::vector<int>{255, 51, 51}));
  EXPECT_EQ((std::vector<int>{px[4], px[5], px[6], px[7]}), (std::vector<int>{125, 125, 125, 7}));
  uint8_t hsv[4] = {255, 0, 0, 255};
  // The two extra full turns must wrap away: 840 degrees acts as 120. The largest channel is then
  // 0.8 * 255 = 204 and the others are half of that, 102.
  CRV_ProcessBuffer_HSVAdjust(hsv, 1, 1, 120 + 720, -50, -20);  // green, s 0.5, v 0.8
  EXPECT_EQ((std::vector<int>{hsv[0], hsv[1], hsv[2]}), (std::vector<int>{102, 204, 102}));
  // There is nothing to compare here; the call only has to return when given a null buffer.
  CRV_ProcessBuffer_HSLAdjust(nullptr, 2, 1, 0, 0, 0);
}

TEST_F(Recipes, GrayscaleReadsTheSourceAsItStands) {
  const auto page = Layer();
  // Opaque black differs from the page in colour and alpha, so the output shows which of the two
  // each channel came from.
  std::vector<uint8_t> painted(page.size(), 0);
  for (size_t i = 3; i < painted.size(); i += 4) painted[i] = 255;
  SetLayer(painted);  // the source still holds the page
  ASSERT_EQ(RunFilter("Grayscale"), 1);
  const auto out = Layer();
  for (size_t i = 0; i < page.size(); i += 4) {
    // The weights add up to 256, so the shift by 8 maps white to 255 exactly and the sum never
    // leaves the byte range.
    const int grey = (77 * page[i] + 150 * page[i + 1] + 29 * page[i + 2]) >> 8;
    ASSERT_EQ(out[i], grey);
    ASSERT_EQ(out[i + 2], grey);
    ASSERT_EQ(out[i + 3], 255);  // the layer's alpha is kept
  }
}

TEST_F(Recipes, HyperSaturationAtMidScaleIsTheIdentity) {
  const auto page = Layer();
  CallArgs a;
  a.s[0] = 500;
  ASSERT_EQ(RunFilter("Hyper Saturation", a), 1);
  EXPECT_EQ(Layer(), page);
  a.s[0] = 0;  // k = -10
  // The layer still equals the page after the identity run, so this second run starts from the
  // same pixels.
  ASSERT_EQ(RunFilter("Hyper Saturation", a), 1);
  EXPECT_NE(Layer(), page);
}

TEST_F(Recipes, FlipsAndRotationMoveColourAndAlphaTogether) {
  // An opaque/transparent page so the premultiply steps are exact.
  auto page = Layer();
  // Alpha becomes either 0 or 255. Colour under zero alpha cannot survive premultiplying, so the
  // next loop blanks it in the expected page as well.
  for (size_t i = 3; i < page.size(); i += 4) page[i] = page[i] < 128 ? 0 : 255;
  for (size_t i = 0; i < page.size(); i += 4)
    if (page[i + 3] == 0) page[i] = page[i + 1] = page[i + 2] = 0;
  auto at = [&](const std::vector<uint8_t>& img, int x, int y) {
    return std::vector<uint8_t>(img.begin() + (y * W + x) * 4, img.begin() + (y * W + x) * 4 + 4);
  };
  SetLayer(page);
  ASSERT_EQ(RunFilter("Horizontal Flip"), 1);
  auto flipped = Layer();
  EXPECT_EQ(at(flipped, 0, 3), at(page, W - 1, 3));
  // Runs on the layer that is already flipped sideways, so the result is mirrored in both
  // directions: pixel (2, 0) comes from (W - 3, H - 1).
  ASSERT_EQ(RunFilter("Vertical Flip"), 1);
  const auto both = Layer();
  EXPECT_EQ(at(both, 2, 0), at(page, W - 3, H - 1));
  // Rotate: angle trunc(75 * 7.2 - 360) = 180, scale trunc(10 * 10) = 100 %.
  SetLayer(page);
  CallArgs a;
  a.s = {750, 100};
  ASSERT_EQ(RunFilter("Rotate", a), 1);
  // Two flips at right angles make a half turn, so the rotation must give the same bytes as the
  // flips.
  EXPECT_EQ(Layer(), both);
}

TEST_F(Recipes, WritesGoThroughTheSelection) {
  const auto page = Layer();
  MaskWith(5, 4, 0);  // this pixel is protected
  ASSERT_EQ(RunFilter("Horizontal Flip"), 1);
  const auto out = Layer();
  // Compares the four bytes of pixel (5, 4). The check after it makes sure that the flip did reach
  // the rest of the page.
  EXPECT_TRUE(std::equal(page.begin() + (4 * W + 5) * 4, page.begin() + (4 * W + 6) * 4,
                         out.begin() + (4 * W + 5) * 4));
  EXPECT_NE(out, page);
  // The mask switch belongs to the engine state, not to this test's locals, so it is put back by
  // hand.
  Engine().mask.maskEnabled = 0;
}

TEST_F(Recipes, PremultiplyRoundTripTurns254Into255) {
  // Value Blur with both sliders 0 changes nothing itself; its premultiply
  // steps still make every alpha of 254 opaque.
  const auto page = Layer();
  ASSERT_EQ(RunFilter("Value Blur"), 1);
  const auto out = Layer();
  for (size_t i = 0; i < page.size(); i += 4) {
    if (page[i + 3] == 254) ASSERT_EQ(out[i + 3], 255);
    // At full alpha both premultiply steps leave the colour as it is.
    if (page[i + 3] == 255) ASSERT_EQ(out[i], page[i]);
  }
}

TEST_F(Recipes, WorkBuffersCopyLoadSwapAndMerge) {
  const auto page = Layer();
  CallArgs buf2;
  buf2.option = 2;
  // A never filled buffer is transparent black.
  ASSERT_EQ(RunFilter("Load from Buffer", buf2), 1);
  const auto loaded = Layer();
  EXPECT_TRUE(std::all_of(loaded.begin(), loaded.end(), [](uint8_t v) { return v == 0; }));
  SetLayer(page);
  ASSERT_EQ(RunFilter("Copy to Buffer", buf2), 1);
  std::vector<uint8_t> other(page.size(), 60);
  SetLayer(other);
  // The swap works both ways: the layer gets the page back from buffer 2, and the load that
  // follows shows that the buffer took the 60s.
  ASSERT_EQ(RunFilter("Swap with Buffer", buf2), 1);
  EXPECT_EQ(Layer(), page);
  ASSERT_EQ(RunFilter("Load from Buffer", buf2), 1);
  EXPECT_EQ(Layer(), other);
  CallArgs none;
  // Option 4 selects no buffer. All four names still return 1, but they leave the layer alone and
  // do not allocate buffer 0.
  none.option = 4;
  SetLayer(page);
  for (const char* n :
       {"Copy to Buffer", "Swap with Buffer", "Load from Buffer", "Merge from Buffer"})
    ASSERT_EQ(RunFilter(n, none), 1);
  EXPECT_EQ(Layer(), page);
  EXPECT_EQ(Engine().processing.work[0].pixels, nullptr);
  // Merging with a half selection reduces the stored buffer's alpha each time:
  // w = 65535 * 32768 / 65536 = 32767; 60 * 32767 / 65535 = 29.9995 -> 29, then 14.
  Engine().mask.maskEnabled = 1;
  std::fill_n(Engine().mask.mask, W * H, uint16_t(32768));
  CallArgs merge = buf2;
  // The full slider gives the starting weight 65535, which the half selection then cuts to 32767.
  // Buffer 2 still holds 60 in every byte from the swap.
  merge.s[0] = 1000;
  ASSERT_EQ(RunFilter("Merge from Buffer", merge), 1);
  EXPECT_EQ(Engine().processing.work[2].pixels[3], 29);
  ASSERT_EQ(RunFilter("Merge from Buffer", merge), 1);
  // The second merge starts from the stored 29, not from 60: 29 * 32767 / 65535 = 14.4998, cut to
  // 14.
  EXPECT_EQ(Engine().processing.work[2].pixels[3], 14);
  Engine().mask.maskEnabled = 0;
  CRV_IPLFreeAllWrkBuffer32();
}

TEST_F(Recipes, MaskRecipesWriteTheMaskNotTheImage) {
  const auto page = Layer();
  // 1234 is a marker value: an entry that no longer holds it has been written.
  std::fill_n(Engine().mask.mask, W * H, uint16_t(1234));
  CallArgs a;
  a.f[0] = 1;                         // clear first
  a.s = {0, 1000, 0, 1000, 0, 1000};  // every hue, saturation and lightness
  ASSERT_EQ(RunFilter("Mask Generate HSL", a), 1);
  EXPECT_EQ(Layer(), page);
  EXPECT_NE(Engine().mask.mask[0], 1234);
  std::fill_n(Engine().mask.mask, W * H, uint16_t(1234));
  a.s = {1000, 0};  // Mask High Low: hiT 255, loT 0 -> nothing marked
  ASSERT_EQ(RunFilter("Mask High Low", a), 1);
  EXPECT_NE(Engine().mask.mask[5], 1234);  // cleared by f1, then unchanged
  // The clear gives one value everywhere and no pixel is marked after it, so the whole mask must
  // equal its first entry.
  EXPECT_TRUE(std::all_of(Engine().mask.mask, Engine().mask.mask + W * H,
                          [&](uint16_t m) { return m == Engine().mask.mask[0]; }));
  EXPECT_EQ(Layer(), page);
}

TEST_F(Recipes, PluginHostFindsNothingAndWritesNothing) {
  CRV_PhotoshopPluginScan(0);
  EXPECT_STREQ(CRV_PhotoshopPluginNextName(), "");
  EXPECT_STREQ(CRV_PhotoshopPluginNextName(), "");
  // The entry is added after the list has already answered empty twice. Reaching the end must
  // therefore not stop later entries from being returned.
  Engine().processing.plugins.found.push_back({"a", "b", "c"});
  EXPECT_STREQ(CRV_PhotoshopPluginNextName(), "b :: c :: a");
  EXPECT_STREQ(CRV_PhotoshopPluginNextName(), "");
  const auto page = Layer();
  CallArgs a;
  a.path = "/no/such/plugin.8bf";
  ASSERT_EQ(RunFilter("Adobe Compatible Plug-ins", a), 1);
  EXPECT_EQ(Layer(), page);
  EXPECT_EQ(std::memcmp(Src(), page.data(), page.size()), 0);  // still R, G, B, A
}

TEST_F(Recipes, PhotoPopNeedsThePageBuffers) {
  EXPECT_EQ(CRV_IPLPhotoPop(300, 50.0, 0), 1);
  // Freeing the source buffer alone is enough to turn the result from 1 to 0.
  CRV_IPLFreeSrcBuffer32();
  EXPECT_EQ(CRV_IPLPhotoPop(300, 50.0, 0), 0);
}

TEST_F(Recipes, ChainStepsFollowTheirOptions) {
  // "Color Contrast" with option 2 merges nothing: only its last step, native
  // "Hyper Contrast" with s1, reaches the layer.
  const auto page = Layer();
  CallArgs a;
  a.option = 2;
  a.s[0] = 640;
  ASSERT_EQ(RunFilter("Color Contrast", a), 1);
  const auto viaCatalogue = Layer();
  SetLayer(page);
  CRV_IPLUpdateSrcBuffer32();
  nf::NativeArgs hyper;
  // Only the first slider is passed on; every other argument of the last step stays at its
  // default.
  hyper.s[0] = 640;
  nf::SetNativeFilterParams("Hyper Contrast", hyper);
  CRV_LoadRGBA32(Dst(), W * 4, 1);
  EXPECT_EQ(viaCatalogue, Layer());
  // "Sharpen" at level 0 keeps every colour; "Glow" burns with f1 and subtracts without.
  SetLayer(page);
  ASSERT_EQ(RunFilter("Sharpen"), 1);
  EXPECT_EQ(Layer(), page);
  CallArgs burn;
  burn.f[0] = 1;
  // No reset is needed before this run, because "Sharpen" has just been shown to leave the page
  // unchanged. The second "Glow" does need one, so that both start from the same pixels.
  ASSERT_EQ(RunFilter("Glow", burn), 1);
  const auto burnt = Layer();
  SetLayer(page);
  ASSERT_EQ(RunFilter("Glow"), 1);
  EXPECT_NE(Layer(), burnt);
}

TEST_F(Recipes, EffectsKeepTheSourceInRGBAOrder) {
  const auto page = Layer();
  // Fills the source with the page, which the two comparisons below rely on.
  CRV_IPLUpdateSrcBuffer32();
  // The failing path must also leave the source in its original byte order, not only the path that
  // completes.
  EXPECT_FALSE(cat::RunEffect(9999, {}));  // unknown: fails at the add
  EXPECT_EQ(std::memcmp(Src(), page.data(), page.size()), 0);
  // A full turn at 100 % moves nothing: the reorders around it cancel.
  EXPECT_TRUE(cat::RunEffect(51, {{3, 360}, {4, 100}}));
  EXPECT_EQ(std::memcmp(Src(), page.data(), page.size()), 0);
}

}  // namespace
