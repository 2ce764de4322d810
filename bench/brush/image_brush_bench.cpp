// Image brushes and the point warp: CRV_SizeImageBrush + CRV_RotateImageBrush
// for a 512 x 512 sized brush (resampled from 640 x 640, and copied from a
// picture already 512 x 512), and CRV_WarpPointToPoint on a 4096 x 4096 page
// for a short and a long push. Each runs on one thread and on the whole pool
// and reports "x_memcpy": its time per call over one memcpy of the bytes it
// produces (the 512 x 512 RGBA64 sized brush; the warped disc as RGBA32),
// measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench_util.h"
#include "brush/image_brush.h"
#include "brush/point_warp.h"
#include "corvane.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
void Run(benchmark::State& state, size_t referenceBytes, F&& body) {
  const double reference = crv::bench::BestMemcpySeconds(referenceBytes);
  const auto t0 = Clock::now();
  for (auto _ : state) body();
  const double perCall =
      std::chrono::duration<double>(Clock::now() - t0).count() / double(state.iterations());
  state.counters["ms"] = perCall * 1e3;
  state.counters["x_memcpy"] = perCall / reference;
  state.counters["threads"] = CRV_GetThreadCount();
}

// A soft disc picture with colour running across it.
std::vector<uint8_t> Picture(int side) {
  std::vector<uint8_t> px(size_t(side) * side * 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      uint8_t* p = &px[(size_t(y) * side + x) * 4];
      const double d = std::hypot(x - side / 2.0, y - side / 2.0) / (side / 2.0);
      p[0] = uint8_t(x * 255 / side), p[1] = uint8_t(y * 255 / side), p[2] = 90;
      p[3] = uint8_t(d >= 1 ? 0 : 255 * (1 - d * d));
    }
  return px;
}

// args: source side, threads (0 = the whole pool)
void BM_SizeAndRotateImageBrush512(benchmark::State& state) {
  const int source = int(state.range(0));
  CRV_SetThreadCount(int32_t(state.range(1)));
  CRV_CreateImage(nullptr, 1024, 1024, 1024, 0);
  CRV_SetSize(512);
  const std::vector<uint8_t> px = Picture(source);
  CRV_LoadImageBrushFromRGBA32(px.data(), source, source);
  int degrees = 0;
  Run(state, size_t(512) * 512 * 8, [&] {
    CRV_SizeImageBrush();
    CRV_RotateImageBrush(degrees = (degrees + 7) % 360);
  });
  crv::brush::FreeImageBrushes();
  CRV_DeleteImage();
  CRV_SetThreadCount(0);
}
BENCHMARK(BM_SizeAndRotateImageBrush512)
    ->Args({640, 1})
    ->Args({640, 0})
    ->Args({512, 1})
    ->Args({512, 0})
    ->Unit(benchmark::kMillisecond);

// args: push length in pixels (radius twice that), threads
void BM_WarpPointToPoint4096(benchmark::State& state) {
  const int push = int(state.range(0));
  CRV_SetThreadCount(int32_t(state.range(1)));
  CRV_CreateImage(nullptr, 4096, 4096, 64, 0);
  CRV_CreateLayer(2, 4096, 4096);
  CRV_SetLayer(2);
  CRV_IPLAllocSrcBuffer32();
  CRV_IPLAllocDstBuffer32();
  const double radius = std::max(crv::brush::kWarpMinRadius, crv::brush::kWarpRadiusPerPush * push);
  const size_t disc = size_t(3.14159 * radius * radius) * 4;
  Run(state, disc, [&] { CRV_WarpPointToPoint(2048, 2048, 2048 + push, 2048, 0); });
  CRV_DeleteImage();
  CRV_SetThreadCount(0);
}
BENCHMARK(BM_WarpPointToPoint4096)
    ->Args({40, 1})
    ->Args({40, 0})
    ->Args({400, 1})
    ->Args({400, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
