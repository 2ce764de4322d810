// The layer table, its queries and the paint layer.
#include "core/layers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/merge_modes.h"
#include "corvane.h"

namespace {

using crv::Engine;
using crv::core::LayerSlot;

// The sides differ so that a mixed-up width and height shows. An extents search that finds nothing
// reports these as left and top, with right and bottom 0.
constexpr int32_t kW = 40, kH = 30;

// Gives each test a page without layers; the tests create the slots they need. The helpers reach
// into the engine's own table, so checks see the stored record and not just what an export
// reports. Slots, paint layer, back buffer and brush texture are all global state behind the same
// exports.
class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override { CRV_CreateImage(nullptr, kW, kH, 8, 0); }
  void TearDown() override { CRV_DeleteImage(); }

  // The reference names a table position, not a layer: after a swap it shows the other record. The
  // index is not checked, so bad indices go only to the exports.
  static LayerSlot& SlotAt(int32_t i) { return Engine().core.layers[i]; }
  // Steps by the page width, so it suits only page-sized layers that hold pixels.
  static uint16_t* Pixel(int32_t layer, int32_t x, int32_t y) {
    return SlotAt(layer).pixels + (int64_t(y) * kW + x) * 4;
  }
  static void SetPixel(int32_t layer, int32_t x, int32_t y, uint16_t r, uint16_t g, uint16_t b,
                       uint16_t a) {
    uint16_t* p = Pixel(layer, x, y);
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  }
  // Takes its size from the slot, unlike the pixel helpers, so it also fits the 10 x 7 layer
  // below. It needs a slot with pixels and rows without padding.
  static bool AllUnits(int32_t layer, uint16_t v) {
    const LayerSlot& s = SlotAt(layer);
    for (int64_t i = 0; i < int64_t(s.width) * s.height * 4; ++i)
      if (s.pixels[i] != v) return false;
    return true;
  }
};

TEST_F(LayerTest, CreateLayerFillsByRoleAndRefusesBadIndices) {
  EXPECT_EQ(CRV_CreateLayer(1, kW, kH), 1);
  EXPECT_TRUE(AllUnits(1, 65535));  // background: 0xFF bytes, opaque white
  EXPECT_EQ(CRV_CreateLayer(5, kW, kH), 1);
  EXPECT_TRUE(AllUnits(5, 0));
  EXPECT_EQ(CRV_CreateLayer(0, kW, kH), 1);
  EXPECT_TRUE(AllUnits(0, 0));
  // Slots run from 0 to 271, so 272 is the first index refused. The count takes in slot 0 along
  // with 1 and 5.
  EXPECT_EQ(CRV_CreateLayer(272, kW, kH), 0);
  EXPECT_EQ(CRV_CreateLayer(-1, kW, kH), 0);
  EXPECT_EQ(CRV_GetLayerCount(), 3);
  EXPECT_EQ(SlotAt(5).rowStride, kW * 4);

  // Same size: the block stays and is refilled; options stay untouched.
  CRV_SetLayerOptions(5, 1, 1, 50, "Screen");
  uint16_t* block = SlotAt(5).pixels;
  SetPixel(5, 3, 3, 1, 2, 3, 4);
  EXPECT_EQ(CRV_CreateLayer(5, kW, kH), 1);
  // An unchanged block address means pointers into the layer survive a same-size create, but the
  // pixels behind them are cleared again.
  EXPECT_EQ(SlotAt(5).pixels, block);
  EXPECT_TRUE(AllUnits(5, 0));
  EXPECT_EQ(SlotAt(5).mergeMode, 2);
  EXPECT_EQ(SlotAt(5).visible, 1);
  // Another size: reallocated at that size.
  EXPECT_EQ(CRV_CreateLayer(5, 10, 7), 1);
  EXPECT_EQ(SlotAt(5).width, 10);
  EXPECT_EQ(SlotAt(5).rowStride, 40);
  EXPECT_TRUE(AllUnits(5, 0));

  CRV_DeleteLayer(5);
  CRV_DeleteLayer(272);
  CRV_DeleteLayer(-7);
  EXPECT_EQ(SlotAt(5).pixels, nullptr);
  EXPECT_EQ(SlotAt(5).mergeMode, 2);  // only the pixels go
  // Slots 0 and 1 are left. The two bad indices are ignored and do not disturb the count.
  EXPECT_EQ(CRV_GetLayerCount(), 2);
}

