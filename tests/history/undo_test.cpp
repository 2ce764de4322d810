// Undo records, the back buffer, the budget and the counters.
#include "history/undo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "history/history_fixture.h"

namespace {

using crv::Engine;
using crv::history::UndoEntry;

class UndoTest : public crv::testing::HistoryTest {
 protected:
  void SetUp() override { CreatePage(37, 23); }

  const UndoEntry& Entry(int32_t i) { return Engine().history.undoEntries[i]; }
  std::vector<int32_t> Rect(const UndoEntry& e) { return {e.left, e.top, e.right, e.bottom}; }

  // Kilobytes the history should hold: the back buffer plus every block,
  // each block truncated separately.
  int32_t ExpectedKb() {
    int64_t kb = int64_t(w_) * h_ * 10 / 1024;
    for (const UndoEntry& e : Engine().history.undoEntries) {
      const int64_t n = int64_t(e.right - e.left + 1) * (e.bottom - e.top + 1);
      if (e.pixels) kb += n * 8 / 1024;
      if (e.mask) kb += n * 2 / 1024;
    }
    return static_cast<int32_t>(kb);
  }
};

TEST_F(UndoTest, NoLevelsKeepsNoRecord) {
  FillRect(1, 1, 5, 5, 9);
  CRV_SaveUndoBuffer(1, 1);
  EXPECT_EQ(CRV_GetUndoCount(), 0);
  EXPECT_EQ(CRV_CanUndo(), 0);
  CRV_Undo();
  EXPECT_EQ(Layer()[(1 * 37 + 1) * 4], 9);
  // The back buffer still follows the edit.
  EXPECT_EQ(BackCopy(), LayerCopy());
}

TEST_F(UndoTest, NoPixelRecordWithoutACurrentLayerAtPageSize) {
  // After a resize the current slot still has the old size: pixels cannot be
  // recorded or applied, the mask still can.
  CRV_NewSize(nullptr, 20, 10, 8, 0);
  CRV_SetUndoLevels(10);
  CRV_InvalidateDirtyUndoCanvas();
  CRV_SaveUndoBuffer(1, 0);
  EXPECT_EQ(CRV_GetUndoCount(), 0);
  EXPECT_EQ(CRV_CanUndo(), 0);
  Engine().mask.mask[0] = 0;
  CRV_InvalidateDirtyUndoCanvas();
  CRV_SaveUndoBuffer(1, 1);
  EXPECT_EQ(CRV_GetUndoCount(), 1);
  EXPECT_EQ(Entry(0).pixels, nullptr);
  CRV_Undo();
  EXPECT_EQ(Engine().mask.mask[0], 0xFFFF);
  EXPECT_EQ(Engine().core.layers[kLayer].width, 37);  // the slot was never touched
}

TEST_F(UndoTest, LevelsAreCappedAndClearTheHistory) {
  struct Case {
    int32_t asked, stored;
  } cases[] = {{800, 500}, {500, 500}, {3, 3}, {0, 0}, {-2, 0}};
  for (const Case& c : cases) {
    CRV_SetUndoLevels(10);
    FillRect(0, 0, 3, 3, 1);
    CRV_SaveUndoBuffer(1, 0);
    EXPECT_EQ(CRV_SetUndoLevels(c.asked), c.stored);
    EXPECT_EQ(Engine().history.undoLevels, c.stored);
    EXPECT_EQ(CRV_GetUndoCount(), 0);
  }
}

TEST_F(UndoTest, DegenerateDirtyRectanglesStoreTheWholePage) {
  CRV_SetUndoLevels(10);
  struct Case {
    int32_t l, t, r, b;
    std::vector<int32_t> stored;
  } cases[] = {
      {36, 22, 0, 0, {0, 0, 36, 22}},        // the empty rectangle
      {5, 2, 5, 20, {0, 0, 36, 22}},         // one pixel wide
      {2, 7, 30, 7, {0, 0, 36, 22}},         // one pixel high
      {-10, -10, 500, 500, {0, 0, 36, 22}},  // clamped to the page
      {3, 4, 10, 8, {3, 4, 10, 8}},          // a real rectangle, inclusive
      {-3, 4, 10, 800, {0, 4, 10, 22}},      // clamped on two sides
  };
  for (const Case& c : cases) {
    Engine().history.strokeDirtyRect = {c.l, c.t, c.r, c.b};
    CRV_SaveUndoBuffer(1, 0);
    EXPECT_EQ(Rect(Entry(0)), c.stored) << c.l << "," << c.t << "," << c.r << "," << c.b;
    // The dirty rectangle is empty again: (w - 1, h - 1, 0, 0).
    const auto& d = Engine().history.strokeDirtyRect;
    EXPECT_EQ((std::vector<int32_t>{d.left, d.top, d.right, d.bottom}),
              (std::vector<int32_t>{36, 22, 0, 0}));
  }
  EXPECT_EQ(Engine().history.undoLayers[0], kLayer);
  EXPECT_EQ(Entry(0).maskFlag, 1);
}

TEST_F(UndoTest, CountersAroundOneUndo) {
  CRV_SetUndoLevels(10);
  FillRect(2, 2, 8, 8, 500);
  CRV_SaveUndoBuffer(1, 0);
  EXPECT_EQ(CRV_CanUndo(), 1);
  EXPECT_EQ(CRV_CanRedo(), 0);
  CRV_Undo();
  EXPECT_EQ(CRV_CanRedo(), 1);
  EXPECT_EQ(CRV_GetUndoCount(), 1);
  EXPECT_EQ(CRV_GetRedoCount(), 1);
  EXPECT_EQ(CRV_CanUndo(), 0);
  CRV_Undo();  // nothing left to undo
  EXPECT_EQ(CRV_GetRedoCount(), 1);
  // A new save drops the redo record.
  FillRect(10, 10, 12, 12, 7);
  CRV_SaveUndoBuffer(1, 0);
  EXPECT_EQ(CRV_GetRedoCount(), 0);
  EXPECT_EQ(CRV_GetUndoCount(), 1);
  EXPECT_EQ(CRV_CanRedo(), 0);
  EXPECT_EQ(Engine().history.undoMemoryUsed, ExpectedKb());
}

TEST_F(UndoTest, UndoRedoRoundTripsBitForBit) {
  CRV_SetUndoLevels(50);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> any(0, 65535);
  for (int64_t i = 0; i < Units(); ++i) Layer()[i] = static_cast<uint16_t>(any(rng));
  for (int32_t i = 0; i < w_ * h_; ++i) Mask()[i] = static_cast<uint16_t>(any(rng));
  CRV_SaveUndoBackBuffer(kLayer);

  // Twelve edits of random rectangles, some with the mask, each saved.
  std::vector<std::vector<uint16_t>> layers{LayerCopy()}, masks{MaskCopy()};
  for (int step = 0; step < 12; ++step) {
    int32_t l = rng() % 37, r = rng() % 37, t = rng() % 23, b = rng() % 23;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const bool withMask = step % 3 == 0;
    for (int32_t y = t; y <= b; ++y)
      for (int32_t x = l; x <= r; ++x) {
        for (int32_t c = 0; c < 4; ++c) Layer()[(y * 37 + x) * 4 + c] = uint16_t(any(rng));
        if (withMask) Mask()[y * 37 + x] = uint16_t(any(rng));
      }
    Engine().history.strokeDirtyRect = {l, t, r, b};
    CRV_SaveUndoBuffer(1, withMask ? 1 : 0);
    EXPECT_EQ(BackCopy(), LayerCopy());
    layers.push_back(LayerCopy());
    masks.push_back(MaskCopy());
  }
  for (int k = 11; k >= 0; --k) {
    CRV_Undo();
    ASSERT_EQ(LayerCopy(), layers[k]) << "undo to " << k;
    ASSERT_EQ(MaskCopy(), masks[k]) << "undo to " << k;
    ASSERT_EQ(BackCopy(), LayerCopy());
  }
  for (int k = 1; k <= 12; ++k) {
    CRV_Redo();
    ASSERT_EQ(LayerCopy(), layers[k]) << "redo to " << k;
    ASSERT_EQ(MaskCopy(), masks[k]) << "redo to " << k;
    ASSERT_EQ(BackCopy(), LayerCopy());
  }
  CRV_Redo();  // nothing left to redo
  EXPECT_EQ(LayerCopy(), layers[12]);
}

TEST_F(UndoTest, LargeRectanglesRoundTripOnThePool) {
  // 640 x 480 x 8 bytes = 2.4 MB: rectangles this big are split over the pool.
  CRV_SetThreadCount(4);
  CRV_NewSize(nullptr, 640, 480, 8, 0);
  w_ = 640;
  h_ = 480;
  ASSERT_EQ(CRV_CreateLayer(kLayer, 640, 480), 1);
  CRV_SetLayer(kLayer);
  CRV_SetUndoLevels(10);
  CRV_SetUndoMB(64);
  std::mt19937 rng(11);
  for (int64_t i = 0; i < Units(); ++i) Layer()[i] = static_cast<uint16_t>(rng());
  CRV_SaveUndoBackBuffer(kLayer);
  const std::vector<uint16_t> before = LayerCopy();
  struct Case {
    int32_t l, t, r, b;
  } cases[] = {{10, 10, 629, 469}, {0, 0, 639, 479}, {1, 2, 638, 300}};
  for (const Case& c : cases) {
    for (int32_t y = c.t; y <= c.b; ++y)
      for (int32_t x = c.l; x <= c.r; ++x) Layer()[(y * 640 + x) * 4 + 2] ^= 0x5A5A;
    Engine().history.strokeDirtyRect = {c.l, c.t, c.r, c.b};
    CRV_SaveUndoBuffer(1, 0);
  }
  const std::vector<uint16_t> after = LayerCopy();
  for (int i = 0; i < 3; ++i) CRV_Undo();
  EXPECT_EQ(LayerCopy(), before);
  EXPECT_EQ(BackCopy(), before);
  for (int i = 0; i < 3; ++i) CRV_Redo();
  EXPECT_EQ(LayerCopy(), after);
  EXPECT_EQ(BackCopy(), after);
  CRV_SetThreadCount(0);
}

TEST_F(UndoTest, UndoSelectsTheRecordsLayer) {
  ASSERT_EQ(CRV_CreateLayer(3, 37, 23), 1);
  CRV_SetUndoLevels(10);
  FillRect(0, 0, 9, 9, 11);  // on layer 2
  CRV_SaveUndoBuffer(1, 0);
  CRV_SetLayer(3);
  std::fill(Layer(3), Layer(3) + Units(), 22);
  CRV_InvalidateDirtyUndoCanvas();
  CRV_SaveUndoBuffer(1, 0);
  CRV_Undo();
  EXPECT_EQ(CRV_GetLayerNum(), 3);
  EXPECT_EQ(Layer(3)[0], 0);
  CRV_Undo();
  EXPECT_EQ(CRV_GetLayerNum(), 2);
  EXPECT_EQ(Layer(2)[0], 0);
  EXPECT_EQ(BackCopy(), LayerCopy(2));
  CRV_Redo();
  EXPECT_EQ(Layer(2)[0], 11);
  CRV_Redo();
  EXPECT_EQ(CRV_GetLayerNum(), 3);
  EXPECT_EQ(Layer(3)[0], 22);
  // A record whose layer is gone cannot be applied and stays where it is.
  CRV_Undo();
  CRV_Undo();
  CRV_DeleteLayer(3);
  const int32_t redo = CRV_GetRedoCount();
  CRV_Redo();  // layer 2's step: applies
  CRV_Redo();  // layer 3 is empty: nothing happens
  EXPECT_EQ(CRV_GetRedoCount(), redo - 1);
  EXPECT_EQ(CRV_GetLayerNum(), 2);
}

TEST_F(UndoTest, PausedHistoryDoesNothing) {
  CRV_SetUndoLevels(10);
  FillRect(0, 0, 5, 5, 3);
  CRV_SaveUndoBuffer(1, 0);
  CRV_PauseUndo();
  CRV_Undo();
  EXPECT_EQ(Layer()[0], 3);
  EXPECT_EQ(CRV_GetRedoCount(), 0);
  FillRect(0, 0, 5, 5, 4);
  CRV_SaveUndoBuffer(1, 0);
  EXPECT_EQ(CRV_GetUndoCount(), 1);
  EXPECT_EQ(Engine().history.backBuffer.pixels[0], 3);
  CRV_ResumeUndo();
  CRV_Undo();
  // The step undone is the first one; the unsaved edit is overwritten by it.
  EXPECT_EQ(Layer()[0], 0);
}

TEST_F(UndoTest, FixedBudgetAndOversizedRecords) {
  CRV_SetUndoMB(64);
  EXPECT_EQ(Engine().history.undoBudget, 65536);
  EXPECT_EQ(Engine().history.undoBudgetAuto, 0);
  EXPECT_EQ(CRV_GetTotalUndoMemory(), 64);
  // A 400 x 400 page: a whole-page record costs 400 * 400 * 10 / 1024 = 1562 KB,
  // more than a 1 MB budget: it frees every older record and still stores itself.
  CRV_NewSize(nullptr, 400, 400, 8, 0);
  w_ = h_ = 400;
  ASSERT_EQ(CRV_CreateLayer(kLayer, 400, 400), 1);
  CRV_SetLayer(kLayer);
  CRV_SetUndoLevels(10);
  CRV_SetUndoMB(1);
  for (uint16_t v = 1; v <= 3; ++v) {
    SaveFullPageStep(v);
    EXPECT_EQ(CRV_GetUndoCount(), 1);
    EXPECT_NE(Entry(0).pixels, nullptr);
    EXPECT_EQ(Engine().history.undoMemoryUsed, 1562 + 400 * 400 * 8 / 1024);
  }
  CRV_Undo();
  EXPECT_EQ(Layer()[0], 2);
}

TEST_F(UndoTest, AutomaticBudgetFollowsFreeMemory) {
  CRV_SetUndoMB(0);
  EXPECT_EQ(Engine().history.undoBudgetAuto, 1);
  // At least 15 * (37 * 23 / 1024) = 0 KB; on any real machine far more.
  EXPECT_GT(Engine().history.undoBudget, 1024);
  // The export recomputes the budget (free memory moves), then reports it.
  const int32_t megabytes = CRV_GetTotalUndoMemory();
  EXPECT_EQ(megabytes, Engine().history.undoBudget / 1024);
}

TEST_F(UndoTest, ReduceUndoFreesOldestPixelRecords) {
  // 64 x 64 page: full-page pixel records of 32 KB, mask records of 8 KB.
  CRV_NewSize(nullptr, 64, 64, 8, 0);
  w_ = h_ = 64;
  ASSERT_EQ(CRV_CreateLayer(kLayer, 64, 64), 1);
  CRV_SetLayer(kLayer);
  CRV_SetUndoLevels(10);
  CRV_SetUndoMB(64);
  CRV_InvalidateDirtyUndoCanvas();
  CRV_SaveUndoBuffer(0, 1);                               // record 3: mask only
  for (uint16_t v = 1; v <= 3; ++v) SaveFullPageStep(v);  // records 2, 1, 0
  ASSERT_EQ(CRV_GetUndoCount(), 4);
  struct Case {
    int32_t kb, countAfter;
  } cases[] = {
      {0, 4},   // frees nothing
      {1, 3},   // one record (32 KB) covers 1 KB: record 2 goes
      {33, 1},  // 32 < 33: records 1 and 0 both go
      {1, 1},   // only the mask record is left, and it is kept
  };
  for (const Case& c : cases) {
    CRV_ReduceUndo(c.kb);
    EXPECT_EQ(CRV_GetUndoCount(), c.countAfter) << c.kb;
    EXPECT_EQ(Engine().history.undoMemoryUsed, ExpectedKb()) << c.kb;
  }
  EXPECT_NE(Entry(3).mask, nullptr);
}

TEST_F(UndoTest, MemoryStaysWithinTheBudgetOver200RandomSaves) {
  // 256 x 256 page: the back buffer is 640 KB; budget 2 MB = 2048 KB.
  CRV_NewSize(nullptr, 256, 256, 8, 0);
  w_ = h_ = 256;
  ASSERT_EQ(CRV_CreateLayer(kLayer, 256, 256), 1);
  CRV_SetLayer(kLayer);
  CRV_SetUndoLevels(500);
  CRV_SetUndoMB(2);
  std::mt19937 rng(2024);
  int32_t maxRecords = 0;
  for (int i = 0; i < 200; ++i) {
    int32_t l = rng() % 256, r = rng() % 256, t = rng() % 256, b = rng() % 256;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const bool mask = rng() % 4 == 0;
    FillRect(l, t, r, b, static_cast<uint16_t>(i));
    CRV_SaveUndoBuffer(1, mask ? 1 : 0);
    const auto& e = Entry(0);
    const int64_t n = int64_t(e.right - e.left + 1) * (e.bottom - e.top + 1);
    const int32_t recordKb = static_cast<int32_t>(n * 10 / 1024);
    const int32_t used = Engine().history.undoMemoryUsed;
    ASSERT_EQ(used, ExpectedKb()) << i;
    ASSERT_LE(used, 2048 + recordKb) << i;
    ASSERT_LE(CRV_GetCurrentUndoMemory(), 2 + (recordKb + 1023) / 1024) << i;
    EXPECT_EQ(CRV_GetCurrentUndoMemory(), used / 1024);
    maxRecords = std::max(maxRecords, CRV_GetUndoCount());
  }
  EXPECT_GT(maxRecords, 2);  // the budget, not the table, limited the history
}

TEST_F(UndoTest, ClearUndoAndStartFade) {
  CRV_SetUndoLevels(10);
  EXPECT_EQ(CRV_StartFade(), 0);  // no undone step
  FillRect(0, 0, 9, 9, 5);
  CRV_SaveUndoBuffer(1, 0);
  FillRect(0, 0, 9, 9, 6);
  CRV_SaveUndoBuffer(1, 0);
  CRV_Undo();
  EXPECT_EQ(Layer()[0], 5);
  // Record 1 (the first step) applies its pixels; the count is unchanged.
  CRV_StartFade();
  EXPECT_EQ(Layer()[0], 0);
  EXPECT_EQ(CRV_GetRedoCount(), 1);
  CRV_UpdateFade(50);
  CRV_EndFade();
  CRV_SetGridSpacing(3);

  CRV_PauseUndo();
  CRV_ClearUndo();
  EXPECT_EQ(Engine().history.undoPaused, 0);
  EXPECT_EQ(CRV_GetUndoCount(), 0);
  EXPECT_EQ(CRV_GetRedoCount(), 0);
  EXPECT_EQ(Engine().history.undoMemoryUsed, 37 * 23 * 10 / 1024);
  EXPECT_EQ(BackCopy(), LayerCopy());
  CRV_InvalidateDirtyUndoCanvas();
  const auto& d = Engine().history.strokeDirtyRect;
  EXPECT_EQ((std::vector<int32_t>{d.left, d.top, d.right, d.bottom}),
            (std::vector<int32_t>{0, 0, 36, 22}));
}

}  // namespace
