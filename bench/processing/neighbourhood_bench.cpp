// The neighbourhood filters on a 4096 x 4096 page of seeded noise, each
// against the plain OpenCV call on the same data at the same thread count
// (the pool's), timed in the same run: first the platform operation alone,
// then the catalogue name end to end (refresh, premultiply, the operation,
// un-premultiply, write back).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench_page.h"
#include "bench_util.h"
#include "core/engine_state.h"
#include "corvane.h"
#include "platform/filters/neighbourhood/neighbourhood.h"

namespace {

namespace pf = crv::platform::filters;
constexpr int32_t kSide = 4096;

// One byte per channel and no gap between rows: 4 channels ask for 4096 * 4096 * 4 = 67,108,864
// bytes. The cv::Mat wrappers below are built without a step argument and rely on this packing.
std::vector<uint8_t> Noise(int32_t channels) {
  return crv::bench::SeededBytes(size_t(kSide) * kSide * size_t(channels));
}

// A rasterised line of the given length through the kernel's centre.
cv::Mat LineKernel(double length, double angle) {
  // Setting the lowest bit makes the side odd, so the kernel has a true centre pixel: length 50
  // gives 51 and c = 25.
  const int32_t k = int32_t(std::ceil(length)) | 1;
  cv::Mat kernel = cv::Mat::zeros(k, k, CV_32F);
  const double c = (k - 1) / 2.0;
  // The ends lie half the length either side of the centre. Rows grow downwards, so the sine is
  // subtracted for the leading end: length 50 at 0.5 rad runs from (3, 37) to (47, 13).
  cv::line(kernel,
           {int(std::lround(c - std::cos(angle) * length / 2)),
            int(std::lround(c + std::sin(angle) * length / 2))},
           {int(std::lround(c + std::cos(angle) * length / 2)),
            int(std::lround(c - std::sin(angle) * length / 2))},
           cv::Scalar(1.0));
  // The weights must add up to 1, or the filter would brighten the image by the number of pixels
  // on the line.
  return kernel / cv::sum(kernel)[0];
}

// One filter set up twice: as a direct pair of calls on packed kSide x kSide buffers with this
// many channels, and as a catalogue name with sliders. The settings are written out separately in
// each, so a change to one has to be carried over to the others by hand.
struct Case {
  const char* label;
  int32_t channels;
  std::function<void(const uint8_t*, uint8_t*)> ours, bare;
  // The catalogue name and its sliders (f1 last).
  const char* name;
  // BM_NeighbourhoodName passes s1 to s3 as the first three sliders and f1 after five zeros.
  int32_t s1, s2, s3, f1;
};

// Both benchmarks pick a case by its position here, and their DenseRange(0, 5) has to grow with
// the table for a new entry to run.
const Case kCases[] = {
    {"Gaussian sigma 5", 4,
     [](const uint8_t* s, uint8_t* d) {
       pf::GaussianBlur({s, kSide, kSide, 4}, {d, kSide, kSide, 4}, 5.0, 15);
     },
     [](const uint8_t* s, uint8_t* d) {
       // The header wraps d without copying. Its size and type already match the result, so OpenCV
       // keeps the buffer and writes straight into d.
       cv::Mat out(kSide, kSide, CV_8UC4, d);
       // A {0, 0} size lets OpenCV derive the kernel from sigma; for 8-bit data, sigma 5 gives 31
       // x 31. The const_cast is there because cv::Mat takes a non-const pointer; the source is
       // only read.
       cv::GaussianBlur(cv::Mat(kSide, kSide, CV_8UC4, const_cast<uint8_t*>(s)), out, {0, 0}, 5.0,
                        5.0, cv::BORDER_REPLICATE);
     },
     "Gaussian Blur", 110, 0, 0, 0},
    {"Gaussian sigma 50", 4,
     [](const uint8_t* s, uint8_t* d) {
       pf::GaussianBlur({s, kSide, kSide, 4}, {d, kSide, kSide, 4}, 50.0, 15);
     },
     [](const uint8_t* s, uint8_t* d) {
       cv::Mat out(kSide, kSide, CV_8UC4, d);
       cv::GaussianBlur(cv::Mat(kSide, kSide, CV_8UC4, const_cast<uint8_t*>(s)), out, {0, 0}, 50.0,
                        50.0, cv::BORDER_REPLICATE);
     },
     "Gaussian Blur", 244, 0, 0, 1},
    {"Median radius 5", 4,
     [](const uint8_t* s, uint8_t* d) {
       pf::Rank({s, kSide, kSide, 4}, {d, kSide, kSide, 4}, pf::RankFilter::kMedian, 5, 15);
     },
     [](const uint8_t* s, uint8_t* d) {
       cv::Mat out(kSide, kSide, CV_8UC4, d);
       // OpenCV takes the full aperture, not the radius: 2 * 5 + 1 = 11.
       cv::medianBlur(cv::Mat(kSide, kSide, CV_8UC4, const_cast<uint8_t*>(s)), out, 11);
     },
     "Median", 250, 0, 0, 0},
    {"Surface Blur radius 10", 3,
     [](const uint8_t* s, uint8_t* d) {
       pf::Bilateral({s, kSide, kSide, 3}, {d, kSide, kSide, 3}, 10, 12.5);
     },
     [](const uint8_t* s, uint8_t* d) {
       cv::Mat out(kSide, kSide, CV_8UC3, d);
       // cv::bilateralFilter accepts 1 or 3 channels only, which is why this case uses 3. The
       // diameter is 2 * 10 + 1 = 21.
       cv::bilateralFilter(cv::Mat(kSide, kSide, CV_8UC3, const_cast<uint8_t*>(s)), out, 21, 12.5,
                           5.0, cv::BORDER_REPLICATE);
     },
     "Surface Blur", 500, 500, 0, 0},
    {"Motion Blur length 50", 4,
     [](const uint8_t* s, uint8_t* d) {
       pf::DirectionalBlur({s, kSide, kSide, 4}, {d, kSide, kSide, 4},
                           {.angle = 0.5, .length = 50, .samples = 50}, 15);
     },
     [](const uint8_t* s, uint8_t* d) {
       cv::Mat out(kSide, kSide, CV_8UC4, d);
       // The -1 depth keeps 8-bit output and the {-1, -1} anchor is the kernel's centre. The
       // kernel is built inside the call, so its small cost is part of the bare time.
       cv::filter2D(cv::Mat(kSide, kSide, CV_8UC4, const_cast<uint8_t*>(s)), out, -1,
                    LineKernel(50, 0.5), {-1, -1}, 0, cv::BORDER_REPLICATE);
     },
     "Motion Blur", 639, 1000, 500, 0},
    {"Maximum radius 5", 4,
     [](const uint8_t* s, uint8_t* d) {
       pf::Rank({s, kSide, kSide, 4}, {d, kSide, kSide, 4}, pf::RankFilter::kMaximum, 5, 15);
     },
     [](const uint8_t* s, uint8_t* d) {
       cv::Mat out(kSide, kSide, CV_8UC4, d);
       // Dilation with a full 11 x 11 rectangle is the maximum over a square of radius 5.
       cv::dilate(cv::Mat(kSide, kSide, CV_8UC4, const_cast<uint8_t*>(s)), out,
                  cv::getStructuringElement(cv::MORPH_RECT, {11, 11}), {-1, -1}, 1,
                  cv::BORDER_REPLICATE);
     },
     "Maximum", 160, 0, 0, 0},
};

// The pool's count is read back after it is set, because 0 means something else to OpenCV:
// cv::setNumThreads(0) turns its threading off.
void SetThreads() {
  crv::Engine().core.pool.SetThreadCount(0);
  cv::setNumThreads(crv::Engine().core.pool.ThreadCount());
}

// The platform operation against the bare call.
void BM_NeighbourhoodOperation(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  state.SetLabel(c.label);
  SetThreads();
  const std::vector<uint8_t> src = Noise(c.channels);
  std::vector<uint8_t> dst(src.size()), ref(src.size());
  // Both once untimed: pages touched and OpenCV's threads started.
  c.ours(src.data(), dst.data());
  c.bare(src.data(), ref.data());
  double ours = 0, bare = 0;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds([&] { c.ours(src.data(), dst.data()); });
    // Only our time is reported as the iteration time; the bare call runs in the same iteration
    // but shows up in the counters alone.
    state.SetIterationTime(t);
    ours += t;
    bare += crv::bench::TimeSeconds([&] { c.bare(src.data(), ref.data()); });
  }
  // A ratio of summed times, so below 1 means ours is faster: 90 ms against 120 ms gives 0.75.
  state.counters["x_opencv"] = ours / bare;
  state.counters["opencv_ms"] = bare * 1e3 / double(state.iterations());
  state.counters["threads"] = crv::Engine().core.pool.ThreadCount();
}
BENCHMARK(BM_NeighbourhoodOperation)
    ->DenseRange(0, 5)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The catalogue name end to end against the bare call.