TEST_F(LayerTest, SetLayerOptionsConvertsAsStated) {
  ASSERT_EQ(CRV_CreateLayer(3, kW, kH), 1);
  // 49 characters is the longest name that is stored; 60 is over the limit and leaves an empty
  // name with mode 0.
  const std::string name49(49, 'n'), name60(60, 'n');
  // The first four fields are the arguments, the rest the record expected afterwards. Percent
  // becomes trunc(percent * 2.56), flags keep their low byte (0x2FF gives 0xFF), and a name that
  // matches no mode is stored but selects mode 0.
  struct Case {
    int32_t visible, locked, percent;
    const char* mode;
    uint8_t expectVisible, expectLocked;
    uint16_t opacity;
    const char* storedName;
    int32_t mergeMode;
  } cases[] = {
      {1, 0, 50, "Multiply", 1, 0, 128, "Multiply", 1},   // 50 * 2.56 = 128
      {1, 0, 100, "Multiply", 1, 0, 256, "Multiply", 1},  // 100 * 2.56 = 256
      {1, 0, 33, "Screen", 1, 0, 84, "Screen", 2},        // 33 * 2.56 = 84.48
      {1, 0, 100, "multiply", 1, 0, 256, "multiply", 0},  // case-sensitive
      {1, 0, 100, name60.c_str(), 1, 0, 256, "", 0},      // too long to store
      {1, 0, 100, name49.c_str(), 1, 0, 256, name49.c_str(), 0},
      {0x101, 0x2FF, 0, nullptr, 1, 0xFF, 0, "", 0},  // low bytes; no name
      {1, 0, 100, "Silhoulette", 1, 0, 256, "Silhoulette", 30},
      {1, 0, 100, "Luminance Alpha Invert", 1, 0, 256, "Luminance Alpha Invert", 54},
      {0, 0, 100, "Alpha Normal", 0, 0, 256, "Alpha Normal", 32},
  };
  // The rows run in order on one layer, so a call that left part of the record alone would show
  // the previous row's values: the 60-character name must replace "multiply" with an empty string.
  for (const Case& c : cases) {
    CRV_SetLayerOptions(3, c.visible, c.locked, c.percent, c.mode);
    const LayerSlot& s = SlotAt(3);
    EXPECT_EQ(s.visible, c.expectVisible) << c.storedName;
    EXPECT_EQ(s.alphaLocked, c.expectLocked) << c.storedName;
    EXPECT_EQ(s.opacity, c.opacity) << c.percent;
    EXPECT_EQ(s.strength, 255);
    EXPECT_STREQ(s.modeName, c.storedName);
    EXPECT_EQ(s.mergeMode, c.mergeMode) << c.storedName;
  }
  // Out of range does nothing.
  CRV_SetLayerOptions(272, 1, 1, 1, "Screen");
  CRV_SetLayerOptions(-1, 1, 1, 1, "Screen");
}

TEST_F(LayerTest, MergeModeNamesRoundTrip) {
  int32_t known = 0;
  for (int32_t mode = 0; mode <= 54; ++mode) {
    const char* name = crv::core::MergeModeName(mode);
    // Number 31 is a gap without a name, so 55 numbers give 54 names. Each name must map back to
    // its own number, which also rules out duplicates.
    if (mode == 31) {
      EXPECT_EQ(name, nullptr);
      continue;
    }
    ASSERT_NE(name, nullptr) << mode;
    EXPECT_EQ(crv::core::MergeModeFromName(name), mode);
    ++known;
  }
  EXPECT_EQ(known, 54);
  // The table spells mode 30 "Silhoulette", so this spelling is unknown and falls back to 0, as
  // the empty name does.
  EXPECT_EQ(crv::core::MergeModeFromName("Silhouette"), 0);
  EXPECT_EQ(crv::core::MergeModeFromName(""), 0);
}

