// The effect-library distortions and pattern tiles on a 4096 x 4096 page with
// the pool: each catalogue name end to end (both alpha-pass runs, premultiply
// steps and the write through the selection), and each remap-based effect on
// its own against one bare cv::remap of the same image with precomputed maps
// (OpenCV on the same thread count), timed in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "bench_util.h"
#include "core/engine_state.h"
#include "corvane.h"
#include "platform/effects/distort_maps.h"
#include "platform/effects/effects.h"

#ifdef CORVANE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

namespace fx = crv::platform::effects;
constexpr int32_t kSide = 4096;

std::vector<uint8_t> Noise() {
  std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
  uint32_t seed = 11;
  for (auto& b : px) b = uint8_t((seed = seed * 214013u + 2531011u) >> 16);
  return px;
}

void MakePage() {
  CRV_CreateImage(nullptr, kSide, kSide, 8, 0);
  CRV_CreateLayer(2, kSide, kSide);
  CRV_SetLayer(2);
  const std::vector<uint8_t> px = Noise();
  CRV_LoadRGBA32Layer(px.data(), kSide * 4, 2, 0, 0, kSide, kSide, 0);
  crv::Engine().mask.maskEnabled = 0;
  CRV_IPLAllocSrcBuffer32();
  CRV_IPLAllocDstBuffer32();
}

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
  MakePage();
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

// One remap-based effect against cv::remap of the same bytes with maps
// computed beforehand (a shift by a third of a pixel).
void BM_DistortEffectVsRemap(benchmark::State& state) {
  const RemapCase& c = kRemapCases[state.range(0)];
  state.SetLabel(c.label);
  crv::Engine().core.pool.SetThreadCount(0);
  const int32_t threads = crv::Engine().core.pool.ThreadCount();
  std::vector<uint8_t> img = Noise(), out(img.size());
  cv::Mat mapX(kSide, kSide, CV_32FC1), mapY(kSide, kSide, CV_32FC1);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x)
      mapX.at<float>(y, x) = float(x) + 0.33f, mapY.at<float>(y, x) = float(y) + 0.33f;
  const cv::Mat in(kSide, kSide, CV_8UC4, img.data()), dst(kSide, kSide, CV_8UC4, out.data());
  fx::EffectChain chain;
  chain.AddEffect(c.id);
  for (const auto& [slot, value] : c.values) chain.SetEffectValue(0, slot, value);
  double op = 0, base = 0;
  for (auto _ : state) {
    const double t =
        crv::bench::TimeSeconds([&] { chain.ExecuteOnImage(img.data(), kSide, kSide); });
    state.SetIterationTime(t);
    op += t;
    cv::setNumThreads(threads);
    base += crv::bench::TimeSeconds([&] {
      cv::Mat o = dst;
      cv::remap(in, o, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    });
  }
  state.counters["x_cv_remap"] = op / base;
  state.counters["cv_remap_ms"] = base * 1e3 / double(state.iterations());
  state.counters["threads"] = threads;
}
BENCHMARK(BM_DistortEffectVsRemap)
    ->DenseRange(0, 6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The sampler's own share: a bare cv::remap with the maps of twirl and
// waves (as in kRemapCases, clamped to the page) against one with the shift
// by a third of a pixel. Scattered maps read the source less locally, so
// this ratio is the floor of the effect's ratio above.
void BM_DistortOwnMapRemap(benchmark::State& state) {
  const bool waves = state.range(0) == 1;
  state.SetLabel(waves ? "waves" : "twirl");
  crv::Engine().core.pool.SetThreadCount(0);
  const int32_t threads = crv::Engine().core.pool.ThreadCount();
  std::vector<uint8_t> img = Noise(), out(img.size());
  cv::Mat shiftX(kSide, kSide, CV_32FC1), shiftY(kSide, kSide, CV_32FC1);
  cv::Mat ownX(kSide, kSide, CV_32FC1), ownY(kSide, kSide, CV_32FC1);
  constexpr double kPi = std::numbers::pi;
  const fx::StraightWavesMap wavesMap(30, 2 * kPi / 40, std::cos(kPi / 6), std::sin(kPi / 6), kSide,
                                      kSide);
  const fx::TwirlMap twirlMap(288 * kPi / 180, 2048 * 0.6, 2048 * 0.6, false, kSide, kSide);
  for (int32_t y = 0; y < kSide; ++y) {
    float *mx = ownX.ptr<float>(y), *my = ownY.ptr<float>(y);
    if (waves)
      wavesMap(y, mx, my);
    else
      twirlMap(y, mx, my);
    for (int32_t x = 0; x < kSide; ++x) {
      mx[x] = std::clamp(mx[x], 0.0f, kSide - 1.0f), my[x] = std::clamp(my[x], 0.0f, kSide - 1.0f);
      shiftX.at<float>(y, x) = float(x) + 0.33f, shiftY.at<float>(y, x) = float(y) + 0.33f;
    }
  }
  const cv::Mat in(kSide, kSide, CV_8UC4, img.data()), dst(kSide, kSide, CV_8UC4, out.data());
  cv::setNumThreads(threads);
  double own = 0, base = 0;
  for (auto _ : state) {
    const double t = crv::bench::TimeSeconds([&] {
      cv::Mat o = dst;
      cv::remap(in, o, ownX, ownY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    });
    state.SetIterationTime(t);
    own += t;
    base += crv::bench::TimeSeconds([&] {
      cv::Mat o = dst;
      cv::remap(in, o, shiftX, shiftY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    });
  }
  state.counters["x_shift_remap"] = own / base;
  state.counters["threads"] = threads;
}
BENCHMARK(BM_DistortOwnMapRemap)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace
