// Mask passes on a 4096 x 4096 page against memcpy measured in the same run.
// Each pass reports two ratios: vs_memcpy_touched (time / memcpy of every byte
// the pass touches) and vs_memcpy_traffic (time / a memcpy moving as many bytes
// in and out as the pass does, i.e. of half the touched bytes). Thread arg 1 =
// one thread, 0 = the whole pool.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/engine_state.h"
#include "core/rng.h"
#include "corvane.h"

namespace {

constexpr int32_t kSide = 4096;
constexpr size_t kPixels = size_t(kSide) * kSide;

struct Page {
  std::vector<uint8_t> rgba, rgb;
  Page() : rgba(kPixels * 4), rgb(kPixels * 3) {
    CRV_CreateImage(nullptr, kSide, kSide, 64, 0);
    CRV_CreateLayer(1, kSide, kSide);
    CRV_SetLayer(1);
    crv::core::SeedRand(11);
    for (uint8_t& v : rgba) v = uint8_t(crv::core::Rand());
    for (uint8_t& v : rgb) v = uint8_t(crv::core::Rand());
    uint16_t* layer = crv::Engine().core.currentLayer->pixels;
    for (size_t i = 0; i < kPixels * 4; ++i) layer[i] = uint16_t(crv::core::Rand() * 2);
  }
};

Page& TestPage() {
  static Page page;
  return page;
}

// Best of a few runs of one memcpy of n bytes, in seconds.
double MemcpySeconds(size_t n) {
  static std::vector<uint8_t> src, dst;
  src.resize(n, 1);
  dst.resize(n, 0);
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    std::memcpy(dst.data(), src.data(), n);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

template <class Pass>
void RunPass(benchmark::State& state, size_t touchedBytes, Pass pass) {
  TestPage();
  CRV_SetThreadCount(int32_t(state.range(0)));
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    pass();
    benchmark::ClobberMemory();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    total += s;
    state.SetIterationTime(s);
  }
  const double perPass = total / double(state.iterations());
  state.counters["vs_memcpy_touched"] = perPass / MemcpySeconds(touchedBytes);
  state.counters["vs_memcpy_traffic"] = perPass / MemcpySeconds(touchedBytes / 2);
  state.SetBytesProcessed(int64_t(state.iterations() * touchedBytes));
  CRV_SetThreadCount(0);
}

// Reads the RGBA64 layer, writes the G16 mask.
void BM_CreateMaskFromImage(benchmark::State& state) {
  RunPass(state, kPixels * (8 + 2), [] { CRV_CreateMaskFromImage(); });
}

// Reads the RGB24 image, reads and writes the mask.
void BM_CombineMask(benchmark::State& state) {
  Page& p = TestPage();
  RunPass(state, kPixels * (3 + 2), [&] { CRV_CombineMask(p.rgb.data(), kSide * 3, 0, 0, "Add"); });
}

// Reads and writes the RGBA32 image, reads the mask.
void BM_ApplyMaskToAlpha(benchmark::State& state) {
  Page& p = TestPage();
  RunPass(state, kPixels * (4 + 2), [&] { CRV_ApplyMaskToAlpha_RGBA32(p.rgba.data()); });
}

// Converts every pixel of random colours (no two neighbours alike).
void BM_HSLRange(benchmark::State& state) {
  Page& p = TestPage();
  RunPass(state, kPixels * (4 + 2), [&] {
    CRV_CreateMaskFromRGBAImageHSLRange(p.rgba.data(), 200, 40, 40, 0.1, 0.3, 0.3, 0);
  });
}

void BM_HueRange(benchmark::State& state) {
  Page& p = TestPage();
  RunPass(state, kPixels * (4 + 2),
          [&] { CRV_CreateMaskFromRGBAImageHueRange(p.rgba.data(), 200, 40, 40, 10, 0); });
}

void BM_Memcpy(benchmark::State& state) {
  const size_t n = size_t(state.range(0)) << 20;
  std::vector<uint8_t> src(n, 1), dst(n, 0);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), n);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * n));
}

#define MASK_PASS(name)                                                       \
  BENCHMARK(name)->ArgName("threads")->Arg(1)->Arg(0)->UseManualTime()->Unit( \
      benchmark::kMillisecond)

MASK_PASS(BM_CreateMaskFromImage);
MASK_PASS(BM_CombineMask);
MASK_PASS(BM_ApplyMaskToAlpha);
MASK_PASS(BM_HSLRange);
MASK_PASS(BM_HueRange);
BENCHMARK(BM_Memcpy)->ArgName("MiB")->Arg(80)->Arg(160)->Unit(benchmark::kMillisecond);

}  // namespace