TEST_F(LayerTest, TopLayerIndexIsRecomputedOnlyBySetLayerOptions) {
  ASSERT_EQ(CRV_CreateLayer(1, kW, kH), 1);
  ASSERT_EQ(CRV_CreateLayer(7, kW, kH), 1);
  CRV_SetLayerOptions(7, 1, 0, 100, "Normal");
  EXPECT_EQ(Engine().core.topLayerIndex, 7);
  CRV_DeleteLayer(7);
  // The index is a stored value that deletion does not update, so until the next options call it
  // can name an empty slot.
  EXPECT_EQ(Engine().core.topLayerIndex, 7);
  // Any options call searches the table again, even one for another layer; slot 7 is empty by now,
  // so 1 is the highest left.
  CRV_SetLayerOptions(1, 1, 0, 100, "Normal");
  EXPECT_EQ(Engine().core.topLayerIndex, 1);
  CRV_DeleteLayer(1);
  CRV_SetLayerOptions(1, 1, 0, 100, "Normal");
  EXPECT_EQ(Engine().core.topLayerIndex, 1);  // none holds pixels
}

TEST_F(LayerTest, AlphaLayerOpacityTruncates) {
  // trunc(p * 0.01 * 65535): 50 -> 32767.5 -> 32767; 1 -> 655.35 -> 655.
  struct Case {
    // Percent is not capped: 200 gives 131070, and the low 16 bits of that are 65534.
    int32_t percent;
    uint16_t expected;
  } cases[] = {{50, 32767}, {100, 65535}, {0, 0}, {1, 655}, {200, 65534}};
  for (const Case& c : cases) {
    CRV_SetAlphaLayerOpacity(c.percent);
    EXPECT_EQ(Engine().core.alphaLayerOpacity, c.expected) << c.percent;
  }
  // The opacity is engine-wide, so full strength is put back after the last case.
  CRV_SetAlphaLayerOpacity(100);
}

TEST_F(LayerTest, TransparencyAndSingleColourQueries) {
  // An empty slot counts as transparent but not as single-coloured, while an index out of range
  // answers 0 to both.
  EXPECT_EQ(CRV_IsLayerTransparent(4), 1);  // empty slot
  EXPECT_EQ(CRV_IsSingleColor(4), 0);
  EXPECT_EQ(CRV_IsLayerTransparent(272), 0);
  EXPECT_EQ(CRV_IsSingleColor(-1), 0);
  ASSERT_EQ(CRV_CreateLayer(4, kW, kH), 1);
  EXPECT_EQ(CRV_IsLayerTransparent(4), 1);
  // Fully transparent pixels that are all equal still count as one colour.
  EXPECT_EQ(CRV_IsSingleColor(4), 1);
  // Loaded from 8-bit data with alpha 255: 255 << 8 = 65280 counts as opaque.
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) SetPixel(4, x, y, 0x1200, 0x3400, 0x5600, 65280);
  EXPECT_EQ(CRV_IsLayerTransparent(4), 0);
  EXPECT_EQ(CRV_IsSingleColor(4), 1);
  // One below the opaque limit, in the last pixel, so both scans have to reach the end of the
  // layer to notice it.
  Pixel(4, kW - 1, kH - 1)[3] = 65279;
  EXPECT_EQ(CRV_IsLayerTransparent(4), 1);
  EXPECT_EQ(CRV_IsSingleColor(4), 0);
  // Put back so that the green value changed next is the only difference; it differs in the low
  // byte alone, so the comparison uses all 16 bits.
  Pixel(4, kW - 1, kH - 1)[3] = 65280;
  Pixel(4, 5, 9)[1] = 0x3401;  // one channel of one pixel differs
  EXPECT_EQ(CRV_IsSingleColor(4), 0);
}

