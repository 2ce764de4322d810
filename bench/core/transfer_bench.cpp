// Pixel transfer on a 4096 x 4096 page against memcpy measured in the same run.
// Each case reports ms per call and "x_memcpy": its time over the time of one
// single-threaded memcpy moving the same traffic (bytes read + bytes written,
// i.e. a memcpy of half that many bytes). Cases run with the row pool at its
// default size and with one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "core/colour.h"
#include "core/engine_state.h"
#include "core/transfer.h"
#include "corvane.h"

namespace {

constexpr int32_t kSide = 4096, kLayer = 2;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Best of five single-threaded memcpy runs of `bytes`.
double MemcpySeconds(size_t bytes) {
  static std::vector<uint8_t> a, b;
  if (a.size() < bytes) a.assign(bytes, 1), b.assign(bytes, 2);
  double best = 1e9;
  for (int i = 0; i < 5; ++i)
    best = std::min(best, Seconds([&] { std::memcpy(b.data(), a.data(), bytes); }));
  benchmark::DoNotOptimize(b.data());
  return best;
}

struct Page {
  std::vector<uint8_t> rgba32 = std::vector<uint8_t>(kPixels * 4);
  std::vector<uint8_t> rgb24 = std::vector<uint8_t>(kPixels * 3);
  std::vector<uint16_t> rgba64 = std::vector<uint16_t>(kPixels * 4);
  Page() {
    CRV_CreateImage(nullptr, kSide, kSide, 64, 0);
    CRV_CreateLayer(kLayer, kSide, kSide);
    CRV_SetLayer(kLayer);
    uint32_t s = 12345;  // fixed seed
    for (auto& v : rgba32) v = uint8_t((s = s * 214013 + 2531011) >> 16);
    for (int64_t i = 0; i < kPixels; ++i) rgba32[i * 4 + 3] |= 1;  // no clearing zero alpha
    CRV_LoadRGBA32(rgba32.data(), kSide * 4, 0);
  }
};

Page& P() {
  static Page page;
  return page;
}

// Times op per call and reports it against memcpy of the same traffic.
void Run(benchmark::State& state, int64_t bytesRead, int64_t bytesWritten,
         const std::function<void()>& op) {
  P();
  CRV_SetThreadCount(int32_t(state.range(0)));
  const double ref = MemcpySeconds(size_t((bytesRead + bytesWritten) / 2));
  double total = 0;
  for (auto _ : state) {
    double t = Seconds(op);
    state.SetIterationTime(t);
    total += t;
  }
  const double per = total / double(state.iterations());
  state.counters["ms"] = per * 1e3;
  state.counters["memcpy_ms"] = ref * 1e3;
  state.counters["x_memcpy"] = per / ref;
  state.counters["threads"] = CRV_GetThreadCount();
  state.SetBytesProcessed(int64_t(state.iterations()) * (bytesRead + bytesWritten));
  CRV_SetThreadCount(0);
}

void BM_GetRGBA32Layer(benchmark::State& state) {
  Run(state, kPixels * 8, kPixels * 4,
      [] { CRV_GetRGBA32Layer(P().rgba32.data(), kSide * 4, kLayer); });
}

void BM_LoadRGBA32Layer(benchmark::State& state) {
  P();
  crv::Engine().mask.maskEnabled = 0;
  Run(state, kPixels * 4, kPixels * 8,
      [] { CRV_LoadRGBA32Layer(P().rgba32.data(), kSide * 4, kLayer, 0, 0, kSide, kSide, 0); });
}

// With coverage: the mask enabled at mixed values, so every pixel is blended
// (reads the source, the mask and the target, writes the target).
void BM_LoadRGBA32LayerCoverage(benchmark::State& state) {
  P();
  uint16_t* mask = crv::Engine().mask.mask;
  for (int64_t i = 0; i < kPixels; ++i) mask[i] = uint16_t(0x4000 + (i & 0x7FFF));
  crv::Engine().mask.maskEnabled = 1;
  Run(state, kPixels * (4 + 2 + 8), kPixels * 8,
      [] { CRV_LoadRGBA32Layer(P().rgba32.data(), kSide * 4, kLayer, 0, 0, kSide, kSide, 1); });
  std::fill_n(mask, kPixels, uint16_t(0xFFFF));
  crv::Engine().mask.maskEnabled = 0;
}

void BM_GetRGB24(benchmark::State& state) {
  Run(state, kPixels * 8, kPixels * 3, [] { CRV_GetRGB24(P().rgb24.data(), kSide * 3); });
}

void BM_ExpandRGBA32ToRGBA64(benchmark::State& state) {
  Run(state, kPixels * 4, kPixels * 8,
      [] { crv::core::ExpandRGBA32ToRGBA64(P().rgba32.data(), P().rgba64.data(), kSide, kSide); });
}

// Not a copy: reported in ms (target under 100 ms); the memcpy column is context.
void BM_FindUnusedColour(benchmark::State& state) {
  Run(state, kPixels * 4, 0,
      [] { benchmark::DoNotOptimize(crv::core::FindUnusedColour(P().rgba32.data(), kPixels)); });
}

#define TRANSFER_CASE(f) \
  BENCHMARK(f)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)
TRANSFER_CASE(BM_GetRGBA32Layer);
TRANSFER_CASE(BM_LoadRGBA32Layer);
TRANSFER_CASE(BM_LoadRGBA32LayerCoverage);
TRANSFER_CASE(BM_GetRGB24);
TRANSFER_CASE(BM_ExpandRGBA32ToRGBA64);
TRANSFER_CASE(BM_FindUnusedColour);

}  // namespace
