// The drawing tools on a 4096 x 4096 page: the connected fill of a region
// covering half the page (the primitive, against OpenCV's cv::floodFill on the
// same pixels, and the whole export), the magic wand in "Connected" and
// "Color Range" modes, and full-page linear and radial gradients (the fill,
// and the export with its merge). Arg 0 is the default thread count, 1 one
// thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/engine_state.h"
#include "corvane.h"
#include "platform/imaging/drawing/flood_fill.h"
#include "platform/imaging/drawing/gradient.h"

#ifdef CORVANE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

namespace img = crv::platform::imaging;
constexpr int32_t kSide = 4096;

// A comb: the left half's pixels are grey 100 +- 3 noise with teeth of black
// cutting into it from the right every 16 rows, so the region is half the page
// but its spans are not whole rows; the right half is black.
std::vector<uint8_t> HalfPage() {
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  uint32_t seed = 5;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      uint8_t* p = &px[(size_t(y) * kSide + x) * 4];
      const bool in = x < kSide / 2 && !(y % 16 == 8 && x > kSide / 8);
      seed = seed * 214013u + 2531011u;
      const uint8_t v = in ? uint8_t(97 + (seed >> 16) % 7) : 0;
      p[0] = p[1] = p[2] = v, p[3] = 255;
    }
  return px;
}

void SetThreads(const benchmark::State& state) {
  crv::Engine().core.pool.SetThreadCount(int32_t(state.range(0)));
}

void BM_FloodFillPlaneHalfPage(benchmark::State& state) {
  SetThreads(state);
  const auto px = HalfPage();
  std::vector<uint8_t> plane(size_t(kSide) * kSide);
  int64_t n = 0;
  for (auto _ : state) {
    n = img::FloodFillPlane(px.data(), kSide, kSide, 4, kSide * 4, 0, 0, 148, plane.data());
    benchmark::DoNotOptimize(plane.data());
  }
  state.counters["filled"] = double(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FloodFillPlaneHalfPage)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef CORVANE_BENCH_OPENCV
// The same region with cv::floodFill (4-connected, each channel within 7 of
// the seed, mask only) on an RGB copy.
void BM_OpenCvFloodFillHalfPage(benchmark::State& state) {
  const auto px = HalfPage();
  cv::Mat rgba(kSide, kSide, CV_8UC4, const_cast<uint8_t*>(px.data())), rgb;
  cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
  cv::Mat mask(kSide + 2, kSide + 2, CV_8UC1);
  int n = 0;
  for (auto _ : state) {
    mask.setTo(0);
    n = cv::floodFill(rgb, mask, cv::Point(0, 0), cv::Scalar(), nullptr, cv::Scalar(7, 7, 7),
                      cv::Scalar(7, 7, 7),
                      4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (1 << 8));
    benchmark::DoNotOptimize(mask.data);
  }
  state.counters["filled"] = n;
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_OpenCvFloodFillHalfPage)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// A 4096 x 4096 page whose current layer holds the half-page image.
class Page {
 public:
  Page() {
    CRV_CreateImage(nullptr, kSide, kSide, 16, 0);
    CRV_CreateLayer(2, kSide, kSide);
    CRV_SetLayer(2);
    const auto px = HalfPage();
    CRV_LoadRGBA32Layer(px.data(), kSide * 4, 2, 0, 0, kSide, kSide, 0);
  }
  ~Page() { CRV_DeleteImage(); }
};

void BM_IPLFloodFillPaintConnected(benchmark::State& state) {
  SetThreads(state);
  Page page;
  // tolerance 38 gives tol 148: grey steps up to 7 (3 * 7^2 = 147), the whole
  // noisy half and none of the black.
  for (auto _ : state) CRV_IPLFloodFill(100, 100, 100, 0, 0, 38, "Paint Connected");
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_IPLFloodFillPaintConnected)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_IPLMaskWand(benchmark::State& state, const char* mode, int32_t tolerance) {
  SetThreads(state);
  Page page;
  for (auto _ : state) CRV_IPLMaskWand(0, 0, tolerance, 100, mode);
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK_CAPTURE(BM_IPLMaskWand, Connected, "Connected", 38)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_IPLMaskWand, ColorRange, "Color Range", 1000)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

const img::GradientStop kStops[] = {
    {0, 255, 0, 0, 0}, {33, 0, 255, 0, 0}, {66, 0, 0, 255, 0}, {99, 9, 9, 9, 0}};

void BM_GradientFill(benchmark::State& state, bool linear) {
  SetThreads(state);
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  for (auto _ : state) {
    if (linear)
      img::GradientFillLinear(px.data(), kSide, kSide, 100, 200, 3900, 3000, kStops, 4);
    else
      img::GradientFillRadial(px.data(), kSide, kSide, 2500, 2048, 2048, kStops, 4);
    benchmark::DoNotOptimize(px.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK_CAPTURE(BM_GradientFill, Linear, true)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_GradientFill, Radial, false)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_IPLGradient(benchmark::State& state, const char* type) {
  SetThreads(state);
  Page page;
  for (auto _ : state)
    CRV_IPLGradient(255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 4, 100, 200, 3900, 3000, type);
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK_CAPTURE(BM_IPLGradient, Linear, "Linear")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_IPLGradient, Radial, "Radial")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