TEST_F(LayerTest, DataExtents) {
  // -9 is a value no search produces, which tells outputs left alone from outputs written.
  int32_t l = -9, t = -9, r = -9, b = -9;
  CRV_FindDataExtentsLayer(6, &l, &t, &r, &b);  // empty slot: outputs untouched
  EXPECT_EQ(l, -9);
  CRV_FindDataExtentsLayerEX(300, &l, &t, &r, &b);
  EXPECT_EQ(r, -9);
  CRV_FindDataExtentsLayer(6, nullptr, nullptr, nullptr, nullptr);

  ASSERT_EQ(CRV_CreateLayer(6, kW, kH), 1);
  CRV_FindDataExtentsLayer(6, &l, &t, &r, &b);  // transparent: the start values
  // A layer without data writes left 40 and right 0, whereas an empty slot writes nothing. A
  // caller can recognise the first by left > right, but has to set its variables beforehand to
  // notice the second.
  EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{kW, kH, 0, 0}));
  SetPixel(6, 10, 20, 0, 0, 0, 65535);
  CRV_FindDataExtentsLayer(6, &l, &t, &r, &b);
  // Right and bottom are inclusive: a single pixel gives left = right, so the width is right -
  // left + 1.
  EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{10, 20, 10, 20}));
  SetPixel(6, 3, 25, 0, 0, 0, 1);  // any nonzero alpha counts
  CRV_FindDataExtentsLayer(6, &l, &t, &r, &b);
  EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{3, 20, 10, 25}));
  // EX with pixel (0, 0) transparent is the plain search.
  CRV_FindDataExtentsLayerEX(6, &l, &t, &r, &b);
  EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{3, 20, 10, 25}));

  // EX on a white background: the box of pixels that differ from (0, 0).
  ASSERT_EQ(CRV_CreateLayer(1, kW, kH), 1);
  CRV_FindDataExtentsLayerEX(1, &l, &t, &r, &b);
  EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{kW, kH, 0, 0}));
  // Blue is one unit off white, which is enough to count as different from pixel (0, 0).
  SetPixel(1, 7, 4, 65535, 65535, 65534, 65535);
  SetPixel(1, 30, 12, 0, 65535, 65535, 65535);
  CRV_FindDataExtentsLayerEX(1, &l, &t, &r, &b);
  EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{7, 4, 30, 12}));
  CRV_FindDataExtentsLayer(1, &l, &t, &r, &b);  // every pixel is opaque
  EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{0, 0, kW - 1, kH - 1}));
}

TEST_F(LayerTest, WholeLayerData) {
  ASSERT_EQ(CRV_CreateLayer(2, kW, kH), 1);
  ASSERT_EQ(CRV_CreateLayer(3, kW, kH), 1);
  std::vector<uint16_t> in(kW * kH * 4), out(kW * kH * 4, 1);
  // 7919 is odd, so i * 7919 modulo 65536 does not repeat within these 4800 units, and a shifted
  // or swapped row cannot pass as equal.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint16_t>(i * 7919);
  CRV_SetLayerData(in.data(), 2);
  CRV_GetLayerData(out.data(), 2);
  EXPECT_EQ(out, in);
  CRV_CopyLayerData(2, 3);
  EXPECT_EQ(std::memcmp(SlotAt(3).pixels, in.data(), in.size() * 2), 0);
  // Null pointers, empty slots and bad indices do nothing.
  std::vector<uint16_t> untouched(kW * kH * 4, 5);
  CRV_GetLayerData(untouched.data(), 9);
  CRV_SetLayerData(nullptr, 2);
  CRV_GetLayerData(nullptr, 2);
  CRV_SetLayerData(untouched.data(), 272);
  // The source is empty, so layer 2 must keep its data; the final read-back checks this together
  // with the null calls above.
  CRV_CopyLayerData(9, 2);
  CRV_CopyLayerData(2, 400);
  EXPECT_EQ(untouched, std::vector<uint16_t>(kW * kH * 4, 5));
  CRV_GetLayerData(out.data(), 2);
  EXPECT_EQ(out, in);
}

TEST_F(LayerTest, SetLayerSelectsAndRefreshesTheBackBuffer) {
  ASSERT_EQ(CRV_CreateLayer(1, kW, kH), 1);
  ASSERT_EQ(CRV_CreateLayer(2, kW, kH), 1);
  CRV_SetLayer(1);
  EXPECT_EQ(CRV_GetLayerNum(), 1);
  EXPECT_EQ(Engine().core.currentLayer, &SlotAt(1));
  // Read once and used to the end, so the later checks rely on each refresh copying into this same
  // block.
  const uint16_t* back = Engine().history.backBuffer.pixels;
  EXPECT_EQ(back[0], 65535);
  // An empty slot changes nothing, not even the back buffer.
  SetPixel(1, 0, 0, 9, 9, 9, 9);
  CRV_SetLayer(8);
  CRV_SetLayer(272);
  EXPECT_EQ(CRV_GetLayerNum(), 1);
  EXPECT_EQ(back[0], 65535);
  CRV_SetLayer(2);
  EXPECT_EQ(CRV_GetLayerNum(), 2);
  EXPECT_EQ(back[0], 0);
  // While undo is paused the back buffer is not refreshed.
  CRV_PauseUndo();
  CRV_SetLayer(1);
  EXPECT_EQ(CRV_GetLayerNum(), 1);
  // The selection still moves while undo is paused, but the buffer keeps layer 2's zero rather
  // than the 9 now in layer 1.
  EXPECT_EQ(back[0], 0);
  // Lifts the pause so that it does not outlast this test.
  CRV_ResumeUndo();
}

