// The per-thread generator and the cached random tables.
#include "core/rng.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/engine_state.h"
#include "core/page.h"
#include "corvane.h"

namespace {

using crv::Engine;
using crv::core::MakeRandArrayByte;
using crv::core::RandArrayByte;

// state = state * 214013 + 2531011, rand = (state >> 16) & 0x7FFF. From seed 1:
// state 2745024 -> 41; 1210316419 -> 18467; 415139642 -> 6334;
// 1736732949 -> 26500; 1256316804 -> 19169; then 15724.
constexpr int32_t kSeed1[] = {41, 18467, 6334, 26500, 19169, 15724};

// Widens the bytes to int32_t so that a whole table compares directly with the expected lists.
std::vector<int32_t> Bytes(const RandArrayByte& t) {
  return std::vector<int32_t>(t.data, t.data + t.length);
}

// The test owns the table's block and frees it here, as no page does so. Resetting the seed to 0
// keeps one test's choice from reaching the next.
class RandTableTest : public ::testing::Test {
 protected:
  void TearDown() override {
    crv::core::FreeBlock(table.data);
    CRV_SetRandomSeed(0);
  }
  RandArrayByte table;
};

TEST(RandTest, FollowsTheLinearCongruentialSequence) {
  crv::core::SeedRand(1);
  for (int32_t v : kSeed1) EXPECT_EQ(crv::core::Rand(), v);
  // Seed 0: state 2531011 -> 38, then 7719.
  CRV_SetRandomSeed(0);
  EXPECT_EQ(crv::core::Rand(), 38);
  EXPECT_EQ(crv::core::Rand(), 7719);
}

// The other thread seeds and draws between two draws of this one. The join makes sure it has
// finished, so a shared state would show up as something other than 18467.
TEST(RandTest, StateIsPerThread) {
  crv::core::SeedRand(1);
  EXPECT_EQ(crv::core::Rand(), kSeed1[0]);
  std::thread other([] {
    CRV_SetRandomSeed(99);
    crv::core::Rand();
  });
  other.join();
  EXPECT_EQ(crv::core::Rand(), kSeed1[1]);
  CRV_SetRandomSeed(0);
}

TEST_F(RandTableTest, StoresLowByteOfRandModModulus) {
  CRV_SetRandomSeed(1);
  struct Case {
    int32_t modulus;
    std::vector<int32_t> expected;
  } cases[] = {
      // 41, 18467 % 255 = 107, 6334 % 255 = 214, 26500 % 255 = 235, 19169 % 255 = 44
      {255, {41, 107, 214, 235, 44}},
      // 18467 % 254 = 179, 6334 % 254 = 238, 26500 % 254 = 84, 19169 % 254 = 119
      {254, {41, 179, 238, 84, 119}},
      // (rand % 1000) & 0xFF: 41; 467 - 256 = 211; 334 - 256 = 78; 500 - 256 = 244; 169
      {1000, {41, 211, 78, 244, 169}},
      {256, {41, 18467 & 0xFF, 6334 & 0xFF, 26500 & 0xFF, 19169 & 0xFF}},
  };
  // One table serves all the cases without reseeding in between. Each new modulus forces a rebuild
  // that starts again from seed 1; if it carried on from the last draw, the second case would
  // begin with 15724 instead of 41.
  for (const Case& c : cases) {
    MakeRandArrayByte(table, c.modulus, 5);
    EXPECT_EQ(Bytes(table), c.expected) << c.modulus;
    EXPECT_EQ(table.modulus, c.modulus);
    EXPECT_EQ(table.seed, 1);
    // Exactly `length` draws were taken from the seed.
    EXPECT_EQ(crv::core::Rand(), kSeed1[5]);
  }
}

TEST_F(RandTableTest, ReusesTheTableUntilSeedModulusOrLengthChange) {
  CRV_SetRandomSeed(1);
  MakeRandArrayByte(table, 255, 5);
  const uint8_t* first = table.data;
  // Same arguments and seed: untouched and the generator is not reseeded.
  crv::core::SeedRand(777);
  // A needless rebuild would reseed the generator with 1 and take five draws, so the next value
  // would be 15724 rather than 2575.
  MakeRandArrayByte(table, 255, 5);
  EXPECT_EQ(table.data, first);
  EXPECT_EQ(crv::core::Rand(), 2575);  // first draw from seed 777

  // A new seed rebuilds: seed 2 gives 45, 29216 % 255 = 146, 24198 % 255 = 228.
  CRV_SetRandomSeed(2);
  // Seed and length both change here; the two calls after it change the length alone and then the
  // modulus alone.
  MakeRandArrayByte(table, 255, 3);
  EXPECT_EQ(Bytes(table), (std::vector<int32_t>{45, 146, 228}));
  MakeRandArrayByte(table, 255, 2);
  EXPECT_EQ(table.length, 2);
  MakeRandArrayByte(table, 254, 2);
  EXPECT_EQ(table.modulus, 254);
}

// A remainder by zero is undefined, so the request has to end with an error and no data. The
// failure must not stick to the table, which the next call fills.
TEST_F(RandTableTest, ModulusZeroFailsWithItsText) {
  CRV_SetLastError("");
  MakeRandArrayByte(table, 0, 5);
  EXPECT_STREQ(CRV_GetLastError(), "MakeRandArrayByte Excpt");
  EXPECT_EQ(table.data, nullptr);
  // The next sound request builds the table.
  MakeRandArrayByte(table, 255, 5);
  EXPECT_NE(table.data, nullptr);
}

TEST(PageRandTablesTest, CreateImageBuildsBothTablesFromTheSeed) {
  CRV_SetRandomSeed(1);
  CRV_CreateImage(nullptr, 8, 8, 4, 0);
  const auto& c = Engine().core;
  ASSERT_EQ(c.table255.length, 1000000);
  ASSERT_EQ(c.table254.length, 1000000);
  // Both tables start from the seed instead of sharing one run of draws: the second draw, 18467,
  // gives 107 modulo 255 here and 179 modulo 254 below.
  EXPECT_EQ(std::vector<int32_t>(c.table255.data, c.table255.data + 5),
            (std::vector<int32_t>{41, 107, 214, 235, 44}));
  EXPECT_EQ(std::vector<int32_t>(c.table254.data, c.table254.data + 5),
            (std::vector<int32_t>{41, 179, 238, 84, 119}));
  // A second page with the same seed reuses both tables.
  const uint8_t* before = c.table255.data;
  // The page size changes but seed, moduli and length do not, so two million draws are saved.
  CRV_NewSize(nullptr, 4, 4, 4, 0);
  EXPECT_EQ(c.table255.data, before);
  CRV_DeleteImage();
  CRV_SetRandomSeed(0);
}

}  // namespace
