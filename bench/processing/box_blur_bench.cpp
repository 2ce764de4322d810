// "Box Blur" (three vertical + horizontal iterations) at radius 10 on a
// 4096 x 4096 RGBA32 image against one OpenCV cv::blur pass of the same
// window, and CRV_IPLResize of a four-layer page end to end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "processing/native_filters/native_filters.h"

#ifdef CORVANE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kSide = 4096;

// The seed is passed by value, so equal seeds give equal bytes: both blur benchmarks pass 7 and
// filter the same image.
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 214013u + 2531011u;
    b = uint8_t(seed >> 16);
  }
  return v;
}

void BM_NativeBoxBlur(benchmark::State& state) {
  // The setting outlives this benchmark, so each one here sets its own count; 0 uses all cores.
  crv::Engine().core.pool.SetThreadCount(int32_t(state.range(0)));
  std::vector<uint8_t> src = Noise(size_t(kSide) * kSide * 4, 7), dst(src.size());
  crv::processing::native::NativeArgs args;
  args.s[0] = 90;  // r = trunc(0.09 * 100 + 1) = 10
  for (auto _ : state) {
    crv::processing::native::SetNativeFilterParams(src.data(), dst.data(), kSide, kSide, "Box Blur",
                                                   args);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
  state.counters["threads"] = crv::Engine().core.pool.ThreadCount();
}
// Wall-clock time is used because work on the pool's other threads does not show in the main
// thread's CPU time.
BENCHMARK(BM_NativeBoxBlur)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef CORVANE_BENCH_OPENCV
void BM_OpenCvBlur21(benchmark::State& state) {
  crv::Engine().core.pool.SetThreadCount(int32_t(state.range(0)));
  // Passes the resolved count, since a raw 0 would make OpenCV run sequentially instead of on all
  // cores.
  cv::setNumThreads(crv::Engine().core.pool.ThreadCount());
  std::vector<uint8_t> src = Noise(size_t(kSide) * kSide * 4, 7);
  // The input Mat wraps src without a copy, so src must outlive it. The output already has the
  // result's size and type, so cv::blur reuses it.
  cv::Mat in(kSide, kSide, CV_8UC4, src.data()), out(kSide, kSide, CV_8UC4);
  for (auto _ : state) {
    // Radius 10 gives a window of 2 * 10 + 1 = 21.
    cv::blur(in, out, cv::Size(21, 21));
    benchmark::DoNotOptimize(out.data);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
  state.counters["threads"] = cv::getNumThreads();
}
BENCHMARK(BM_OpenCvBlur21)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// Four 2048 x 2048 layers resampled with Lanczos3 to 3000 x 3000 and back,
// so every iteration starts from a page-sized layer set.
void BM_IPLResizeFourLayers(benchmark::State& state) {
  crv::Engine().core.pool.SetThreadCount(0);
  constexpr int32_t kPage = 2048, kBig = 3000;
  std::vector<uint8_t> img = Noise(size_t(kPage) * kPage * 4, 3);
  for (auto _ : state) {
    // The resize leaves a 3000 x 3000 page, so the 2048 x 2048 layers are rebuilt here outside the
    // timing; nothing is resampled back.
    state.PauseTiming();
    CRV_CreateImage(nullptr, kPage, kPage, 16, 0);
    for (int32_t i = 1; i <= 4; ++i) {
      CRV_CreateLayer(i, kPage, kPage);
      CRV_LoadRGBA32Layer(img.data(), kPage * 4, i, 0, 0, kPage, kPage, 0);
      CRV_SetLayerOptions(i, 1, 0, 100, "Normal");
    }
    state.ResumeTiming();
    CRV_IPLResize(kBig, kBig, "Lanczos3");
  }
  CRV_DeleteImage();
  // Counts the output pixels of all four layers: 3000 * 3000 * 4 = 36,000,000 per iteration.
  state.SetItemsProcessed(state.iterations() * int64_t(kBig) * kBig * 4);
}
BENCHMARK(BM_IPLResizeFourLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