TEST_F(LayerTest, SwapLayersExchangesWholeRecords) {
  ASSERT_EQ(CRV_CreateLayer(1, kW, kH), 1);
  ASSERT_EQ(CRV_CreateLayer(2, kW, kH), 1);
  CRV_SetLayerOptions(2, 1, 1, 50, "Screen");
  CRV_SetLayer(2);
  uint16_t* white = SlotAt(1).pixels;
  uint16_t* clear = SlotAt(2).pixels;
  CRV_SwapLayers(1, 2);
  // Only the records change places: pixel pointers, mode and opacity move together and no pixel is
  // copied.
  EXPECT_EQ(SlotAt(1).pixels, clear);
  EXPECT_EQ(SlotAt(1).mergeMode, 2);
  EXPECT_EQ(SlotAt(1).opacity, 128);
  EXPECT_EQ(SlotAt(2).pixels, white);
  EXPECT_EQ(CRV_GetLayerNum(), 2);  // the index stays and now names the other record
  CRV_SwapLayers(2, 272);
  EXPECT_EQ(SlotAt(2).pixels, white);
}

TEST_F(LayerTest, PaintLayerLifecycle) {
  // The record itself stays in place while its pixel block comes and goes, so this reference can
  // be used throughout, even after the delete.
  const LayerSlot& p = Engine().core.paintLayer;
  // The return value is the merge mode, not a success flag: Normal gives 0 here and Screen gives 2
  // below.
  EXPECT_EQ(CRV_CreatePaintLayer(100, 100, "Normal"), 0);
  ASSERT_NE(p.pixels, nullptr);
  EXPECT_EQ(p.opacity, 256);   // 100 * 2.56
  EXPECT_EQ(p.strength, 255);  // trunc(100 * 2.559) = trunc(255.9)
  EXPECT_EQ(p.visible, 1);
  EXPECT_EQ((std::vector<int32_t>{p.left, p.top, p.right, p.bottom}),
            (std::vector<int32_t>{kW, kH, 0, 0}));
  for (int64_t i = 0; i < int64_t(kW) * kH * 4; ++i) ASSERT_EQ(p.pixels[i], 0);
  // 50 % strength: trunc(127.95) = 127; the options are rewritten each time.
  uint16_t* block = p.pixels;
  EXPECT_EQ(CRV_CreatePaintLayer(50, 50, "Screen"), 2);
  EXPECT_EQ(p.pixels, block);
  EXPECT_EQ(p.opacity, 128);
  EXPECT_EQ(p.strength, 127);
  EXPECT_STREQ(p.modeName, "Screen");
  const std::string longName(50, 'x');  // 50 characters: not stored, mode Normal
  // A name that is too long sets mode 0 but leaves the old text, so name and mode can disagree
  // here. For table layers the same case empties the name.
  EXPECT_EQ(CRV_CreatePaintLayer(50, 50, longName.c_str()), 0);
  EXPECT_STREQ(p.modeName, "Screen");

  CRV_SetPaintLayerExtents(-5, 2, 99999, 3);  // stored unchanged
  EXPECT_EQ((std::vector<int32_t>{p.left, p.top, p.right, p.bottom}),
            (std::vector<int32_t>{-5, 2, 99999, 3}));
  p.pixels[5] = 77;
  // Clearing zeroes the pixels and also puts the extents back to the empty box, so stored values
  // such as 99999 do not survive it.
  EXPECT_EQ(CRV_ClearPaintLayer(), 1);
  EXPECT_EQ(p.pixels[5], 0);
  EXPECT_EQ(p.left, kW);

  CRV_DeletePaintLayer();
  EXPECT_EQ(p.pixels, nullptr);
  EXPECT_EQ(p.mergeMode, 0);
  CRV_ClearPaintLayer();
  CRV_ClearPaintLayer_old();
}

