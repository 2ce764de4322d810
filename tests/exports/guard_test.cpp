// The one failure convention: whatever a body throws becomes the export's
// fixed text and its failure value; allocation failures reach the caller as
// the stated results.
#include "exports/guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "core/alloc.h"
#include "core/engine_state.h"
#include "corvane.h"

namespace {

using crv::exports::Guard;

TEST(GuardTest, AnyExceptionBecomesTextAndFailureValue) {
  CRV_SetLastError("");
  EXPECT_EQ(Guard("A Excpt", 0, []() -> int { throw std::bad_alloc(); }), 0);
  EXPECT_STREQ(CRV_GetLastError(), "A Excpt");
  EXPECT_EQ(Guard("B Excpt", static_cast<void*>(nullptr),
                  []() -> void* { throw std::runtime_error("x"); }),
            nullptr);
  EXPECT_STREQ(CRV_GetLastError(), "B Excpt");
  Guard("C Excpt", [] { throw 42; });
  EXPECT_STREQ(CRV_GetLastError(), "C Excpt");
  // Success returns the body's value and leaves the previous text in place.
  EXPECT_EQ(Guard("D Excpt", -1, [] { return 7; }), 7);
  EXPECT_STREQ(CRV_GetLastError(), "C Excpt");
}

TEST(GuardTest, FailedLayerAllocationsGiveTheStatedResults) {
  CRV_CreateImage(nullptr, 32, 16, 8, 0);
  // With no history, a refused block is final: 0 and a slot without pixels.
  crv::core::SetAllocFailHook([](size_t bytes) { return bytes == 32 * 16 * 8; });
  EXPECT_EQ(CRV_CreateLayer(4, 32, 16), 0);
  EXPECT_EQ(crv::Engine().core.layers[4].pixels, nullptr);
  EXPECT_EQ(CRV_GetLayerCount(), 0);
  // The paint layer still takes its options and returns its mode.
  EXPECT_EQ(CRV_CreatePaintLayer(100, 100, "Screen"), 2);
  EXPECT_EQ(crv::Engine().core.paintLayer.pixels, nullptr);
  crv::core::SetAllocFailHook({});
  EXPECT_EQ(CRV_CreateLayer(4, 32, 16), 1);
  CRV_DeleteImage();
}

}  // namespace
