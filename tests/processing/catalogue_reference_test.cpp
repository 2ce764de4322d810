// Reference results of the catalogue: every wired name runs on one fixed,
// seeded 96 x 64 page with fixed arguments, and a hash of the resulting layer
// is compared with the checked-in table tests/data/catalogue_hashes.tsv. A
// changed result fails here; scripts/update_catalogue_hashes.sh rewrites the
// table on purpose, and its diff is reviewed like code.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "processing/catalogue/catalogue.h"
#include "processing/catalogue_fixture.h"

namespace {

using crv::Engine;
namespace cat = crv::processing::catalogue;

constexpr const char* kTable = CORVANE_TEST_DATA_DIR "/catalogue_hashes.tsv";

// The argument row every name gets: mid-range sliders, flags on and off, a
// colour, a fixed seed, the second option and variant.
crv::test::CallArgs ReferenceArgs() {
  crv::test::CallArgs a;
  a.seed = 4242;
  a.s = {300, 650, 450, 700, 200, 850};
  a.option = 1;
  a.variant = 2;
  a.f = {1, 0, 1, 0, 0, 0};
  a.r = 210, a.g = 120, a.b = 40;
  return a;
}

void Fnv(uint64_t& hash, const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
}

// FNV-1a over what a filter may change: the current layer's 16-bit pixels,
// the selection mask and the work buffers.
uint64_t ResultHash(int32_t layer, int32_t w, int32_t h) {
  const crv::core::LayerSlot& s = Engine().core.layers[layer];
  uint64_t hash = 14695981039346656037ull;
  for (int32_t y = 0; y < h; ++y) Fnv(hash, s.pixels + int64_t(y) * s.rowStride, size_t(w) * 8);
  Fnv(hash, Engine().mask.mask, size_t(w) * h * 2);
  for (const auto& work : Engine().processing.work)
    if (work.pixels != nullptr) Fnv(hash, work.pixels, size_t(work.size));
  return hash;
}

// The seeded pattern inside a transparent margin, so the filters that follow
// the layer's data extents have extents to follow.
std::vector<uint8_t> ReferencePage(int32_t w, int32_t h) {
  std::vector<uint8_t> px = crv::test::SeededImage(w, h, 2027);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (x < 10 || x >= w - 16 || y < 6 || y >= h - 10) px[(size_t(y) * w + x) * 4 + 3] = 0;
  return px;
}

std::map<std::string, std::string> ReadTable() {
  std::map<std::string, std::string> rows;
  std::ifstream in(kTable);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) rows[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return rows;
}

class CatalogueReference : public crv::test::CataloguePage {
 protected:
  void SetUp() override { MakePage(96, 64, 2027); }

  std::string Run(const char* name) {
    SetLayer(ReferencePage(W, H));
    CRV_IPLFreeAllWrkBuffer32();
    std::fill_n(Engine().mask.mask, W * H, uint16_t(0xFFFF));
    CRV_IPLAllocSrcBuffer32();
    CRV_IPLAllocDstBuffer32();
    Engine().mask.maskEnabled = 0;
    // The paint colour, which names with f1 set may read; other tests change it.
    CRV_SetColor(30, 140, 220);
    EXPECT_EQ(crv::test::RunFilter(name, ReferenceArgs()), 1) << name;
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, ResultHash(kLayer, W, H));
    return text;
  }
};

TEST_F(CatalogueReference, WiredNamesGiveTheirCheckedInResults) {
  const char* update = std::getenv("CORVANE_UPDATE_CATALOGUE_HASHES");
  const std::map<std::string, std::string> expected = ReadTable();
  std::ostringstream table;
  table << "# Layer hashes of every wired catalogue name on the reference page.\n"
           "# Written by scripts/update_catalogue_hashes.sh; review the diff.\n";
  size_t wired = 0;
  for (const cat::CatalogueEntry& e : cat::Catalogue()) {
    if (e.recipe == nullptr) {
      if (update == nullptr)
        EXPECT_EQ(expected.count(e.name), 0u) << "a row for the unwired name " << e.name;
      continue;
    }
    ++wired;
    const std::string hash = Run(e.name);
    table << e.name << '\t' << hash << '\n';
    if (update != nullptr) continue;
    const auto row = expected.find(e.name);
    if (row == expected.end())
      ADD_FAILURE() << "no reference row for " << e.name;
    else
      EXPECT_EQ(hash, row->second) << e.name;
  }
  CRV_IPLFreeAllWrkBuffer32();
  if (update != nullptr) {
    std::ofstream(update) << table.str();
    GTEST_SKIP() << "wrote " << update;
  }
  EXPECT_EQ(expected.size(), wired) << "rows for names the catalogue does not have";
}

// The same results whatever the thread count: one worker and several.
TEST_F(CatalogueReference, ResultsDoNotDependOnTheThreadCount) {
  for (const char* name : {"Box Blur", "Rotate", "Haze Blur", "Vignette", "Plasma"}) {
    CRV_SetThreadCount(1);
    const std::string one = Run(name);
    CRV_SetThreadCount(4);
    EXPECT_EQ(Run(name), one) << name;
  }
  CRV_SetThreadCount(0);
}

}  // namespace