TEST_F(LayerTest, OldClearKeepsOnlyTheExtentsClear) {
  // A smaller page, so the loops below step by 4 and 3 instead of kW and kH.
  CRV_NewSize(nullptr, 4, 3, 8, 0);
  CRV_CreatePaintLayer(100, 100, "Normal");
  const LayerSlot& p = Engine().core.paintLayer;
  // Columns 1..2 of row 1 are inside (right and bottom exclusive).
  CRV_SetPaintLayerExtents(1, 1, 3, 2);
  // The old clear zeroes the pixels inside the extents and fills everything outside with 0xFFFF,
  // so the result depends on the extents set just before. It then resets them to the empty box,
  // and a second call needs them set again.
  CRV_ClearPaintLayer_old();
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      const bool inside = y == 1 && (x == 1 || x == 2);
      for (int32_t c = 0; c < 4; ++c)
        ASSERT_EQ(p.pixels[(y * 4 + x) * 4 + c], inside ? 0 : 0xFFFF) << x << "," << y;
    }
  EXPECT_EQ((std::vector<int32_t>{p.left, p.top, p.right, p.bottom}),
            (std::vector<int32_t>{4, 3, 0, 0}));
  // Extents beyond the layer are clipped, never written past it.
  CRV_SetPaintLayerExtents(-10, -10, 100, 100);
  // The box is cut to columns 0 to 3 and rows 0 to 2, which is the whole layer, so nothing is left
  // to fill with 0xFFFF.
  CRV_ClearPaintLayer_old();
  for (int32_t i = 0; i < 4 * 3 * 4; ++i) ASSERT_EQ(p.pixels[i], 0);
}

TEST_F(LayerTest, SwapPaintLayerTwiceRestoresBoth) {
  ASSERT_EQ(CRV_CreateLayer(9, kW, kH), 1);
  CRV_SetLayerOptions(9, 1, 1, 20, "Darken");
  CRV_CreatePaintLayer(70, 40, "Glow");
  // Copies, not references, since a reference would follow the swap. The pixel pointers in them
  // are only compared; the blocks still belong to the engine.
  const LayerSlot slotBefore = SlotAt(9);
  const LayerSlot paintBefore = Engine().core.paintLayer;
  CRV_SwapPaintLayer(9);
  EXPECT_EQ(SlotAt(9).pixels, paintBefore.pixels);
  // 17 is Glow and 3 is Darken, so the mode has travelled with the pixels in both directions.
  EXPECT_EQ(SlotAt(9).mergeMode, 17);
  EXPECT_EQ(Engine().core.paintLayer.mergeMode, 3);
  CRV_SwapPaintLayer(9);
  // Compares field by field, and the names only up to their terminator, so leftover bytes behind a
  // shorter name do not matter. A field added to the record has to be added here too.
  const auto same = [](const LayerSlot& a, const LayerSlot& b) {
    return a.pixels == b.pixels && a.width == b.width && a.height == b.height &&
           a.rowStride == b.rowStride && a.visible == b.visible && a.alphaLocked == b.alphaLocked &&
           a.opacity == b.opacity && a.strength == b.strength &&
           std::strcmp(a.modeName, b.modeName) == 0 && a.mergeMode == b.mergeMode &&
           a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  EXPECT_TRUE(same(SlotAt(9), slotBefore));
  EXPECT_TRUE(same(Engine().core.paintLayer, paintBefore));
  CRV_SwapPaintLayer(272);
  EXPECT_TRUE(same(Engine().core.paintLayer, paintBefore));
}

// A layer in this mode supplies the brush texture only while it is visible and another layer is
// current. Both the options call and the selection re-evaluate this, so the steps must run in this
// order to see the texture built, deleted, built again and deleted.
TEST_F(LayerTest, Texturize3LayerSuppliesTheTextureWhileNotCurrent) {
  ASSERT_EQ(CRV_CreateLayer(2, kW, kH), 1);
  ASSERT_EQ(CRV_CreateLayer(3, kW, kH), 1);
  CRV_SetLayer(2);
  EXPECT_EQ(Engine().brush.texture, nullptr);
  CRV_SetLayerOptions(3, 1, 0, 100, "Texturize3");  // visible, not current: built
  EXPECT_NE(Engine().brush.texture, nullptr);
  CRV_SetLayer(3);  // becomes current: deleted
  EXPECT_EQ(Engine().brush.texture, nullptr);
  CRV_SetLayer(2);  // stops being current: built again
  EXPECT_NE(Engine().brush.texture, nullptr);
  CRV_SetLayerOptions(3, 0, 0, 100, "Normal");  // leaves mode 29: deleted
  EXPECT_EQ(Engine().brush.texture, nullptr);
}

}  // namespace
