/*
 * Checks the filter catalogue from its table of names up to whole calls by name. The plain tests
 * call the lookup, argument, random and generator helpers directly, while the fixture tests run on
 * a page and compare the layer before and after the call. Host arguments become a FilterCall
 * through MakeFilterCall, which also reads the size of the current image, so an image has to exist
 * before the densities are tested. The image, its buffers, the last error and the forced code path
 * are shared by the whole process, so tests set up the state they depend on.
 */
#include "processing/catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "platform/system/cpu_paths.h"
#include "processing/catalogue/filter_call.h"
#include "processing/catalogue/filter_random.h"
#include "processing/catalogue/generator_style.h"
#include "processing/catalogue_fixture.h"
#include "support/catalogue_names.h"

namespace {

using crv::Engine;
using crv::test::CallArgs;
using crv::test::RunFilter;
namespace cat = crv::processing::catalogue;

TEST(CatalogueTable, HoldsEveryNameInOrderOnce) {
  const auto table = cat::Catalogue();
  // Stops the test on a mismatch, because the loop uses the table's row number to index the
  // separate list of names and could otherwise read past its end.
  ASSERT_EQ(table.size(), std::size(crv::test::kCatalogueNames));
  std::set<std::string> seen;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_STREQ(table[i].name, crv::test::kCatalogueNames[i]) << "row " << i;
    EXPECT_TRUE(seen.insert(table[i].name).second) << "duplicate " << table[i].name;
  }
  // Pinned apart from the name list: adding a name to both the table and the list still fails here
  // until the number is changed too.
  EXPECT_EQ(table.size(), 215u);
}

TEST(CatalogueTable, EveryNameRunsARecipe) {
  for (const cat::CatalogueEntry& e : cat::Catalogue()) EXPECT_NE(e.recipe, nullptr) << e.name;
  // The groups that share a recipe point at one function.
  EXPECT_EQ(cat::FindEntry("Adjust Lab")->recipe, cat::FindEntry("Channel")->recipe);
  EXPECT_EQ(cat::FindEntry("Mask Detail")->recipe, cat::FindEntry("Mask High Low")->recipe);
}

TEST(CatalogueTable, FindsExactNamesOnly) {
  EXPECT_NE(cat::FindEntry("Plasma"), nullptr);
  // Covers a change of case, a space at either end, a cut-off name, an empty one and a trailing
  // newline, so a lookup that trims, folds case or compares prefixes is caught.
  for (const char* nearMiss : {"plasma", "Plasma ", " Plasma", "Plasm", "", "Grayscale\n"})
    EXPECT_EQ(cat::FindEntry(nearMiss), nullptr) << "'" << nearMiss << "'";
  EXPECT_EQ(cat::FindEntry(nullptr), nullptr);
}

TEST(FilterCallTest, DerivesSlidersDensitiesAndSeed) {
  // 250 x 90 gives the 22500 pixels from which both densities below are derived.
  CRV_CreateImage(nullptr, 250, 90, 8, 0);
  cat::FilterArgs a;
  a.seed = 77;
  // Sliders arrive in tenths and s counts from 0 while the accessors count from 1: s[0] = 1000
  // reads as p1() = 100.0 and s[5] = -5 as p6() = -0.5, so negative values are not held at 0.
  a.s[0] = 1000, a.s[5] = -5;
  a.f[2] = 0x301;  // only the low byte counts
  a.r = 1, a.g = 2, a.b = 3;
  const cat::FilterCall c = cat::MakeFilterCall(a);
  EXPECT_EQ(c.seed, 77);
  EXPECT_DOUBLE_EQ(c.p1(), 100.0);
  EXPECT_DOUBLE_EQ(c.p6(), -0.5);
  EXPECT_EQ(c.f[2], 1);
  // Red sits in the lowest byte: 1 + 512 + 196608 = 197121.
  EXPECT_EQ(c.rgb, 1 + 2 * 256 + 3 * 65536);
  EXPECT_EQ(c.generatorDensity, 2);       // 22500 / 10000
  EXPECT_EQ(c.generatorDensity1000, 22);  // 22500 / 1000
  // 400 pixels divide to 0 for both densities, which are then held at 1.
  CRV_CreateImage(nullptr, 20, 20, 8, 0);
  const cat::FilterCall small = cat::MakeFilterCall({});
  EXPECT_EQ(small.generatorDensity, 1);
  EXPECT_EQ(small.generatorDensity1000, 1);
  // Seed 0 draws a fresh value below 32767 each time.
  std::set<int32_t> drawn;
  for (int i = 0; i < 20; ++i) {
    const int32_t s = cat::EffectiveSeed(0);
    EXPECT_GE(s, 0);
    EXPECT_LT(s, 32767);
    drawn.insert(s);
  }
  // Asks for more than 10 distinct values out of 20, so a few chance repeats pass but a constant
  // seed does not.
  EXPECT_GT(drawn.size(), 10u);
  EXPECT_EQ(cat::EffectiveSeed(-9), -9);
  CRV_DeleteImage();
}

