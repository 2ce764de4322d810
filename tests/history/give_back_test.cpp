// Allocation under memory pressure: history is given up oldest first, the
// give-back loops end, and nothing but history is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/alloc.h"
#include "history/history_fixture.h"

namespace {

using crv::Engine;
using crv::core::SetAllocFailHook;

class GiveBackTest : public crv::testing::HistoryTest {
 protected:
  // A 64 x 64 page: a full-page pixel record holds 64 * 64 * 8 = 32768 bytes,
  // accounted as 32 kilobytes; the back buffer is 64 * 64 * 10 / 1024 = 40.
  void SetUp() override {
    CreatePage(64, 64);
    CRV_SetUndoLevels(10);
    CRV_SetUndoMB(64);
    // Steps 1..5 each fill the layer with their number; record k (0 newest)
    // holds the layer before step 5 - k, i.e. the value 4 - k.
    for (uint16_t v = 1; v <= 5; ++v) SaveFullPageStep(v);
    ASSERT_EQ(CRV_GetUndoCount(), 5);
    ASSERT_EQ(Engine().history.undoMemoryUsed, 40 + 5 * 32);
  }

  // Fails requests of `bytes` while failures remain (forever when negative).
  void FailRequestsOf(size_t bytes, int failures) {
    attempts_ = 0;
    failuresLeft_ = failures;
    SetAllocFailHook([this, bytes](size_t n) {
      if (n != bytes) return false;
      ++attempts_;
      if (failuresLeft_ == 0) return false;
      if (failuresLeft_ > 0) --failuresLeft_;
      return true;
    });
  }

  // Undoes every step and returns the layer's first unit after each.
  std::vector<uint16_t> UndoAll() {
    std::vector<uint16_t> seen;
    while (CRV_CanUndo()) {
      CRV_Undo();
      seen.push_back(Layer()[0]);
    }
    return seen;
  }

