// CRV_CreateLayer of an 8192 x 8192 layer against memcpy of its 512 MiB.
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "corvane.h"

namespace {

constexpr int32_t kSide = 8192;
constexpr int64_t kBytes = int64_t(kSide) * kSide * 8;

// Slot already of that size: the fill alone (transparent or white).
void BM_CreateLayerRefill(benchmark::State& state) {
  const int32_t index = static_cast<int32_t>(state.range(0));
  CRV_CreateImage(nullptr, 64, 64, 16, 0);
  CRV_CreateLayer(index, kSide, kSide);
  crv::bench::MemcpyReference ref(kBytes);
  double op = 0, base = 0;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds([&] { CRV_CreateLayer(index, kSide, kSide); });
    state.SetIterationTime(t);
    op += t;
    base += ref.Seconds();
  }
  crv::bench::Report(state, op, base, kBytes);
  CRV_DeleteImage();
}
BENCHMARK(BM_CreateLayerRefill)->Arg(5)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Empty slot: allocation, first touch of every page and the fill.
void BM_CreateLayerFresh(benchmark::State& state) {
  CRV_CreateImage(nullptr, 64, 64, 16, 0);
  crv::bench::MemcpyReference ref(kBytes);
  double op = 0, base = 0;
  for (auto _ : state) {
    CRV_DeleteLayer(5);
    const double t = crv::bench::TimeSeconds([&] { CRV_CreateLayer(5, kSide, kSide); });
    state.SetIterationTime(t);
    op += t;
    base += ref.Seconds();
  }
  crv::bench::Report(state, op, base, kBytes);
  CRV_DeleteImage();
}
BENCHMARK(BM_CreateLayerFresh)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
