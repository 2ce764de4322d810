// The fork-join row pool: same results as a serial loop, every row once,
// failures reach the caller, nested loops run inline.
#include "core/row_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "corvane.h"

namespace {

using crv::core::ParallelRows;

class RowPoolTest : public ::testing::Test {
 protected:
  void TearDown() override { CRV_SetThreadCount(0); }
};

// Gives each row a value derived from its index, so a row computed with the wrong index tends to
// show up; the product wraps, which is well defined for unsigned numbers. Mix(0) is 0, the same as
// an untouched element, so row 0 relies on the visit counts.
uint32_t Mix(uint32_t v) { return (v * 2654435761u) ^ (v >> 3); }

TEST_F(RowPoolTest, EveryRowOnceAndResultsMatchSerial) {
  struct Case {
    int32_t threads, rows, minRows;
  } cases[] = {{1, 1000, 1}, {2, 1000, 1}, {4, 1000, 7},   {8, 3, 1},
               {8, 1, 1},    {3, 999, 64}, {16, 10000, 1}, {4, 0, 1}};
  for (const Case& c : cases) {
    CRV_SetThreadCount(c.threads);
    std::vector<uint32_t> serial(c.rows), parallel(c.rows, 0);
    for (int32_t y = 0; y < c.rows; ++y) serial[y] = Mix(y);
    std::vector<std::atomic<int32_t>> visits(c.rows);
    ParallelRows(c.rows, c.minRows, [&](int32_t y0, int32_t y1) {
      // An ASSERT in the lambda returns from that band only; the rows it skips then fail the visit
      // check below. With 0 rows no range can pass these three checks, so the callback must not
      // run.
      ASSERT_LE(0, y0);
      ASSERT_LT(y0, y1);
      ASSERT_LE(y1, c.rows);
      for (int32_t y = y0; y < y1; ++y) {
        parallel[y] = Mix(y);
        visits[y].fetch_add(1);
      }
    });
    EXPECT_EQ(parallel, serial) << c.threads << " threads, " << c.rows << " rows";
    for (int32_t y = 0; y < c.rows; ++y) ASSERT_EQ(visits[y].load(), 1) << y;
  }
}

TEST_F(RowPoolTest, BandsHoldAtLeastMinRowsExceptTheLast) {
  CRV_SetThreadCount(4);
  std::atomic<int32_t> shortBands{0};
  ParallelRows(1000, 50, [&](int32_t y0, int32_t y1) {
    if (y1 - y0 < 50 && y1 != 1000) shortBands.fetch_add(1);
  });
  EXPECT_EQ(shortBands.load(), 0);
}

TEST_F(RowPoolTest, AFailingBandReachesTheCallerAndThePoolGoesOn) {
  for (int32_t threads : {1, 4}) {
    CRV_SetThreadCount(threads);
    EXPECT_THROW(ParallelRows(1000, 1,
                              [](int32_t y0, int32_t y1) {
                                // Ranges are half-open, so exactly one band holds row 500 wherever
                                // the cuts fall: with cuts every 250 rows, 500 to 750 throws and
                                // 250 to 500 does not.
                                if (y0 <= 500 && 500 < y1) throw std::runtime_error("row 500");
                              }),
                 std::runtime_error);
    std::atomic<int64_t> sum{0};
    // The same pool must still run every row after the failure; 0 + 1 + ... + 999 is 499500.
    ParallelRows(1000, 1, [&](int32_t y0, int32_t y1) {
      for (int32_t y = y0; y < y1; ++y) sum += y;
    });
    EXPECT_EQ(sum.load(), 999 * 1000 / 2);
  }
}

TEST_F(RowPoolTest, NestedLoopsRunInlineAndComplete) {
  CRV_SetThreadCount(4);
  constexpr int32_t kOuter = 64, kInner = 100;
  std::vector<int64_t> sums(kOuter, 0);
  ParallelRows(kOuter, 1, [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y) {
      const std::thread::id self = std::this_thread::get_id();
      // A plain bool is enough because the inner loop is expected to stay on the thread that runs
      // this outer band.
      bool sameThread = true;
      ParallelRows(kInner, 1, [&](int32_t x0, int32_t x1) {
        sameThread = sameThread && std::this_thread::get_id() == self;
        for (int32_t x = x0; x < x1; ++x) sums[y] += x * (y + 1);
      });
      EXPECT_TRUE(sameThread);
    }
  });
  // sum over x of x * (y + 1) = 4950 * (y + 1).
  for (int32_t y = 0; y < kOuter; ++y) EXPECT_EQ(sums[y], 4950 * (y + 1)) << y;
}

TEST_F(RowPoolTest, ThreadCountExport) {
  CRV_SetThreadCount(3);
  EXPECT_EQ(CRV_GetThreadCount(), 3);
  // 0 or below: every processor the process may use.
  CRV_SetThreadCount(0);
  const int32_t all = CRV_GetThreadCount();
  EXPECT_GE(all, 1);
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1, and the
  // process may be allowed fewer processors than the machine has, hence a bound and not equality.
  EXPECT_LE(all, static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())));
  CRV_SetThreadCount(-4);
  EXPECT_EQ(CRV_GetThreadCount(), all);
}

// Aligned bands: every row once, cut at multiples of one band height counted
// from -origin (negative origins too), and a failure still reaches the caller.
TEST_F(RowPoolTest, AlignedBandsFollowTheOriginAndCoverEveryRowOnce) {
  struct Case {
    int32_t threads, rows, minRows, origin;
  } cases[] = {
      {4, 256, 8, 0}, {4, 256, 8, 37}, {15, 256, 8, -5}, {3, 40, 8, 1001}, {8, 5000, 1, 3}};
  for (const Case& c : cases) {
    CRV_SetThreadCount(c.threads);
    std::mutex lock;
    std::vector<std::pair<int32_t, int32_t>> bands;
    std::vector<std::atomic<int32_t>> visits(c.rows);
    crv::core::ParallelRowsAligned(c.rows, c.minRows, c.origin, 64, [&](int32_t y0, int32_t y1) {
      for (int32_t y = y0; y < y1; ++y) visits[y].fetch_add(1);
      std::lock_guard guard(lock);
      bands.push_back({y0, y1});
    });
    for (int32_t y = 0; y < c.rows; ++y) ASSERT_EQ(visits[y].load(), 1) << y;
    std::sort(bands.begin(), bands.end());
    // With at least three bands, bands[1] is neither the first nor the last, the two that may be
    // cut short.
    ASSERT_GT(bands.size(), 2u) << c.rows;
    const int32_t height = bands[1].second - bands[1].first;  // an inner band
    EXPECT_GE(height, c.minRows);
    for (size_t i = 1; i < bands.size(); ++i) {
      // In C++ the remainder of a negative sum is negative or zero; adding height and reducing
      // again brings it into 0 to height - 1. With a height of 8 and origin 37, cuts would fall at
      // rows 3, 11, 19, as 37 + 3 = 40.
      EXPECT_EQ(((c.origin + bands[i].first) % height + height) % height, 0) << i;
      if (i + 1 < bands.size()) EXPECT_EQ(bands[i].second - bands[i].first, height) << i;
    }
  }
  CRV_SetThreadCount(4);
  EXPECT_THROW(crv::core::ParallelRowsAligned(256, 8, 3, 64,
                                              [](int32_t y0, int32_t y1) {
                                                if (y0 <= 100 && 100 < y1)
                                                  throw std::runtime_error("row 100");
                                              }),
               std::runtime_error);
}

}  // namespace
