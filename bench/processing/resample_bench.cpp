// The resampler against OpenCV's Lanczos resize on a 4096 x 4096 RGBA32 image,
// with the same thread count on both sides. Output rates are counted in
// output pixels (items per second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench_util.h"
#include "core/engine_state.h"
#include "platform/imaging/resample.h"

#ifdef CORVANE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int32_t kSide = 4096;

// Built on the first call and then shared by the benchmarks in this file. They call it before
// their loops, so filling the 64 MiB is never timed.
const std::vector<uint8_t>& SourceImage() {
  static std::vector<uint8_t> img = [] {
    std::vector<uint8_t> v(size_t(kSide) * kSide * 4);
    uint32_t s = 12345;
    for (auto& b : v) {
      // A linear congruential step with a fixed seed, so each run sees the same bytes; unsigned
      // overflow wraps as intended. The byte comes from bits 16 to 23 because the low bits of such
      // a generator repeat quickly. The first state is 2644521496, which gives 160.
      s = s * 214013u + 2531011u;
      b = uint8_t(s >> 16);
    }
    return v;
  }();
  return img;
}

// Second argument: threads for both sides (0 = all cores).
int32_t UseThreads(int64_t n) {
  // The count is read back so that a request for 0 becomes the actual number, which callers can
  // hand to OpenCV and report.
  crv::Engine().core.pool.SetThreadCount(int32_t(n));
  return crv::Engine().core.pool.ThreadCount();
}

void BM_ResampleLanczos3(benchmark::State& state) {
  const int32_t side = int32_t(state.range(0));
  const int32_t threads = UseThreads(state.range(1));
  const auto& src = SourceImage();
  std::vector<uint8_t> dst(size_t(side) * side * 4);
  for (auto _ : state) {
    crv::platform::imaging::ResizeRGBA32(src.data(), kSide, kSide, kSide * 4, dst.data(), side,
                                         side, int64_t(side) * 4,
                                         crv::platform::imaging::kResampleLanczos3);
    // Makes the compiler treat the output as used, so the work cannot be dropped.
    benchmark::DoNotOptimize(dst.data());
  }
  // Counts output pixels, not source pixels: side 1024 adds 1,048,576 per iteration.
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
  state.counters["threads"] = threads;
}
// Arguments are output side and threads: 1024 shrinks the source to a quarter per axis, 8192
// doubles it and needs a 256 MiB destination.
BENCHMARK(BM_ResampleLanczos3)
    ->Args({1024, 0})
    ->Args({8192, 0})
    ->Args({1024, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef CORVANE_BENCH_OPENCV
void BM_OpenCvLanczos4(benchmark::State& state) {
  const int32_t side = int32_t(state.range(0));
  cv::setNumThreads(UseThreads(state.range(1)));
  cv::Mat src(kSide, kSide, CV_8UC4, const_cast<uint8_t*>(SourceImage().data()));
  // Allocated at the final size and type, so cv::resize reuses it instead of allocating inside the
  // loop.
  cv::Mat dst(side, side, CV_8UC4);
  for (auto _ : state) {
    // The zero scale factors make OpenCV work them out from the destination size.
    cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_LANCZOS4);
    benchmark::DoNotOptimize(dst.data);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(side) * side);
  state.counters["threads"] = cv::getNumThreads();
}
BENCHMARK(BM_OpenCvLanczos4)
    ->Args({1024, 0})
    ->Args({8192, 0})
    ->Args({1024, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Both sides alternately in each iteration, same thread count; manual time is
// ours, x_opencv our best over OpenCV's best in the same run (target <= 1).
void BM_ResampleVsOpenCv(benchmark::State& state) {
  const int32_t side = int32_t(state.range(0));
  const int32_t threads = UseThreads(state.range(1));
  cv::setNumThreads(threads);
  const auto& src = SourceImage();
  std::vector<uint8_t> dst(size_t(side) * side * 4);
  cv::Mat cvSrc(kSide, kSide, CV_8UC4, const_cast<uint8_t*>(src.data()));
  cv::Mat cvDst(side, side, CV_8UC4);
  // Start values far above any real timing, so the first iteration replaces both.
  double best = 1e30, bestCv = 1e30;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds([&] {
      crv::platform::imaging::ResizeRGBA32(src.data(), kSide, kSide, kSide * 4, dst.data(), side,
                                           side, int64_t(side) * 4,
                                           crv::platform::imaging::kResampleLanczos3);
      benchmark::DoNotOptimize(dst.data());
    });
    best = std::min(best, t);
    state.SetIterationTime(t);
    // Timed right after our run, so slow drift in machine load or clock speed touches both sides
    // alike.
    bestCv = std::min(bestCv, crv::bench::TimeSeconds([&] {
                        cv::resize(cvSrc, cvDst, cvDst.size(), 0, 0, cv::INTER_LANCZOS4);
                        benchmark::DoNotOptimize(cvDst.data);
                      }));
  }
  const double px = double(side) * side;
  state.counters["threads"] = threads;
  state.counters["best_ms"] = best * 1e3;
  // Pixels per second scaled to millions: side 1024 in a best time of 10 ms gives about 104.9.
  state.counters["Mpx_s"] = px / best * 1e-6;
  state.counters["opencv_ms"] = bestCv * 1e3;
  state.counters["opencv_Mpx_s"] = px / bestCv * 1e-6;
  // Comparing the two minima leaves out iterations slowed by other work: 8 ms against 10 ms gives
  // 0.8.
  state.counters["x_opencv"] = best / bestCv;
}
// The fixed 15 iterations give each side the same number of tries at its best time.
BENCHMARK(BM_ResampleVsOpenCv)
    ->ArgNames({"side", "threads"})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
#endif

}  // namespace