void BM_NeighbourhoodName(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  state.SetLabel(c.name);
  SetThreads();
  CRV_CreateImage(nullptr, kSide, kSide, 8, 0);
  CRV_CreateLayer(2, kSide, kSide);
  CRV_SetLayer(2);
  std::vector<uint8_t> px = Noise(4);
  // Every fourth byte is alpha; 255 makes the noise page fully opaque.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  CRV_LoadRGBA32Layer(px.data(), kSide * 4, 2, 0, 0, kSide, kSide, 0);
  // Both working buffers are allocated before the loop, which keeps these calls out of the timing.
  CRV_IPLAllocSrcBuffer32();
  CRV_IPLAllocDstBuffer32();
  // The bare call works on its own buffer in the case's channel count, while the page is RGBA in
  // every case.
  const std::vector<uint8_t> src = Noise(c.channels);
  std::vector<uint8_t> ref(src.size());
  double ours = 0, bare = 0;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds([&] {
      CRV_IPLImageProcess(0, c.name, 1, c.s1, c.s2, c.s3, 0, 0, 0, 0, 0, c.f1, 0, 0, 0, 0, 0, 0, 0,
                          0, nullptr);
    });
    state.SetIterationTime(t);
    ours += t;
    bare += crv::bench::TimeSeconds([&] { c.bare(src.data(), ref.data()); });
  }
  state.counters["x_opencv"] = ours / bare;
  state.counters["opencv_ms"] = bare * 1e3 / double(state.iterations());
  state.counters["threads"] = crv::Engine().core.pool.ThreadCount();
  // The page lives in the global engine state, so it is released here, after the last counter is
  // read.
  CRV_DeleteImage();
}
BENCHMARK(BM_NeighbourhoodName)
    ->DenseRange(0, 5)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
