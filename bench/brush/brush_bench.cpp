// What runs when the user picks a brush: SetTool with grit (20 patterns),
// SetBrushShape for a 512 px tip from a 1024 x 1024 PNG (first load and
// cached reload) and effect 51 on a 1024 x 1024 image. Each reports
// "x_memcpy": its time per call over a memcpy of the bytes it produces,
// measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "brush/brush_state.h"
#include "core/engine_state.h"
#include "corvane.h"
#include "platform/effects/effects.h"
#include "platform/imaging/file_image.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each timed pass calls body once, and the mean wall time per pass is divided by the best of 20
// memcpy runs. The memcpy reference is taken before the clock starts, so it adds nothing to the
// mean.
template <class F>
void Run(benchmark::State& state, size_t referenceBytes, F&& body) {
  const double reference = crv::bench::BestMemcpySeconds(referenceBytes);
  const auto t0 = Clock::now();
  for (auto _ : state) body();
  // The iteration count is read only after the loop, when it is the number of passes that ran.
  const double perCall =
      std::chrono::duration<double>(Clock::now() - t0).count() / double(state.iterations());
  state.counters["x_memcpy"] = perCall / reference;
}

void Page() {
  CRV_SetRandomSeed(7);
  CRV_CreateImage(nullptr, 2048, 2048, 512, 0);
  CRV_SetSize(512);
}

void BM_SetToolGrit512(benchmark::State& state) {
  Page();
  // One byte per pattern pixel: 537 * 537 * 20 = 5,767,380 bytes.
  const size_t patternBytes = size_t(512 + 25) * (512 + 25) * 20;
  Run(state, patternBytes,
      [] { CRV_SetTool(1.0f, 3, 128, 160, 40, 0, 10, 0, 0, 0, 0, 0, 0, "", "", 0); });
  CRV_DeleteImage();
}
BENCHMARK(BM_SetToolGrit512)->Unit(benchmark::kMillisecond);

// The static initialiser draws and writes the PNG on the first call only. Callers fetch the path
// before Run, which keeps the encoding out of their timings.
std::string TipFile() {
  static const std::string path = [] {
    const int side = 1024;
    std::vector<uint8_t> px(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        // Distance from the centre in units of half the side: 0 at (512, 512), 1 at (0, 512) and
        // about 1.41 at (0, 0). Past 1 the grey value would go negative, hence the clamp before
        // the cast.
        const double d = std::hypot(x - side / 2.0, y - side / 2.0) / (side / 2.0);
        const uint8_t v = uint8_t(std::clamp(255.0 * (1.0 - d), 0.0, 255.0));
        uint8_t* p = &px[(size_t(y) * side + x) * 4];
        // The XOR changes only the low four bits, so the black corners still vary from 0 to 15
        // across columns.
        p[0] = p[1] = p[2] = uint8_t(v ^ (x & 15));
        p[3] = 255;
      }
    const std::string file = "/tmp/corvane_bench_tip.png";
    crv::platform::imaging::WritePng(file.c_str(), px.data(), side, side, 4, 0);
    return file;
  }();
  return path;
}

void BM_SetBrushShapeFileFirstLoad512(benchmark::State& state) {
  Page();
  const std::string file = TipFile();
  Run(state, size_t(512) * 512 * 2, [&] {
    // Unloading inside the timed body makes each pass a first load, and its own cost is counted.
    CRV_UnloadBrushShape();
    CRV_SetBrushShape(file.c_str(), 30);
  });
  state.counters["file_tip"] = crv::Engine().brush.tipCacheImage != nullptr;
  CRV_DeleteImage();
}
BENCHMARK(BM_SetBrushShapeFileFirstLoad512)->Unit(benchmark::kMillisecond);

void BM_SetBrushShapeFileCached512(benchmark::State& state) {
  Page();
  const std::string file = TipFile();
  // This untimed call takes the first load, leaving only repeats to be timed.
  CRV_SetBrushShape(file.c_str(), 30);
  Run(state, size_t(512) * 512 * 2, [&] { CRV_SetBrushShape(file.c_str(), 30); });
  state.counters["file_tip"] = crv::Engine().brush.tipCacheImage != nullptr;
  CRV_DeleteImage();
}
BENCHMARK(BM_SetBrushShapeFileCached512)->Unit(benchmark::kMillisecond);

void BM_Effect51Rotate1024(benchmark::State& state) {
  namespace fx = crv::platform::effects;
  const int side = 1024;
  std::vector<uint8_t> original(size_t(side) * side * 4);
  // Keeps bits 24 to 31 of the product: i = 1 gives 158, i = 2 gives 60.
  for (size_t i = 0; i < original.size(); ++i) original[i] = uint8_t(i * 2654435761u >> 24);
  std::vector<uint8_t> image = original;
  fx::EffectChain chain;
  chain.AddEffect(51);
  chain.SetEffectValue(0, 3, 30);
  Run(state, image.size(), [&] {
    chain.ExecuteOnImage(image.data(), side, side);
    benchmark::DoNotOptimize(image.data());
  });
}
BENCHMARK(BM_Effect51Rotate1024)->Unit(benchmark::kMillisecond);

}  // namespace
