// The catalogue's pipeline overhead on a 4096 x 4096 page: a recipe whose
// call only copies, run through CRV_IPLImageProcess's frame and the SrcToDst
// pipeline (refresh, premultiply, un-premultiply, write back through a
// partial selection), against a memcpy of the page's RGBA32 bytes timed in
// the same run; and each wand-backed name once, at the wand's own speed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_page.h"
#include "bench_util.h"
#include "core/engine_state.h"
#include "corvane.h"
#include "processing/catalogue/catalogue.h"
#include "processing/catalogue/pipelines.h"

namespace {

namespace cat = crv::processing::catalogue;
constexpr int32_t kSide = 4096;

void MakePage() {
  crv::bench::MakeSeededPage(kSide);
  // A selection that is partial everywhere, so every pixel takes the weighted write.
  crv::Engine().mask.maskEnabled = 1;
  std::fill_n(crv::Engine().mask.mask, int64_t(kSide) * kSide, uint16_t(40000));
}

void NoOpRecipe(const cat::FilterCall&) {
  cat::SrcToDst([](const uint8_t* s, uint8_t* d) {
    std::memcpy(d, s, size_t(kSide) * kSide * 4);
    return true;
  });
}

void BM_CataloguePipelineOverhead(benchmark::State& state) {
  crv::Engine().core.pool.SetThreadCount(int32_t(state.range(0)));
  MakePage();
  crv::bench::MemcpyReference ref(size_t(kSide) * kSide * 4);
  cat::FilterArgs args;
  args.name = "No-op";
  double op = 0, base = 0;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds([&] { cat::RunRecipe(args, NoOpRecipe); });
    state.SetIterationTime(t);
    op += t;
    base += ref.Seconds();
  }
  crv::bench::Report(state, op, base, int64_t(kSide) * kSide * 4);
  state.counters["threads"] = crv::Engine().core.pool.ThreadCount();
  CRV_DeleteImage();
}
BENCHMARK(BM_CataloguePipelineOverhead)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The wand names with sliders at 100 (radius 10 where a radius is read).
void BM_CatalogueWandName(benchmark::State& state) {
  static const char* const kNames[] = {"Normalize",     "Sigmoidal Contrast", "Darkness",
                                       "Reduce Colors", "Charcoal 2",         "Haze Blur",
                                       "Denoise",       "Adaptive Sharpen",   "Emboss4"};
  const char* name = kNames[state.range(0)];
  state.SetLabel(name);
  crv::Engine().core.pool.SetThreadCount(0);
  MakePage();
  crv::Engine().mask.maskEnabled = 0;
  for (auto _ : state)
    CRV_IPLImageProcess(0, name, 1, 100, 100, 100, 100, 100, 100, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        nullptr);
  CRV_DeleteImage();
}
BENCHMARK(BM_CatalogueWandName)->DenseRange(0, 8)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