  int attempts_ = 0;
  int failuresLeft_ = 0;
};

TEST_F(GiveBackTest, LayerAllocationGivesUpTheOldestStepsOnly) {
  const std::vector<uint16_t> background = LayerCopy(1);
  const std::vector<uint16_t> mask = MaskCopy();
  // CRV_CreateLayer asks for 64 * 64 * 4 units = 32768 bytes, i.e. 32 KB to
  // reduce; each round frees the oldest pixel record (32 KB), so two failed
  // attempts cost exactly records 4 and 3.
  FailRequestsOf(64 * 64 * 8, 2);
  EXPECT_EQ(CRV_CreateLayer(3, 64, 64), 1);
  EXPECT_EQ(attempts_, 3);
  EXPECT_EQ(CRV_GetUndoCount(), 3);
  EXPECT_EQ(Engine().history.undoMemoryUsed, 40 + 3 * 32);
  // The newest three steps still undo exactly: values 4, 3, 2; then nothing.
  EXPECT_EQ(UndoAll(), (std::vector<uint16_t>{4, 3, 2}));
  // Nothing else was lost: the other layer, the mask, the new layer.
  EXPECT_EQ(LayerCopy(1), background);
  EXPECT_EQ(MaskCopy(), mask);
  EXPECT_TRUE(std::all_of(Layer(3), Layer(3) + Units(), [](uint16_t v) { return v == 0; }));
  // And the redo side is intact.
  CRV_Redo();
  CRV_Redo();
  CRV_Redo();
  EXPECT_EQ(Layer()[0], 5);
}

TEST_F(GiveBackTest, RequestsBelowOneKilobyteStillEnd) {
  // 100 bytes is 0 KB: each round still frees one record; after five rounds
  // no step is left and the sixth failure returns null.
  FailRequestsOf(100, -1);
  EXPECT_EQ(crv::core::x_NewCharUndoReduce(100), nullptr);
  EXPECT_EQ(attempts_, 6);
  EXPECT_EQ(CRV_GetUndoCount(), 0);
  EXPECT_EQ(Engine().history.undoMemoryUsed, 40);
  EXPECT_EQ(CRV_GetLayerCount(), 2);
}

TEST_F(GiveBackTest, MaskOnlyHistoryEndsAtOnce) {
  CRV_SetUndoLevels(10);
  for (int i = 0; i < 3; ++i) {
    Mask()[i] = 0;
    CRV_InvalidateDirtyUndoCanvas();
    CRV_SaveUndoBuffer(0, 1);
  }
  ASSERT_EQ(CRV_GetUndoCount(), 3);
  // Records holding only a mask are never freed: one round frees nothing, so
  // the loop stops after the first retry decision.
  FailRequestsOf(2000, -1);
  EXPECT_EQ(crv::core::x_NewShortUndoReduce(1000), nullptr);
  EXPECT_EQ(attempts_, 1);
  EXPECT_EQ(CRV_GetUndoCount(), 3);
  FailRequestsOf(5000, -1);
  EXPECT_EQ(CRV_Alloc(5000), nullptr);
  EXPECT_EQ(attempts_, 1);
}

TEST_F(GiveBackTest, HostAllocGivesBackHistoryThenFails) {
  // CRV_Alloc(5000) reduces by 5000 / 1024 = 4 KB per round: one record each.
  FailRequestsOf(5000, -1);
  EXPECT_EQ(CRV_Alloc(5000), nullptr);
  EXPECT_EQ(attempts_, 6);
  EXPECT_EQ(CRV_GetUndoCount(), 0);
  // With no history left a failure returns null at once.
  FailRequestsOf(5000, -1);
  EXPECT_EQ(CRV_Alloc(5000), nullptr);
  EXPECT_EQ(attempts_, 1);
}

TEST_F(GiveBackTest, HostAllocRetriesAfterDroppingRedoSteps) {
  UndoAll();
  ASSERT_EQ(CRV_GetRedoCount(), 5);
  ASSERT_EQ(CRV_CanUndo(), 0);
  // Only redo steps exist: the first round drops them all and the retry succeeds.
  FailRequestsOf(5000, 1);
  void* block = CRV_Alloc(5000);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(attempts_, 2);
  EXPECT_EQ(CRV_GetRedoCount(), 0);
  EXPECT_EQ(CRV_GetUndoCount(), 0);
  CRV_Free(block);
}

TEST_F(GiveBackTest, SaveGivesUpOlderRecordsWhenTheHeapRefuses) {
  // The save frees record n (9 down to 0) before each attempt at its block.
  // Records 5..9 are empty, so the first five failures cost nothing; each
  // further failure costs the oldest remaining step.
  struct Case {
    int failures, attempts, count;
    std::vector<uint16_t> undone;
  } cases[] = {
      {2, 3, 6, {5, 4, 3, 2, 1, 0}},  // block had at n = 7
      {7, 8, 3, {5, 4, 3}},           // records 4, 3, 2 given up, had at n = 2
      {10, 10, 0, {}},                // every attempt failed: no record at all
  };
  for (const Case& c : cases) {
    CRV_SetUndoLevels(10);
    std::fill(Layer(), Layer() + Units(), 0);
    CRV_SaveUndoBackBuffer(kLayer);
    for (uint16_t v = 1; v <= 5; ++v) SaveFullPageStep(v);
    FailRequestsOf(64 * 64 * 8, c.failures);
    SaveFullPageStep(6);
    SetAllocFailHook({});
    EXPECT_EQ(attempts_, c.attempts) << c.failures;
    EXPECT_EQ(CRV_GetUndoCount(), c.count) << c.failures;
    // Whether or not a record was made, the back buffer now equals the layer.
    EXPECT_EQ(BackCopy(), LayerCopy()) << c.failures;
    EXPECT_EQ(Engine().history.undoMemoryUsed, 40 + c.count * 32) << c.failures;
    EXPECT_EQ(UndoAll(), c.undone) << c.failures;
  }
}

}  // namespace
