// The drawn generators on a 4096 x 4096 page with the pool, every slider at
// 500 (the middle), against a memcpy of the page's RGBA32 bytes timed in the
// same run; and a script family with a 256 x 256 tile on the same page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_page.h"
#include "bench_util.h"
#include "core/engine_state.h"
#include "corvane.h"

namespace {

constexpr int32_t kSide = 4096;

const char* const kGenerators[] = {
    "Lines", "Points", "Circles",     "Rectangles",     "Splines", "Worms",   "Fibers",
    "Trees", "Blobs",  "Sine Plasma", "Fractal Plasma", "Pattern", "Emboss2", "Bump"};

void RunName(benchmark::State& state, const char* name, const char* path) {
  crv::Engine().core.pool.SetThreadCount(0);
  crv::bench::MakeSeededPage(kSide);
  crv::bench::MemcpyReference ref(size_t(kSide) * kSide * 4);
  double op = 0, base = 0;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds([&] {
      CRV_IPLImageProcess(0, name, 7, 500, 500, 500, 500, 500, 500, 1, 1, 0, 0, 0, 0, 0, 0, 200,
                          120, 40, path);
    });
    state.SetIterationTime(t);
    op += t;
    base += ref.Seconds();
  }
  crv::bench::Report(state, op, base, int64_t(kSide) * kSide * 4);
  state.counters["threads"] = crv::Engine().core.pool.ThreadCount();
  CRV_DeleteImage();
}

void BM_Generator(benchmark::State& state) {
  const char* name = kGenerators[state.range(0)];
  state.SetLabel(name);
  RunName(state, name, nullptr);
}
BENCHMARK(BM_Generator)
    ->DenseRange(0, int(std::size(kGenerators)) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A 256 x 256 plasma script; s1 = 500 halves it to a 128 x 128 tile for the
// backgrounds, the textures tile it at its own size.
void BM_ScriptFamily(benchmark::State& state) {
  static const char* const kFamilies[] = {"Backgrounds Material", "Texturize Emboss Material",
                                          "Texturize Bump Material"};
  const char* name = kFamilies[state.range(0)];
  state.SetLabel(name);
  const std::string path = "/tmp/corvane_generators_bench.effects";
  std::ofstream(path) << "corvane-effects 1\nsize 256 256\neffect 5\nvalue 3 9\n";
  RunName(state, name, path.c_str());
  std::remove(path.c_str());
}
BENCHMARK(BM_ScriptFamily)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
