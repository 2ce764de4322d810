#include "platform/system/usable_cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include "platform/magick/magick.h"

namespace {

using crv::platform::ProcessorsFromCpuMax;
using crv::platform::UsableProcessors;

TEST(UsableCpusTest, CpuMaxQuotaRoundsUp) {
  struct Case {
    const char* text;
    int32_t processors;
  } const cases[] = {
      {"max 100000\n", 0},     // no limit
      {"200000 100000\n", 2},  // two whole processors
      {"150000 100000\n", 2},  // one and a half: the half still runs
      {"50000 100000", 1},     // less than one still gets a thread
      {"0 100000", 0},         // nonsense quota: no limit read
      {"100000 0", 0},         // nonsense period
      {"", 0},
      {"garbage", 0},
      {"12x 100000", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessorsFromCpuMax(c.text), c.processors) << c.text;
}

// The figure follows the affinity mask, as under `taskset`.
TEST(UsableCpusTest, FollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const int32_t all = UsableProcessors();
  EXPECT_GE(all, 1);
  EXPECT_LE(all, CPU_COUNT(&saved));

  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableProcessors(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(UsableProcessors(), all);
}

// The wand's cap for "every processor" is the engine's figure, which the wand
// accepts as it is (it refuses more than it may run on).
TEST(UsableCpusTest, WandCapMatchesUsableProcessors) {
  ASSERT_TRUE(crv::platform::magick::Start());
  crv::platform::magick::SetThreadLimit(0);
  EXPECT_EQ(crv::platform::magick::ThreadLimit(), UsableProcessors());
}

}  // namespace
