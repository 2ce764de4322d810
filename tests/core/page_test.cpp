// The page lifecycle, the memory helpers, errors, seed and start directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "core/layers.h"
#include "corvane.h"

namespace {

using crv::Engine;

// Engine() state outlives a single test, so the page is freed after each one to keep its buffers
// and layers out of the next. Some tests have already deleted their page by then, so a repeated
// delete has to be harmless.
class PageTest : public ::testing::Test {
 protected:
  void TearDown() override { CRV_DeleteImage(); }
};

// Each side is judged by itself, and 10001 falls to 100 rather than to the limit. The row stride
// follows the clamped width at 4 bytes a pixel, so width 37 gives 148 and width 0 gives 0.
TEST_F(PageTest, ClampsSidesAsStated) {
  // Negative or above 10000 becomes 100; zero and 10000 pass unchanged.
  struct Case {
    int32_t w, h, expectW, expectH;
  } cases[] = {{-5, 20000, 100, 100}, {0, 50, 0, 50},   {10000, 0, 10000, 0},
               {10001, -1, 100, 100}, {37, 23, 37, 23}, {-1, 10001, 100, 100}};
  for (const Case& c : cases) {
    CRV_CreateImage(nullptr, c.w, c.h, 8, 0);
    EXPECT_EQ(Engine().core.pageWidth, c.expectW) << c.w;
    EXPECT_EQ(Engine().core.pageHeight, c.expectH) << c.h;
    EXPECT_EQ(Engine().core.pageRowStride, c.expectW * 4);
    CRV_DeleteImage();
  }
}

TEST_F(PageTest, CreateImageSizesEveryBuffer) {
  int marker = 0;
  CRV_CreateImage(&marker, 100, 60, 32, 0);
  const auto& e = Engine();
  EXPECT_EQ(e.core.hostWindow, &marker);
  EXPECT_EQ(e.core.maxBrushSize, 32);
  EXPECT_EQ(e.core.brushRowStride, 128);
  EXPECT_EQ(e.display.viewScaleInt, 1);
  EXPECT_EQ(e.display.viewScaleFloat, 1.0f);
  EXPECT_EQ(e.mask.maskEnabled, 1);
  // A mask sample takes 2 bytes, so 100 of them make a row of 200.
  EXPECT_EQ(e.mask.maskRowStride, 200);
  EXPECT_EQ(e.compositing.tracingMode, 0);
  ASSERT_NE(e.mask.mask, nullptr);
  for (int i = 0; i < 100 * 60; ++i) ASSERT_EQ(e.mask.mask[i], 0xFFFF) << i;
  EXPECT_NE(e.history.backBuffer.pixels, nullptr);
  EXPECT_NE(e.history.backBuffer.mask, nullptr);
  // The back buffer's kilobytes: 100 * 60 * 10 / 1024 = 58.
  EXPECT_EQ(e.history.undoMemoryUsed, 58);
  for (uint8_t* p : e.brush.gritPatterns) EXPECT_NE(p, nullptr);
  EXPECT_NE(e.brush.tipBuffer, nullptr);
  EXPECT_EQ(e.brush.blendBufferCount, 1);
  EXPECT_EQ(e.core.table255.length, 1000000);
  EXPECT_EQ(e.core.table255.modulus, 255);
  EXPECT_EQ(e.core.table254.modulus, 254);
  EXPECT_EQ(e.core.currentLayer, nullptr);
  EXPECT_EQ(e.core.traceSource, &e.core.layers[crv::core::TRACE_LAYER]);
  EXPECT_EQ(e.processing.source32.pixels, nullptr);
}

TEST_F(PageTest, CreateImageFreesLayersOfAnEarlierPage) {
  CRV_CreateImage(nullptr, 20, 10, 8, 0);
  ASSERT_EQ(CRV_CreateLayer(4, 20, 10), 1);
  // There is no CRV_DeleteImage in between: creating a page has to drop layer 4 by itself, whereas
  // CRV_NewSize keeps the layers.
  CRV_CreateImage(nullptr, 30, 10, 8, 0);
  EXPECT_EQ(CRV_GetLayerCount(), 0);
  EXPECT_EQ(Engine().core.pageWidth, 30);
}

TEST_F(PageTest, ZeroWidthGivesEmptyPage) {
  CRV_CreateImage(nullptr, 0, 50, 16, 0);
  EXPECT_EQ(Engine().core.pageWidth, 0);
  EXPECT_EQ(Engine().core.pageHeight, 50);
  // A layer without pixels still counts as created, and the calls below have to get through saving
  // and undoing it without leaving a redo step.
  EXPECT_EQ(CRV_CreateLayer(1, 0, 50), 1);
  // No pixel has alpha below 65280 on an empty page; every pixel equals (0, 0).
  EXPECT_EQ(CRV_IsLayerTransparent(1), 0);
  EXPECT_EQ(CRV_IsSingleColor(1), 1);
  CRV_SetLayer(1);
  CRV_InvalidateDirtyUndoCanvas();
  CRV_SetUndoLevels(5);
  CRV_SaveUndoBuffer(1, 1);
  CRV_Undo();
  EXPECT_EQ(CRV_GetRedoCount(), 0);
}

TEST_F(PageTest, NewSizeRebuildsPageBuffersButKeepsLayers) {
  CRV_CreateImage(nullptr, 40, 30, 16, 0);
  ASSERT_EQ(CRV_CreateLayer(1, 40, 30), 1);
  ASSERT_EQ(CRV_CreateLayer(2, 40, 30), 1);
  CRV_SetLayer(2);
  // The paint layer and the undo step give the resize something to discard; the undo count of 1
  // makes the later 0 meaningful.
  CRV_CreatePaintLayer(100, 100, "Normal");
  CRV_SetUndoLevels(10);
  CRV_InvalidateDirtyUndoCanvas();
  CRV_SaveUndoBuffer(1, 0);
  ASSERT_EQ(CRV_GetUndoCount(), 1);

  CRV_NewSize(nullptr, 20, 10, 8, 0);
  const auto& e = Engine();
  EXPECT_EQ(e.core.pageWidth, 20);
  EXPECT_EQ(e.core.pageHeight, 10);
  EXPECT_EQ(e.core.maxBrushSize, 8);
  // Layers keep their pixels and their own (old) size; the current layer stays.
  EXPECT_EQ(CRV_GetLayerCount(), 2);
  EXPECT_EQ(e.core.layers[2].width, 40);
  // The first samples differ, 0 in layer 2 and 0xFFFF in layer 1, so clearing or refilling both
  // slots alike would be noticed.
  EXPECT_EQ(e.core.layers[2].pixels[0], 0);
  EXPECT_EQ(e.core.layers[1].pixels[0], 0xFFFF);
  EXPECT_EQ(CRV_GetLayerNum(), 2);
  EXPECT_EQ(e.core.paintLayer.pixels, nullptr);
  EXPECT_EQ(CRV_GetUndoCount(), 0);
  for (int i = 0; i < 20 * 10; ++i) ASSERT_EQ(e.mask.mask[i], 0xFFFF);
  // 20 * 10 * 10 / 1024 = 1 kilobyte for the new back buffer.
  EXPECT_EQ(e.history.undoMemoryUsed, 1);
  // Old-size slots are never read at the new page size.
  std::vector<uint16_t> out(20 * 10 * 4, 7);
  // The buffer is filled with 7 beforehand, so a surviving 7 shows that nothing was copied. Layer
  // 2 is still 40 x 30, while the buffer has room for 20 x 10 pixels.
  CRV_GetLayerData(out.data(), 2);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(CRV_IsSingleColor(2), 0);
  // Recreating the slot at the new size reallocates it.
  EXPECT_EQ(CRV_CreateLayer(2, 20, 10), 1);
  EXPECT_EQ(e.core.layers[2].width, 20);
  CRV_GetLayerData(out.data(), 2);
  EXPECT_EQ(out[0], 0);
}

TEST_F(PageTest, DeleteImageFreesPageButKeepsProcessWideValues) {
  CRV_SetRandomSeed(3);
  CRV_SetStartDir("/tmp/start");
  CRV_CreateImage(nullptr, 16, 16, 8, 0);
  ASSERT_EQ(CRV_CreateLayer(5, 16, 16), 1);
  CRV_SetLastError("kept");
  // The random tables belong to the process rather than the page, so this pointer must be
  // unchanged after the deletion.
  uint8_t* table = Engine().core.table255.data;
  CRV_DeleteImage();
  const auto& e = Engine();
  EXPECT_EQ(CRV_GetLayerCount(), 0);
  EXPECT_EQ(e.mask.mask, nullptr);
  EXPECT_EQ(e.history.backBuffer.pixels, nullptr);
  EXPECT_EQ(e.brush.tipBuffer, nullptr);
  EXPECT_EQ(e.brush.blendBufferCount, 0);
  EXPECT_EQ(e.history.undoMemoryUsed, 0);
  EXPECT_STREQ(CRV_GetLastError(), "kept");
  EXPECT_STREQ(e.core.startDir, "/tmp/start");
  EXPECT_EQ(e.core.randomSeed, 3);
  EXPECT_EQ(e.core.table255.data, table);
  // Everything on a missing page does nothing.
  CRV_SetLayer(5);
  CRV_SaveUndoBuffer(1, 1);
  CRV_Undo();
  CRV_DeleteImage();
}

TEST_F(PageTest, OverflowingBrushBuffersFailWithTheirText) {
  // (50000 + 25)^2 = 2,502,500,625 bytes per grit pattern is beyond 32-bit
  // byte counts: refused, the call ends, the later buffers stay null.
  CRV_SetLastError("");
  // The page size survives the failure, so width 64 can be read back and a layer of that size can
  // still be created, although the page has no mask or back buffer.
  CRV_CreateImage(nullptr, 64, 64, 50000, 0);
  EXPECT_STREQ(CRV_GetLastError(), "CreateImage Excpt");
  EXPECT_EQ(Engine().core.pageWidth, 64);
  EXPECT_EQ(Engine().mask.mask, nullptr);
  EXPECT_EQ(Engine().history.backBuffer.pixels, nullptr);
  EXPECT_EQ(CRV_CreateLayer(1, 64, 64), 1);
  CRV_SetLayer(1);
  CRV_SaveUndoBuffer(1, 1);  // no back buffer: nothing to record, no crash

  CRV_NewSize(nullptr, 32, 32, 8, 0);
  EXPECT_NE(Engine().mask.mask, nullptr);
  CRV_SetLastError("");
  // (60000 + 25)^2 = 3,603,000,625 is too large as well. The mask from the previous good size is
  // gone afterwards, so a failed resize does not fall back to the old buffers.
  CRV_NewSize(nullptr, 32, 32, 60000, 0);
  EXPECT_STREQ(CRV_GetLastError(), "NewSize Excpt");
  EXPECT_EQ(Engine().mask.mask, nullptr);
  // A sound size afterwards gives a whole page again.
  CRV_NewSize(nullptr, 32, 32, 8, 0);
  EXPECT_NE(Engine().mask.mask, nullptr);
  EXPECT_NE(Engine().history.backBuffer.mask, nullptr);
}

// Overlong text is cut, not refused. Null leaves the stored text alone, and a shorter message
// replaces the long one with no tail left behind.
TEST(ErrorsTest, LastErrorKeepsFirst511Characters) {
  std::string longText(600, 'x');
  CRV_SetLastError(longText.c_str());
  EXPECT_EQ(std::string(CRV_GetLastError()), std::string(511, 'x'));
  CRV_SetLastError(nullptr);
  EXPECT_EQ(std::strlen(CRV_GetLastError()), 511u);
  CRV_SetLastError("short");
  EXPECT_STREQ(CRV_GetLastError(), "short");
}

// Unlike the error text, a path that is too long is refused whole, because a shortened path would
// name another place. Null is ignored too, but an empty string is stored.
TEST(StartDirTest, StoresPathsShorterThan1024Characters) {
  const std::string ok(1023, 'a');
  CRV_SetStartDir(ok.c_str());
  EXPECT_EQ(std::string(Engine().core.startDir), ok);
  const std::string tooLong(1024, 'b');
  CRV_SetStartDir(tooLong.c_str());
  EXPECT_EQ(std::string(Engine().core.startDir), ok);
  CRV_SetStartDir(nullptr);
  EXPECT_EQ(std::string(Engine().core.startDir), ok);
  CRV_SetStartDir("");
  EXPECT_STREQ(Engine().core.startDir, "");
}

// -2.5 becomes trunc(-3.5) = -3, as with std::floor, but -3.0 becomes trunc(-4.0) = -4 where
// std::floor gives -3, so the two cannot be swapped.
TEST(FloorTest, TruncatesWithOneBelowForNegatives) {
  // x >= 0: trunc(x); x < 0: trunc(x - 1), so whole negatives drop by one.
  struct Case {
    float x, expected;
  } cases[] = {{2.7f, 2.0f},   {0.0f, 0.0f},   {-0.5f, -1.0f}, {-3.0f, -4.0f},
               {-2.5f, -3.0f}, {-2.0f, -3.0f}, {5.0f, 5.0f},   {1e9f, 1e9f}};
  for (const Case& c : cases) EXPECT_EQ(CRV_Floor(c.x), c.expected) << c.x;
}

TEST(MemoryHelpersTest, CopyFreeAndAddress) {
  char src[8] = "abcdefg", dst[8] = {};
  CRV_Memcpy(dst, src, 4);
  EXPECT_EQ(std::string(dst, 4), "abcd");
  EXPECT_EQ(dst[4], 0);
  CRV_Memcpy(nullptr, src, 4);
  CRV_Memcpy(dst, nullptr, 4);
  // A negative count has to be caught before it becomes a size_t, where -3 would be a huge length.
  CRV_Memcpy(dst, src, -3);
  EXPECT_EQ(std::string(dst, 4), "abcd");
  EXPECT_EQ(BankAdrs(dst), static_cast<void*>(dst));
  EXPECT_EQ(BankAdrs(nullptr), nullptr);
  EXPECT_EQ(CRV_Alloc(-1), nullptr);
  void* block = CRV_Alloc(100);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, 100);
  CRV_Free(block);
  CRV_Free(nullptr);
}

// Reading consumes the flag, so a second reader gets 0 until it is set again.
TEST(DisplayChangedTest, ReadsAndClearsTheFlag) {
  Engine().core.displayChanged = 1;
  EXPECT_EQ(CRV_IsDisplayChanged(), 1);
  EXPECT_EQ(CRV_IsDisplayChanged(), 0);
}

// Minor and patch get two decimal digits each, so 2.3.4 would read 20304; a part of 100 or more
// would spill into the next one.
TEST(VersionTest, MatchesHeaderMacros) {
  EXPECT_EQ(CRV_GetVersion(),
            CORVANE_VERSION_MAJOR * 10000 + CORVANE_VERSION_MINOR * 100 + CORVANE_VERSION_PATCH);
}

}  // namespace
