// The effect-library distortions and pattern tiles on a 4096 x 4096 page with
// the pool: each catalogue name end to end (both alpha-pass runs, premultiply
// steps and the write through the selection), and each remap-based effect on
// its own against one bare cv::remap of the same image with the effect's own
// maps computed beforehand (OpenCV on the same thread count), timed in the
// same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "bench_page.h"
#include "bench_util.h"
#include "core/engine_state.h"
#include "corvane.h"
#include "platform/effects/distort_kernels.h"
#include "platform/effects/effects.h"

#ifdef CORVANE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

namespace fx = crv::platform::effects;
constexpr int32_t kSide = 4096;

std::vector<uint8_t> Noise() { return crv::bench::SeededBytes(size_t(kSide) * kSide * 4); }

const char* const kNames[] = {
    "Twirl",   "Sine Distortion", "Kaleidoscope", "Scratch",         "Waves",
    "Divider", "Carpet",          "Glass",        "Voxel",           "Zoom",
    "Tilt",    "Seamless",        "Patternizer",  "Pattern Explorer"};

// Sliders that make every name do real work (Patternizer: every tile effect,
// a tile of half the page).
void BM_DistortName(benchmark::State& state) {
  const char* name = kNames[state.range(0)];
  state.SetLabel(name);
  crv::Engine().core.pool.SetThreadCount(0);
  crv::bench::MakeSeededPage(kSide);
  // "Pattern Explorer"'s script: a 512 x 512 plasma, rendered once into the cache.
  const std::string script =
      (std::filesystem::temp_directory_path() / "corvane_distort_bench.effects").string();
  std::ofstream(script) << "corvane-effects 1\nsize 512 512\neffect 5\nvalue 3 3\n";
  for (auto _ : state)
    CRV_IPLImageProcess(0, name, 7, 400, 300, 600, 700, 600, 500, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                        script.c_str());
  state.counters["threads"] = crv::Engine().core.pool.ThreadCount();
  crv::Engine().processing.patternCache = {};
  std::filesystem::remove(script);
  CRV_DeleteImage();
}
BENCHMARK(BM_DistortName)->DenseRange(0, 13)->Unit(benchmark::kMillisecond);

#ifdef CORVANE_BENCH_OPENCV
struct RemapCase {
  const char* label;
  int32_t id;
  std::vector<std::pair<int32_t, int32_t>> values;
};

const RemapCase kRemapCases[] = {
    {"twirl", 6, {{3, 288}, {4, 60}, {5, 60}}},
    {"sine", 13, {{3, 40}, {4, 30}, {5, 6}, {6, 4}}},
    {"waves", 16, {{3, 300}, {4, 40}, {6, 30}}},
    {"glass", 39, {{3, 7}, {4, 300}, {5, 12}}},
    {"kaleidoscope", 49, {{3, 2048}, {4, 2048}, {5, 6}}},
    {"zoom", 50, {{3, 150}, {4, 200}}},
    {"tilt", 54, {{3, 400}, {4, -300}}},
};

int BorderOf(crv::platform::imaging::RemapEdge edge) {
  using crv::platform::imaging::RemapEdge;
  return edge == RemapEdge::kClamp  ? cv::BORDER_REPLICATE
         : edge == RemapEdge::kWrap ? cv::BORDER_WRAP
                                    : cv::BORDER_CONSTANT;
}

// One remap-based effect against a bare cv::remap of the same bytes with the
// effect's own maps, caught from one run beforehand (positions as the effect
// hands them to the sampler, same edge rule), and against one with a shift by
// a third of a pixel (the cheapest map there is: scattered maps read the
// source less locally, so the sampler alone costs more on them).
void BM_DistortEffectVsRemap(benchmark::State& state) {
  const RemapCase& c = kRemapCases[state.range(0)];
  state.SetLabel(c.label);
  crv::Engine().core.pool.SetThreadCount(0);
  const int32_t threads = crv::Engine().core.pool.ThreadCount();
  std::vector<uint8_t> img = Noise(), out(img.size());
  cv::Mat shiftX(kSide, kSide, CV_32FC1), shiftY(kSide, kSide, CV_32FC1);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x)
      shiftX.at<float>(y, x) = float(x) + 0.33f, shiftY.at<float>(y, x) = float(y) + 0.33f;
  fx::EffectChain chain;
  chain.AddEffect(c.id);
  for (const auto& [slot, value] : c.values) chain.SetEffectValue(0, slot, value);
  cv::Mat ownX(kSide, kSide, CV_32FC1), ownY(kSide, kSide, CV_32FC1);
  int border = cv::BORDER_CONSTANT;
  fx::SetRemapCaptureForBenchmarks([&](const crv::platform::imaging::InverseRowMap& map,
                                       crv::platform::imaging::RemapEdge edge) {
    for (int32_t y = 0; y < kSide; ++y) map(y, ownX.ptr<float>(y), ownY.ptr<float>(y));
    border = BorderOf(edge);
  });
  chain.ExecuteOnImage(img.data(), kSide, kSide);
  fx::SetRemapCaptureForBenchmarks({});
  const cv::Mat in(kSide, kSide, CV_8UC4, img.data()), dst(kSide, kSide, CV_8UC4, out.data());
  double op = 0, own = 0, shift = 0;
  for (auto _ : state) {
    const double t =
        crv::bench::TimeSeconds([&] { chain.ExecuteOnImage(img.data(), kSide, kSide); });
    state.SetIterationTime(t);
    op += t;
    cv::setNumThreads(threads);
    own += crv::bench::TimeSeconds([&] {
      cv::Mat o = dst;
      cv::remap(in, o, ownX, ownY, cv::INTER_LINEAR, border);
    });
    shift += crv::bench::TimeSeconds([&] {
      cv::Mat o = dst;
      cv::remap(in, o, shiftX, shiftY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    });
  }
  state.counters["x_own_remap"] = op / own;
  state.counters["x_shift_remap"] = op / shift;
  state.counters["own_remap_ms"] = own * 1e3 / double(state.iterations());
  state.counters["threads"] = threads;
}
BENCHMARK(BM_DistortEffectVsRemap)
    ->DenseRange(0, 6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