TEST(FilterCallTest, TruncHoldsHostValuesInRange) {
  // Rounds towards zero; rounding down would give -3.
  EXPECT_EQ(cat::Trunc(-2.9), -2);
  EXPECT_EQ(cat::Trunc(2.9), 2);
  // Converting an out-of-range double or a NaN to an integer is undefined in C++, so Trunc has to
  // settle these values itself: the nearest limit, or 0 for NaN.
  EXPECT_EQ(cat::Trunc(1e12), INT32_MAX);
  EXPECT_EQ(cat::Trunc(-1e12), INT32_MIN);
  EXPECT_EQ(cat::Trunc(std::nan("")), 0);
}

TEST(FilterRandomTest, SeedAndStreamFixTheSequence) {
  // a and d share seed 42, so only the stream number can make their sequences differ.
  cat::FilterRandom a(42), b(42), c(43), d(42, 1);
  std::vector<uint32_t> va, vb, vc, vd;
  for (int i = 0; i < 8; ++i)
    va.push_back(a.Next()), vb.push_back(b.Next()), vc.push_back(c.Next()), vd.push_back(d.Next());
  EXPECT_EQ(va, vb);
  EXPECT_NE(va, vc);
  EXPECT_NE(va, vd);
  cat::FilterRandom e(0);
  for (int i = 0; i < 1000; ++i) {
    const double u = e.Uniform();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
    EXPECT_LT(e.Below(7), 7);
  }
  EXPECT_EQ(e.Below(0), 0);
}

TEST(FilterRandomTest, SkipLandsWhereTheDrawsWouldHave) {
  // Parts of one sequence drawn side by side rely on this.
  for (const uint64_t n : {0ull, 1ull, 3ull, 200003ull}) {
    cat::FilterRandom walked(-7, 2), skipped(-7, 2);
    for (uint64_t i = 0; i < n; ++i) walked.Next();
    skipped.Skip(n);
    // Several draws are compared because one equal word would not show that the two generators are
    // in the same state.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(skipped.Next(), walked.Next()) << n;
  }
}

TEST(FilterRandomTest, FillGivesTheWordsOfNext) {
  // Lengths around the four-word steps of the wider form, with the baseline
  // form forced too; the draw after the fill must carry on the sequence.
  for (const bool baseline : {false, true}) {
    crv::platform::ForceBaselinePaths(baseline);
    // 1 and 3 stay below one four-word step, 4 fills it exactly, 9 leaves one word over and 1026
    // leaves two.
    for (const size_t n : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(9), size_t(1026)}) {
      cat::FilterRandom drawn(-3, 9), filled(-3, 9);
      std::vector<uint32_t> expected(n + 1), words(n + 1);
      for (size_t i = 0; i <= n; ++i) expected[i] = drawn.Next();
      filled.Fill(words.data(), n);
      words[n] = filled.Next();
      EXPECT_EQ(words, expected) << n << (baseline ? " baseline" : "");
    }
  }
  // The forced path outlives this test; left on, later tests in the process would run the baseline
  // form only.
  crv::platform::ForceBaselinePaths(false);
}

