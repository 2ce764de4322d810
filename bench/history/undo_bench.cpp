// CRV_Undo / CRV_Redo of a whole 4096 x 4096 page against memcpy of its 128 MiB.
#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "corvane.h"

namespace {

constexpr int32_t kSide = 4096;
constexpr int64_t kBytes = int64_t(kSide) * kSide * 8;

// Arg: 1 also records the mask (another 32 MiB exchanged per step).
void BM_UndoRedoFullPage(benchmark::State& state) {
  const int32_t withMask = static_cast<int32_t>(state.range(0));
  CRV_CreateImage(nullptr, kSide, kSide, 16, 0);
  CRV_CreateLayer(2, kSide, kSide);
  CRV_SetLayer(2);
  CRV_SetUndoLevels(10);
  CRV_SetUndoMB(4096);
  CRV_CreateLayer(2, kSide, kSide);  // an edit: the layer is refilled
  CRV_InvalidateDirtyUndoCanvas();
  CRV_SaveUndoBuffer(1, withMask);
  crv::bench::MemcpyReference ref(kBytes);
  double op = 0, base = 0;
  bool undo = true;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds([&] { undo ? CRV_Undo() : CRV_Redo(); });
    undo = !undo;
    state.SetIterationTime(t);
    op += t;
    base += ref.Seconds();
  }
  crv::bench::Report(state, op, base, kBytes);
  CRV_SetUndoMB(0);
  CRV_DeleteImage();
}
BENCHMARK(BM_UndoRedoFullPage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
