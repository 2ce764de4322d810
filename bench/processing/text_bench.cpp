// CRV_IPLText of a 200-character line at 48 px on a 4096 x 4096 page, end to
// end (refresh of IPLSrcBuffer32, shaping, cached glyphs, write-back of the
// covered pixels), against a whole-page write-back of the source buffer
// (CRV_LoadRGBA32 through the selection) in the same run: the pass a
// premultiply-and-write-back-everything text tool would add.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_util.h"
#include "core/engine_state.h"
#include "corvane.h"

namespace {

constexpr int32_t kSide = 4096;

std::string Line200() {
  const std::string words = "The quick brown fox jumps over the lazy dog; ";
  std::string s;
  while (s.size() < 200) s += words;
  return s.substr(0, 200);
}

void BM_IPLText200At48(benchmark::State& state) {
  crv::Engine().core.pool.SetThreadCount(int32_t(state.range(0)));
  CRV_CreateImage(nullptr, kSide, kSide, 8, 0);
  CRV_CreateLayer(2, kSide, kSide);
  CRV_SetLayer(2);
  CRV_IPLAllocSrcBuffer32();
  CRV_SetTextFontPattern("DejaVu Sans:pixelsize=48");
  const std::string line = Line200();
  CRV_IPLText(0, 0, 0, 8, 100, 0, 0, 0, 0, line.c_str(), 1);  // glyphs into the cache
  double text = 0, reference = 0;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds(
        [&] { CRV_IPLText(20, 40, 200, 8, 100, 0, 0, 0, 0, line.c_str(), 1); });
    text += t;
    reference += crv::bench::TimeSeconds(
        [&] { CRV_LoadRGBA32(crv::Engine().processing.source32.pixels, kSide * 4, 1); });
    state.SetIterationTime(t);
  }
  state.counters["text_ms"] = benchmark::Counter(text * 1e3 / double(state.iterations()));
  state.counters["page_write_ms"] =
      benchmark::Counter(reference * 1e3 / double(state.iterations()));
  state.counters["x_page_write"] = text / reference;
  state.counters["threads"] = crv::Engine().core.pool.ThreadCount();
  CRV_IPLFreeSrcBuffer32();
  CRV_DeleteImage();
}
BENCHMARK(BM_IPLText200At48)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