TEST(GeneratorValuesTest, StyleRenumberingAndInk) {
  // Each pair is an option and its expected style: 0 goes to 12, 1 and 12 move down by one, and
  // 13, 17, 99 and -4 come back unchanged.
  const int32_t cases[][2] = {{0, 12}, {1, 0}, {12, 11}, {13, 13}, {17, 17}, {-4, -4}, {99, 99}};
  for (const auto& c : cases) EXPECT_EQ(cat::GeneratorStyle(c[0]), c[1]) << c[0];
  cat::FilterCall call;
  call.r = 9, call.g = 8, call.b = 7;
  EXPECT_EQ(cat::GeneratorInk(call).g, 255);
  call.option = 3;
  EXPECT_EQ(cat::GeneratorInk(call).g, 8);
}

using CatalogueCall = crv::test::CataloguePage;

TEST_F(CatalogueCall, MissingBuffersReturnZeroAndChangeNothing) {
  const auto before = Layer();
  CRV_IPLFreeDstBuffer32();
  EXPECT_EQ(RunFilter("Horizontal Flip"), 0);
  // Puts the destination back so that the next call lacks only the source.
  CRV_IPLAllocDstBuffer32();
  CRV_IPLFreeSrcBuffer32();
  EXPECT_EQ(RunFilter("Horizontal Flip"), 0);
  EXPECT_EQ(Layer(), before);
}

TEST_F(CatalogueCall, UnknownNamesStillCleanUp) {
  const auto before = Layer();
  // The cast is needed because a bare nullptr has its own type, and the list could not be deduced
  // as one of const char*.
  for (const char* name :
       {"No Such Filter", "horizontal flip", "", static_cast<const char*>(nullptr), "Lua Filter"}) {
    // The 24-bit buffers and a small dirty rectangle are planted afresh for each name, so that the
    // clean-up has visible work to do.
    CRV_IPLAllocSrcBuffer24();
    CRV_IPLAllocDstBuffer24();
    Engine().history.strokeDirtyRect = {3, 3, 4, 4};
    EXPECT_EQ(RunFilter(name), 1);
    EXPECT_EQ(Engine().processing.source24.pixels, nullptr);
    EXPECT_EQ(Engine().processing.destination24.pixels, nullptr);
    // The rectangle's right and bottom are inclusive, so the whole page ends at W - 1 and H - 1.
    EXPECT_EQ(Engine().history.strokeDirtyRect.right, W - 1);
    EXPECT_EQ(Engine().history.strokeDirtyRect.bottom, H - 1);
    EXPECT_EQ(Layer(), before);
  }
}

TEST_F(CatalogueCall, AnExceptionIsRecordedAndTheCallCompletes) {
  CRV_SetLastError("");
  CRV_IPLAllocSrcBuffer24();
  const auto before = Layer();
  cat::FilterArgs args;
  args.name = "Thrower";
  const int32_t result =
      cat::RunRecipe(args, [](const cat::FilterCall&) { throw std::runtime_error("x"); });
  EXPECT_EQ(result, 1);
  // The recorded text is fixed; the exception's own message "x" does not appear in it.
  EXPECT_STREQ(CRV_GetLastError(), "IPLImageProc Excpt");
  EXPECT_EQ(Engine().processing.source24.pixels, nullptr);
  EXPECT_EQ(Layer(), before);
}

TEST_F(CatalogueCall, FixedSeedsRepeatAndSeedZeroVaries) {
  const auto page = Layer();
  auto plasma = [&](int32_t seed) {
    // Each run starts from the same page, so a difference between results can come only from the
    // seed.
    SetLayer(page);
    CallArgs a;
    a.seed = seed;
    a.s[0] = 400;
    EXPECT_EQ(RunFilter("Plasma", a), 1);
    return Layer();
  };
  const auto first = plasma(1234);
  EXPECT_NE(first, page);
  EXPECT_EQ(plasma(1234), first);
  EXPECT_NE(plasma(1235), first);
  EXPECT_NE(plasma(0), plasma(0));
}

}  // namespace
